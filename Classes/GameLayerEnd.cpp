/*
 * Ends an attempt and takes the player onward. Play stops through gameOver, gameWin or giveUp,
 * which read the run's figures first because stopGame wipes them, and then report the result. The
 * overlays' choices reach handleExit, which splits into a path with an advertisement and one
 * without; both finish either in leaveFor, which replaces the scene once, or in reload, which
 * rebuilds the stage inside this same layer. m_ExitType carries the chosen exit across the wait
 * for the advertisement, m_NextStage the stage to show afterwards, and m_BlackOut the black cover
 * shared by the advertisement and the reload.
 */
#include "GameLayer.h"

#include "EndLayer.h"
#include "GameLayerParts.h"
#include "GameOverLayer.h"
#include "PlayScreenLayout.h"
#include "StageListLayer.h"
#include "Valkan.h"
#include "VictoryLayer.h"

#include "Buff/Buff.h"
#include "Manager/AdornmentManager.h"
#include "Manager/BuffManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/NpcManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Platform/AnalyticsEvents.h"
#include "Platform/Native.h"
#include "Replay/RunRecorder.h"
#include "Util/Bag.h"
#include "Util/ConstValue.h"

#include "engine/actions/Fade.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/TransitionFade.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

#include <array>
#include <cmath>

using namespace GameLayerParts;

namespace {

constexpr float SceneFade = 0.8f;
// Used by exitAfterAd, which is reached after a shown advertisement with the layer's own black
// already in front.
constexpr float SceneFadeAfterAd = 0.4f;

void unlock(Native::AchievementFamily family, int index = 0)
{
    Native::googleUnlockAchievement(Native::getAchievementId(family, index));
}

} // namespace

// Rounds to the nearest millisecond, so 1.25 s gives 1250. Zero and negative times give 0, which
// keeps a negative value out of the unsigned result.
uint32_t GameLayer::millisOf(float seconds)
{
    return seconds > 0.0f ? static_cast<uint32_t>(std::lround(static_cast<double>(seconds) * 1000.0)) : 0;
}

// The balance now less the balance noted in m_StartCoin: 130 coins after a start with 100 gives
// 30. Once resetCoinWhenFail has run there is nothing left to report, so read it before that.
int GameLayer::coinsOfAttempt() const
{
    return StatusManager::getInstance()->getCoin() - m_StartCoin;
}

// Common end of play for a loss, a win and a surrender. It zeroes m_ElapsedTime, clears the stage
// and drops the buffs, so callers must take the time, the kill count and the active buffs
// beforehand. m_UnlimitTime is left alone and can still be read afterwards.
void GameLayer::stopGame()
{
    stopAllActions();
    unscheduleUpdate();
    unscheduleAllCallbacks();
    // Stopping the actions can cut a movement of the layer short, so it is put back at the origin.
    setPosition(0.0f, 0.0f);
    m_IsPlaying = false;
    m_ElapsedTime = 0.0f;
    // The wait before the victory overlay may be left counts from this moment.
    m_GaveOverTime = nowMillis();
    m_IsPaused = true;
    StageManager::getInstance()->clearStage();
    BuffManager::getInstance()->inactivateAllBuff();
    NpcManager::getInstance()->stopAllNpcMove();
    StatusManager* status = StatusManager::getInstance();
    if (status->isVillagerKiller()) {
        unlock(Native::AchievementFamily::VillagerKiller);
    }
    status->save();
    unlockAfterStop();
}

void GameLayer::unlockAfterStop()
{
    const int kills = StatusManager::getInstance()->getPermanentKill();
    const auto& thresholds = Native::MonsterKillThresholds;
    // The loop does not stop at the first hit: each threshold passed is asked for again at every
    // stop. A kill count equal to a threshold does not pass it.
    for (int i = static_cast<int>(thresholds.size()) - 1; i >= 0; --i) {
        if (kills > thresholds[static_cast<size_t>(i)]) {
            unlock(Native::AchievementFamily::MonsterKills, i);
        }
    }
}

