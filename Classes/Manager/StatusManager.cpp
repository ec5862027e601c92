/*
 * Holds the hero's state during a play (hearts, combo, attack) together with the lasting values of
 * the player: coins, speed, records and one-time flags. Lasting values are read from the key/value
 * store when the instance is first made. Some setters write and flush at once, while a coin change
 * stays in memory until save(). A hit is offered to the shield source before it costs a heart, and
 * changes to hearts and coins are announced as custom events. Unlocking the faster speed depends
 * on the stars StageManager reports for the final stage.
 */
#include "Manager/StatusManager.h"

#include "Data/Languages.h"
#include "Manager/ShieldSource.h"
#include "Manager/StageManager.h"
#include "Util/Bag.h"
#include "Util/ConstValue.h"
#include "Util/SafeNumber.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/Device.h"
#include "engine/io/UserDefault.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string HurtSound = "res/sound/se_hurt.mp3";

// Buff types that absorb a hit, in the order they are asked.
constexpr int ShieldType = 0;
constexpr int SuperShieldType = 5;
constexpr int UltimateShieldType = 7;

void sendEvent(const char* name)
{
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name);
}

engine::UserDefault& store()
{
    return engine::UserDefault::getInstance();
}

} // namespace

StatusManager* StatusManager::m_Instance = nullptr;
// Static, so it outlives destroyInstance(), which does not delete it. While it is null no hit is
// absorbed.
ShieldSource* StatusManager::m_ShieldSource = nullptr;

StatusManager* StatusManager::getInstance()
{
    if (m_Instance == nullptr) {
        m_Instance = new StatusManager();
        // After the assignment: load() may reach code that asks for the instance.
        m_Instance->load();
    }
    return m_Instance;
}

// Does not call save(), so a caller that wants to keep unsaved coins or counters saves first. The
// next getInstance() loads from the store again.
void StatusManager::destroyInstance()
{
    delete m_Instance;
    m_Instance = nullptr;
}

// These defaults are what code sees if it asks for the instance while load() is still running. The
// language is not stored but taken from the device each time, with a fallback for an unsupported
// one.
StatusManager::StatusManager()
{
    initAll();
    m_SpeedModeUnlocked = false;
    m_SpeedMode = Speed1x;
    m_LatestAreaIndex = 0;
    m_PermanentKill = 0;
    m_PermanentChallengeUnlimit = 0;
    m_PermanentDead = 0;
    m_BackToCredit = false;

    const std::string device = engine::getCurrentLanguageCode();
    m_LanguageCode = AuthoredData::isLanguage(device) ? device : std::string(AuthoredData::FallbackLanguage);
}

void StatusManager::initAll()
{
    m_HeartCount = 2;
    m_Combo = 0;
    m_ComboMax = 0;
    m_Attack = 1;
    m_VillagerKiller = false;
}

// The buff is used before the event goes out, so listeners run after the change. "update_heart" is
// sent although the heart count stays the same.
bool StatusManager::absorbWith(int type)
{
    if (m_ShieldSource == nullptr || !m_ShieldSource->isBuffActive(type) || !m_ShieldSource->isBuffUsable(type)) {
        return false;
    }
    m_ShieldSource->useBuff(type);
    sendEvent("update_heart");
    return true;
}

void StatusManager::attackValkan()
{
    // Made once: hurting the hero must not allocate in the middle of play.
    engine::Audio::getInstance().playEffect(HurtSound);
    if (ConstValue::IsInvincible) {
        return;
    }
    // The || stops at the first shield that absorbs, so one hit uses up at most one.
    if (absorbWith(ShieldType) || absorbWith(SuperShieldType) || absorbWith(UltimateShieldType)) {
        return;
    }
    // From 2 hearts, the first hit leaves 1 and the second 0 with "game_over"; later hits change
    // nothing, so the event is not repeated.
    if (m_HeartCount > 0) {
        --m_HeartCount;
        sendEvent("update_heart");
        if (m_HeartCount == 0) {
            sendEvent("game_over");
        }
    }
}

// Tested from the top down, so the highest tier reached wins: a combo of 120 gives 1.5, and 9
// gives 0.
float StatusManager::getComboAddition() const
{
    if (m_Combo >= 200) {
        return 2.5f;
    }
    if (m_Combo >= 150) {
        return 2.0f;
    }
    if (m_Combo >= 100) {
        return 1.5f;
    }
    if (m_Combo >= 50) {
        return 1.0f;
    }
    if (m_Combo >= 25) {
        return 0.5f;
    }
    if (m_Combo >= 10) {
        return 0.2f;
    }
    return 0.0f;
}

// A negative amount spends. With 30 coins, -50 returns false and leaves the 30 untouched, without
// an event. A gain beyond MaxCoin is cut to the cap and still returns true.
bool StatusManager::addCoin(int amount)
{
    // In 64 bits so a huge amount can neither wrap the sum nor slip past the cap.
    const long long sum = static_cast<long long>(m_Coin) + amount;
    if (amount < 0 && sum < 0) {
        return false;
    }
    m_Coin = static_cast<int>(sum > MaxCoin ? MaxCoin : sum);
    sendEvent("coin_modify");
    return true;
}