void GameLayer::gameOver()
{
    // A late death animation may still take the last heart after play stopped.
    if (!m_IsPlaying) {
        return;
    }
    // Kept for the analytics at the end, because stopGame sets the member to zero.
    const float seconds = m_ElapsedTime;
    // Stopping play drops the timeline and with it the count.
    const int monstersLeft = StageManager::getInstance()->getNpcCountWithoutVillager();
    StatusManager* status = StatusManager::getInstance();
    // An unlimited stage cannot be lost: running out of hearts is its normal end and counts as a
    // win. m_IsPlaying is still true here, which gameWin needs in order to do anything.
    if (StageManager::getInstance()->isUnlimitStage(m_Stage)) {
        status->incrementPermanentChallengeUnlimit();
        if (status->getPermanentChallengeUnlimit() > PlayAchievements::UnlimitedGamesPast) {
            unlock(Native::AchievementFamily::UnlimitedGames);
        }
        gameWin();
        return;
    }
    status->incrementPermanentDead();
    if (status->getPermanentDead() > PlayAchievements::LostGamesPast) {
        unlock(Native::AchievementFamily::LostGames);
    }
    // Has to come before stopGame, since the kill count goes with the cleared stage.
    Replay::RunRecorder::instance().runEnded(Replay::Outcome::Lost, 0, coinsOfAttempt(), millisOf(seconds),
                                             static_cast<uint32_t>(StageManager::getInstance()->getMobKillCount()));
    stopGame();
    // The blow that ended play came within a frame step, after the count was last shown.
    m_CountLabel->setString(format("%d", monstersLeft));
    m_Valkan->lose();
    engine::Audio::getInstance().playBackgroundMusic("res/music/bgm_fail.mp3", false);

    const bool adOut = StageManager::getInstance()->isAdOutStage(m_Stage);
    m_GameOverLayer = GameOverLayer::create(this, adOut, coinsOfAttempt());
    if (m_GameOverLayer != nullptr) {
        m_HudClipper->addChild(m_GameOverLayer);
        // The overlay is inside the count's clip: the stage is kept from where the clip begins.
        m_HudClipper->setCachesBackdrop(true);
    }
    // Happens on a loss on an ordinary stage while slow mode is still locked; unlimited stages
    // have already returned above. The flag in the bag is left for whoever shows the tip.
    if (!adOut && !status->isSlowModeUnlocked()) {
        status->unlockSlowMode();
        Bag::getInstance()->pack("show_slow_mode_tip", true);
    }
    AnalyticsEvents::stageFail(m_Stage->sn, speed(), monstersLeft);
    AnalyticsEvents::stageSurvivalTime(m_Stage->sn, speed(), static_cast<double>(seconds));
}

void GameLayer::gameWin()
{
    if (!m_IsPlaying) {
        return;
    }
    StageManager* stages = StageManager::getInstance();
    StatusManager* status = StatusManager::getInstance();
    BuffManager* buffs = BuffManager::getInstance();
    const bool unlimit = stages->isUnlimitStage(m_Stage);
    // -1 stands for no such buff and suppresses the analytics event at the end. The shield is
    // reported if both are active. The query must precede stopGame, which inactivates every buff.
    int adBuff = -1;
    if (!unlimit) {
        if (buffs->isActive(Buff::TypeUltimateShield)) {
            adBuff = Buff::TypeUltimateShield;
        } else if (buffs->isActive(Buff::TypeSummonStand)) {
            adBuff = Buff::TypeSummonStand;
        }
    }
    const float seconds = m_ElapsedTime;
    // Stopping play clears the timeline and its counters.
    const int kills = stages->getMobKillCount();
    Replay::RunRecorder::instance().capturePlayState();

    // didUnityAdsFinish acts on WatchAdRetry alone, so with this value stored a late advertisement
    // report is ignored.
    m_ExitType = AfterVictory;
    stopGame();
    m_Valkan->win();
    m_PauseButton->setEnabled(false);
    engine::Audio::getInstance().playBackgroundMusic("res/music/bgm_victory.mp3", false);

    const SpeedMode mode = status->getSpeedMode();
    // Read later by stageListFor, which falls back to the current stage when this is null.
    m_NextStage = stages->unlockNextStage(m_Stage);
    const int stars = stages->updateStar(m_Stage, mode);
    // m_UnlimitTime already holds milliseconds and is cut, not rounded: 65432.7 becomes 65432. For
    // an unlimited run this one value fills both the duration and the last argument, where other
    // stages give their kills.
    const auto survived = static_cast<uint32_t>(m_UnlimitTime);
    Replay::RunRecorder::instance().runEnded(Replay::Outcome::Won, stars, coinsOfAttempt(),
                                             unlimit ? survived : millisOf(seconds),
                                             unlimit ? survived : static_cast<uint32_t>(kills));

    if (unlimit) {
        const int ms = static_cast<int>(m_UnlimitTime);
        m_VictoryLayer = VictoryLayer::createUnlimitVictory(ms);
        // Only a longer run counts; equalling the record submits nothing. The save inside stopGame
        // ran before the record changed, hence another one here.
        if (ms > status->getUnlimitChallengeRecord()) {
            status->setUnlimitChallengeRecord(ms);
            status->save();
            Native::googleSubmitScore(GoogleLeaderBoardTypeUnlimitRecord, static_cast<uint64_t>(ms));
        }
    } else if (stages->isAdOutStage(m_Stage)) {
        m_VictoryLayer = VictoryLayer::createAdVictory();
        status->setAdOutStageClear(true);
        status->save();
        unlock(Native::AchievementFamily::AdOutStage);
    } else {
        m_VictoryLayer = VictoryLayer::createNormalVictory(stars, coinsOfAttempt());
    }
    if (m_VictoryLayer != nullptr) {
        addChild(m_VictoryLayer, PlayZ::Overlay);
    }
    unlockAfterWin(stars);

    const int sn = m_Stage->sn;
    if (unlimit) {
        AnalyticsEvents::stageSurvivalTime(sn, mode, static_cast<double>(seconds));
    }
    AnalyticsEvents::stageEnd(sn, mode, !unlimit);
    AnalyticsEvents::stageStarsClear(sn, mode, stars);
    if (adBuff >= 0) {
        AnalyticsEvents::stageAdBuffClear(sn, mode, adBuff, stars);
    }
    AnalyticsEvents::earnVirtualCurrency(sn, mode, coinsOfAttempt());
}