void StatusManager::unlockSpeedMode()
{
    if (m_SpeedModeUnlocked) {
        return;
    }
    StageManager* stages = StageManager::getInstance();
    Stage* finalStage = stages->getFinalStage();
    if (finalStage == nullptr) {
        return;
    }
    if (stages->getStarCountByStage(finalStage, Speed1x) > 0 ||
        stages->getStarCountByStage(finalStage, SpeedSlow) > 0) {
        m_SpeedModeUnlocked = true;
        store().setBoolForKey("speed_mode_unlock", true);
        store().flush();
    }
}

// Read from the store on each call, with no member behind it, which is why save() does not write
// this flag.
bool StatusManager::isSlowModeUnlocked() const
{
    return store().getBoolForKey("slow_mode_unlock", false);
}

void StatusManager::unlockSlowMode()
{
    if (isSlowModeUnlocked()) {
        return;
    }
    store().setBoolForKey("slow_mode_unlock", true);
    store().flush();
}

bool StatusManager::isSlowModeTipShowed() const
{
    return store().getBoolForKey("slow_mode_tip_showed", false);
}

void StatusManager::flushSlowModeTipShowed()
{
    if (isSlowModeTipShowed()) {
        return;
    }
    store().setBoolForKey("slow_mode_tip_showed", true);
    store().flush();
}

// Does not check that the speed is unlocked; load() does, and falls back to 1x.
void StatusManager::setSpeedMode(SpeedMode mode)
{
    m_SpeedMode = mode;
    store().setIntegerForKey("speed_mode", mode);
    store().flush();
}

void StatusManager::setLatestAreaIndex(int index)
{
    if (index < 0 || index >= StageManager::getInstance()->getAreaCount()) {
        engine::log("wrong area index");
        return;
    }
    m_LatestAreaIndex = index;
    store().setIntegerForKey("latest_area_index", index);
    store().flush();
}

bool StatusManager::isEndPlayed() const
{
    return store().getBoolForKey("is_end_played", false);
}

void StatusManager::setEndPlayed(bool played)
{
    store().setBoolForKey("is_end_played", played);
    store().flush();
}

bool StatusManager::isDebug() const
{
    return ConstValue::IsDebug;
}

void StatusManager::save()
{
    engine::UserDefault& s = store();
    s.setIntegerForKey("coin", m_Coin);
    s.setBoolForKey("ad_out_clear", m_AdOutStageClear);
    s.setIntegerForKey("record", m_UnlimitChallengeRecord);
    s.setBoolForKey("speed_mode_unlock", m_SpeedModeUnlocked);
    s.setIntegerForKey("speed_mode", m_SpeedMode);
    s.setIntegerForKey("latest_area_index", m_LatestAreaIndex);
    s.setIntegerForKey("permanent_kill", m_PermanentKill);
    s.setIntegerForKey("permanent_challenge_unlimit", m_PermanentChallengeUnlimit);
    s.setIntegerForKey("permanent_dead", m_PermanentDead);
    s.setBoolForKey("gpgs_off", m_GPGSOff);
    s.flush();
}

void StatusManager::load()
{
    const engine::UserDefault& s = store();
    m_Coin = SafeNumber::readStored("coin", 0, 0, MaxCoin);
    sendEvent("coin_modify");

    m_AdOutStageClear = s.getBoolForKey("ad_out_clear", false);
    m_UnlimitChallengeRecord = SafeNumber::readStored("record", 0, 0, INT_MAX);
    m_SpeedModeUnlocked = s.getBoolForKey("speed_mode_unlock", false);
    // Out of range, or a speed not unlocked: 1x, never the nearest end of the range.
    const int storedSpeed = s.getIntegerForKey("speed_mode", Speed1x);
    const int speed = SafeNumber::readStored("speed_mode", Speed1x, Speed1x, SpeedSlow);
    // Needs m_SpeedModeUnlocked, so that flag is loaded first. The comparison with storedSpeed
    // below rejects a number that readStored() had to alter.
    const bool unlocked =
        speed == Speed1x || (speed == Speed2x && m_SpeedModeUnlocked) || (speed == SpeedSlow && isSlowModeUnlocked());
    m_SpeedMode = speed == storedSpeed && unlocked ? static_cast<SpeedMode>(speed) : Speed1x;
    // Checked against the area count where it is used.
    m_LatestAreaIndex = SafeNumber::readStored("latest_area_index", 0, 0, INT_MAX);
    m_PermanentKill = SafeNumber::readStored("permanent_kill", 0, 0, INT_MAX);
    m_PermanentChallengeUnlimit = SafeNumber::readStored("permanent_challenge_unlimit", 0, 0, INT_MAX);
    m_PermanentDead = SafeNumber::readStored("permanent_dead", 0, 0, INT_MAX);
    m_GPGSOff = s.getBoolForKey("gpgs_off", false);

    // Repeats on every load until flushSlowModeTipShowed() has stored its flag. Unlocking slow
    // mode later in the session does not pack the tip by itself.
    if (isSlowModeUnlocked() && !isSlowModeTipShowed()) {
        Bag::getInstance()->pack("show_slow_mode_tip", true);
    }
}