void GameLayer::unlockAfterWin(int stars)
{
    if (stars == 3) {
        unlock(Native::AchievementFamily::ThreeStars);
    }
    // Every fifth stage has an achievement, with a second set of five for double speed; slow mode
    // earns none. Stage 15 gives 15 / 5 - 1 = 2 at normal speed and 2 + 5 = 7 at double speed.
    const SpeedMode mode = speed();
    const int sn = m_Stage->sn;
    if (mode != SpeedSlow && sn >= 5 && sn <= StageManager::FinalStageSn && sn % 5 == 0) {
        unlock(Native::AchievementFamily::StageClear, sn / 5 - 1 + (mode == Speed2x ? 5 : 0));
    }
    // The order of the checks: 174, 129, 99, 74, 49, 24, 34, 29, 24, 19, 14, 9, 4.
    static constexpr std::array<int, 13> Order = {12, 11, 10, 9, 8, 5, 7, 6, 4, 3, 2, 1, 0};
    const int total = StageManager::getInstance()->getTotalStarCount(true);
    // All thresholds below the total are requested on each win, not just the highest one.
    for (int index : Order) {
        if (total > Native::TotalStarThresholds[static_cast<size_t>(index)]) {
            unlock(Native::AchievementFamily::TotalStars, index);
        }
    }
}

// Adds the difference back to the starting balance, which is negative after earnings: start 100,
// now 130, so -30 is added.
void GameLayer::resetCoinWhenFail()
{
    StatusManager* status = StatusManager::getInstance();
    status->addCoin(m_StartCoin - status->getCoin());
}

void GameLayer::retry()
{
    clean();
    handleExit(Retry);
}

void GameLayer::returnToStageListLayer()
{
    clean();
    handleExit(ReturnToStageList);
}

void GameLayer::watchAdThenRechallenge()
{
    clean();
    handleExit(WatchAdRetry);
    AnalyticsEvents::watchAdButtonClick(m_Stage->sn, speed());
}

// The run is recorded first, while its coins and time still exist, and only if play was on; a run
// ended by gameOver or gameWin has been recorded there. The coins are taken back ahead of stopGame
// so that its save sees the corrected balance.
void GameLayer::giveUp()
{
    if (m_IsPlaying) {
        Replay::RunRecorder::instance().runEnded(Replay::Outcome::GaveUp, 0, coinsOfAttempt(), millisOf(m_ElapsedTime),
                                                 static_cast<uint32_t>(StageManager::getInstance()->getMobKillCount()));
    }
    playEffect(ConfirmSound);
    resetCoinWhenFail();
    stopGame();
    clean();
    // The fade to the next scene has to run, so a director halted by a pause is set going first.
    engine::Director::getInstance()->resume();
    handleExit(GiveUp);
    AnalyticsEvents::giveUpButtonClick();
}

void GameLayer::handleExit(ExitType type)
{
    if (type == WatchAdRetry) {
        showAd(type);
    } else {
        exitWithoutAd(type);
    }
}

// Picks one of four ways: the debug switch skips the video, a ready video plays behind black, a
// missing network leads to the stage list with its own flags, and a network without a video packs
// "no_more_ad" and continues as if one had been watched, so the buff is granted.
void GameLayer::showAd(ExitType type)
{
    // Stored before anything is shown, because didUnityAdsFinish learns from it which exit is
    // waiting.
    m_ExitType = type;
    if (ConstValue::IsAdDebug) {
        exitAfterAd(type);
        return;
    }
    if (Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo)) {
        beforeShowAd(UnityAdsAdapterTypeRewardedVideo);
        return;
    }
    engine::log("isUnityAdsReady return false in game");
    if (!Native::isNetworkAvailable()) {
        Stage* stage = m_NextStage != nullptr ? m_NextStage : m_Stage;
        // The closure holds the stage pointer and not the layer, as it is called when the layer is
        // already gone.
        leaveFor([stage] { return StageListLayer::createScene(false, true, stage, true, true, false); }, SceneFade);
        return;
    }
    Bag::getInstance()->pack("no_more_ad", true);
    exitAfterAd(type);
}

engine::LayerColor* GameLayer::addBlackOut()
{
    engine::LayerColor* black = engine::LayerColor::create(engine::Color4B{0, 0, 0, 255});
    black->setOpacity(0);
    addChild(black, PlayZ::Black);
    return black;
}

void GameLayer::beforeShowAd(UnityAdsAdapterType type)
{
    if (m_BlackOut == nullptr) {
        m_BlackOut = addBlackOut();
    }
    // Drops a fade still running from an earlier call, so its callback cannot start a second
    // advertisement.
    m_BlackOut->stopAllActions();
    m_BlackOut->runAction(engine::Sequence::create({
        engine::FadeIn::create(BlackOutFade),
        engine::CallFunc::create([type] { Native::showUnityAds(type); }),
    }));
}

void GameLayer::didUnityAdsFinish(UnityAdsAdapterResult result)
{
    engine::log("didUnityAdsFinish: %d", static_cast<int>(result));
    // A result nobody waits for (a second report, or one after the exit began) changes nothing.
    if (m_ExitType != WatchAdRetry || m_Leaving) {
        return;
    }
    const bool watched = result == UnityAdsAdapterResultCompleted;
    // The type is read when the action runs, not when the report arrives. Should a reload have
    // reset it to 0 in between, neither exit function does anything.
    runAction(engine::CallFunc::create([this, watched] {
        const auto type = static_cast<ExitType>(m_ExitType);
        if (watched) {
            exitAfterAd(type);
        } else {
            exitWithoutAd(type);
        }
    }));
}

// Chooses the next screen and returns a function that builds it. Winning the final stage leads to
// the end scene until that has been played. Otherwise the stage list opens, with its buff page
// only for WatchAdRetry: a watched video gives adBuff and buffPage both true, an aborted one only
// buffPage, and giving up neither.
std::function<engine::Scene*()> GameLayer::stageListFor(ExitType type, bool adBuffGranted) const
{
    Stage* stage = m_NextStage != nullptr ? m_NextStage : m_Stage;
    if (type == AfterVictory && StageManager::getInstance()->isFinalStage(m_Stage) &&
        !StatusManager::getInstance()->isEndPlayed()) {
        return [] { return EndLayer::createScene(); };
    }
    const bool buffPage = type == WatchAdRetry;
    const bool adBuff = buffPage && adBuffGranted;
    return
        [stage, buffPage, adBuff] { return StageListLayer::createScene(adBuff, buffPage, stage, true, false, false); };
}

// The first request wins; later ones are dropped, so two quick taps cannot replace the scene
// twice. An empty function is refused before the flag is set and leaves the layer able to exit.
void GameLayer::leaveFor(std::function<engine::Scene*()> makeNext, float fade)
{
    if (m_Leaving || !makeNext) {
        return;
    }
    m_Leaving = true;
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(fade, std::move(makeNext)));
}

void GameLayer::exitWithoutAd(ExitType type)
{
    switch (type) {
    case AfterVictory:
    case WatchAdRetry:
    case ReturnToStageList:
    case GiveUp:
        leaveFor(stageListFor(type, false), SceneFade);
        break;
    case Retry:
        beforeReload();
        break;
    default:
        break;
    }
}

void GameLayer::exitAfterAd(ExitType type)
{
    switch (type) {
    case AfterVictory:
    case WatchAdRetry:
    case ReturnToStageList:
    case GiveUp:
        leaveFor(stageListFor(type, true), SceneFadeAfterAd);
        break;
    case Retry:
        // No fade-in is needed on this path: reload puts up an opaque black itself if none exists.
        reload();
        break;
    default:
        break;
    }
}

// With a black already present the reload happens at once. If that black was still fading in for a
// retry, reload stops its actions, and the pending callback does not reload a second time.
void GameLayer::beforeReload()
{
    if (m_BlackOut != nullptr) {
        reload();
        return;
    }
    m_BlackOut = addBlackOut();
    m_BlackOut->runAction(engine::Sequence::create({
        engine::FadeIn::create(BlackOutFade),
        engine::CallFunc::create([this] { reload(); }),
    }));
}

// Starts the stage over in the same layer: overlay away, buffs and stage data set up anew,
// counters reset, then the hero walks in under a lifting black. Play does not resume here but is
// handed to afterFadeIn when the fade ends.
void GameLayer::reload()
{
    StageManager* stages = StageManager::getInstance();
    StatusManager* status = StatusManager::getInstance();
    BuffManager* buffs = BuffManager::getInstance();
    const bool unlimit = stages->isUnlimitStage(m_Stage);

    if (m_GameOverLayer != nullptr) {
        m_GameOverLayer->removeFromParent();
        m_GameOverLayer = nullptr;
        m_HudClipper->setCachesBackdrop(false);
    }
    // stopGame switched all buffs off, so each attempt has to set its own again. Unlimited and
    // ad-out stages get a fixed pair and no speed-up; the others follow the chosen speed mode.
    if (unlimit || stages->isAdOutStage(m_Stage)) {
        buffs->inactivateBuff(Buff::TypeSpeedUp);
        buffs->activateBuff(Buff::TypeShield);
        buffs->activateBuff(Buff::TypeMapCannon);
    } else {
        buffs->applySpeedMode(status->getSpeedMode());
    }
    Replay::RunRecorder::instance().stageStarting(m_Stage);
    if (unlimit) {
        stages->createUnlimitStage(m_Stage);
    } else {
        stages->createStageDataByStage(m_Stage);
    }
    status->save();
    m_NextStage = nullptr;
    // Also makes didUnityAdsFinish ignore a report that belongs to the previous attempt.
    m_ExitType = 0;
    m_UnlimitTime = 0.0f;
    AdornmentManager::getInstance()->createInitAdornments(1);
    DecorationManager::getInstance()->createInitDecorations();
    m_Sky->setScale(1.0f);
    if (unlimit) {
        m_CountLabel->setString(formatClock(0));
    } else {
        m_CountLabel->setString("");
        m_CountIcon->setVisible(false);
    }
    // New baseline: coins held now no longer count as earned in the coming attempt.
    m_StartCoin = status->getCoin();
    engine::Audio::getInstance().stopBackgroundMusic();
    playEffect(StageStartSound);
    startMusicAfterSting();

    m_Valkan->stand();
    walkInHero();
    m_LifeLine->stopAllActions();
    m_LifeLine->setOpacity(255);
    m_LifeLine->runAction(engine::FadeOut::create(OpeningFade));

    if (m_BlackOut == nullptr) {
        m_BlackOut = addBlackOut();
        m_BlackOut->setOpacity(255);
    }
    engine::LayerColor* black = m_BlackOut;
    // Removes a leftover fade-in together with its callback before the fade-out begins.
    black->stopAllActions();
    black->runAction(engine::Sequence::create({
        engine::FadeOut::create(OpeningFade),
        engine::CallFunc::create([this, black] {
            black->removeFromParent();
            // The member is compared first because it may point at a different black by then.
            // Clearing it before afterFadeIn lets isBlackOut answer false from there on.
            if (m_BlackOut == black) {
                m_BlackOut = nullptr;
            }
            afterFadeIn();
        }),
    }));

    AnalyticsEvents::challengeTimes(m_Stage->sn, status->getSpeedMode());
    AnalyticsEvents::screenGame();
    Replay::RunRecorder::instance().playLayerBuilt();
}
