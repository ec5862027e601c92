/*
 * Runs a stage while it is being played: per-frame stepping, touch and Back-key input, pausing,
 * and the heart and combo display. update() steps StageManager as long as m_IsPlaying holds and
 * ends the stage through gameWin(). Touches become pushes or sword strokes, passed to both
 * m_Valkan and NpcManager; after a victory a touch can lead to the exit instead. pause() and
 * showPauseLayer() meet in halt(), which resumeGame() undoes. The flags m_IsPlaying, m_IsPaused
 * and m_Leaving, together with m_GaveOverTime, decide which input still counts.
 */
#include "GameLayer.h"

#include "Combo.h"
#include "GameLayerParts.h"
#include "PauseLayer.h"
#include "PlayScreenLayout.h"
#include "PlaySounds.h"
#include "Valkan.h"

#include "Buff/Buff.h"
#include "Manager/BuffManager.h"
#include "Manager/NpcManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Platform/AnalyticsEvents.h"
#include "UiBuilder.h"
#include "Util/ConstValue.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

#include <cstdio>

using namespace GameLayerParts;

namespace {

// The pause overlay must stay visible and touchable over the tips and the fades.

} // namespace

// Minutes are not carried into hours, and integer division cuts the rest: 83456 ms gives 1, 83 %
// 60 = 23 and 456, so "01:23.456", while 3600000 ms gives "60:00.000".
std::string GameLayer::formatClock(int64_t ms)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>((ms / 1000) % 60), static_cast<long long>(ms % 1000));
    return buffer;
}

void GameLayer::update(float dt)
{
    if (!m_IsPlaying) {
        return;
    }
    StageManager* stages = StageManager::getInstance();
    m_ElapsedTime += dt;
    // The sky grows in a straight line from scale 1.0 with the seconds played and stays at ZoomCap
    // once it gets there. Unlimited and ad-out stages leave its scale alone.
    if (!stages->isUnlimitStage(m_Stage) && !stages->isAdOutStage(m_Stage)) {
        float zoom = 1.0f + ZoomRate * m_ElapsedTime;
        if (zoom > ZoomCap) {
            zoom = ZoomCap;
        }
        m_Sky->setScale(zoom);
    }
    const int waiting = stages->update(dt);
    // The step may have ended the attempt: a boss or the last heart lost.
    if (!m_IsPlaying) {
        return;
    }
    if (stages->isUnlimitStage(m_Stage)) {
        // dt is in seconds and the counter in milliseconds, so a frame of 0.016 adds 16. The float
        // keeps the fraction that the cast for the label drops.
        m_UnlimitTime += dt * 1000.0f;
        m_CountLabel->setString(formatClock(static_cast<int64_t>(m_UnlimitTime)));
    } else {
        m_CountLabel->setString(format("%d", stages->getNpcCountWithoutVillager()));
    }
    // Both halves are needed: with opponents still waiting, a moment when everyone on the road is
    // dead must not win the stage.
    if (waiting == 0 && NpcManager::getInstance()->isNpcAllDead()) {
        gameWin();
    }
}

// A m_GaveOverTime of 0 means that no end has been recorded. Without that test the wait would be
// measured from 0, and the whole clock reading could pass for a finished delay.
bool GameLayer::victoryExitDue() const
{
    const int64_t waited = nowMillis() - m_GaveOverTime;
    engine::log("elapsedTime:%lld, m_GaveOverTime:%lld", static_cast<long long>(waited),
                static_cast<long long>(m_GaveOverTime));
    return waited >= VictoryExitDelay && m_GaveOverTime != 0;
}

bool GameLayer::onTouchBegan(engine::Touch* /*touch*/)
{
    // The scene change starts at the next frame; until then nothing more may happen here.
    if (m_Leaving) {
        return false;
    }
    // After a victory a touch does nothing until the delay is over, so a stroke still in progress
    // at the win does not skip the overlay. The touch is refused either way, because it must not
    // go on to become an attack.
    if (m_ExitType == AfterVictory && m_IsPaused) {
        if (victoryExitDue()) {
            clean();
            handleExit(AfterVictory);
        }
        return false;
    }
    return m_IsPlaying;
}

void GameLayer::onTouchEnded(engine::Touch* touch)
{
    NpcManager* npcs = NpcManager::getInstance();
    // Checked again at the end of the touch, since the stage may have been decided while the
    // finger was down.
    if (npcs->isNpcAllDeadOrDying() || !m_IsPlaying) {
        return;
    }
    const engine::Vec2 end = touch->getLocation();
    const engine::Vec2 d = end - touch->getStartLocation();
    // The distance between start and end separates a push from a stroke. A push returns early, so
    // it neither raises the attack count nor enters the PlaySounds bracket below.
    if (d.length() >= SwipeThreshold) {
        playEffect(PushSound);
        if (d.x < SwipeThreshold) {
            m_Valkan->push(true);
            npcs->pushLeft();
        } else {
            m_Valkan->push(false);
            npcs->pushRight();
        }
        return;
    }
    playEffect(SwordSound);
    StageManager::getInstance()->addAttackCount();
    // beginAttack() and endAttack() enclose the whole stroke. Both branches must reach the closing
    // call, so put no early return between them.
    PlaySounds::beginAttack();
    // A stroke's side comes from where the finger was lifted: on a view 720 wide, x = 359 strikes
    // left and x = 360 strikes right.
    if (end.x < engine::Director::getInstance()->getVisibleSize().width / 2.0f) {
        m_Valkan->attack(true);
        npcs->attackLeft();
    } else {
        m_Valkan->attack(false);
        npcs->attackRight();
    }
    PlaySounds::endAttack();
}

// Back is answered by whichever overlay is up, tested in the order victory, game over, pause. With
// none of them showing it opens the pause overlay, and with the pause overlay showing it closes
// it.
void GameLayer::onKeyReleased(engine::KeyCode key)
{
    if (key != engine::KeyCode::Back || m_Leaving) {
        return;
    }
    if (m_VictoryLayer != nullptr) {
        if (victoryExitDue()) {
            clean();
            handleExit(AfterVictory);
        }
        return;
    }
    if (m_GameOverLayer == nullptr) {
        if (m_PauseLayer != nullptr) {
            resumeGame();
        } else {
            pause(m_PauseButton);
        }
        return;
    }
    // The defeat overlay can be left by key only after the end time has been recorded.
    if (m_GaveOverTime != 0) {
        returnToStageListLayer();
    }
}

void GameLayer::mapCannonFire(engine::Ref* /*sender*/)
{
    // The buttons stay on screen under the victory overlay, which lets touches through.
    if (!m_IsPlaying || m_IsPaused) {
        return;
    }
    playEffect(ExplosionSound);
    BuffManager* buffs = BuffManager::getInstance();
    // The buff is switched on just for the shot: mapCannonFire() has to run between use and unuse.
    // Hiding both buttons afterwards takes away the means to fire again, whichever one was
    // pressed.
    buffs->useBuffByType(Buff::TypeMapCannon);
    NpcManager::getInstance()->mapCannonFire();
    buffs->unuseBuffByType(Buff::TypeMapCannon);
    m_LeftCannonButton->setVisible(false);
    m_RightCannonButton->setVisible(false);
    showCannonBlast();
}

void GameLayer::showCannonBlast()
{
    // Only a picture: the shot itself has already happened above.
    constexpr float Grow = 0.35f;
    constexpr float Fade = 0.25f;
    if (m_CannonBlast == nullptr) {
        return;
    }
    // The picture is reused, so a blast still running is stopped and its scale, opacity and
    // visibility are set back first. It then grows from 0.4 to 1.6 in 0.35 s, swells to 1.9 while
    // fading for 0.25 s, and is hidden after 0.6 s in all.
    m_CannonBlast->stopAllActions();
    m_CannonBlast->setScale(0.4f);
    m_CannonBlast->setOpacity(255);
    m_CannonBlast->setVisible(true);
    m_CannonBlast->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(Grow, 1.6f),
         engine::Spawn::create({engine::ScaleTo::create(Fade, 1.9f), engine::FadeOut::create(Fade)}),
         engine::Hide::create()}));
}

void GameLayer::pause(engine::Ref* /*sender*/)
{
    if (m_IsPaused) {
        return;
    }
    halt(true);
    AnalyticsEvents::pauseButtonClick();
}

// Pauses as pause() does, but without the confirm sound and without reporting a button click.
void GameLayer::showPauseLayer()
{
    if (m_IsPaused) {
        return;
    }
    halt(false);
}

void GameLayer::halt(bool withSound)
{
    // The overlay first: paused without it, nothing on screen could resume.
    PauseLayer* overlay = PauseLayer::create(this);
    if (overlay == nullptr) {
        engine::log("pause: the overlay could not be made; play goes on");
        return;
    }
    if (withSound) {
        playEffect(ConfirmSound);
    }
    engine::Audio::getInstance().pauseBackgroundMusic();
    engine::Director::getInstance()->pause();
    m_IsPaused = true;
    m_PauseLayer = overlay;
    // isCovered() is evaluated before the overlay becomes a child, so the overlay cannot count
    // itself as a cover.
    addChild(m_PauseLayer, isCovered() ? PlayZ::PauseOverTips : PlayZ::Overlay);
}

// True when tips are showing or a child is drawn at PlayZ::Black or above; in either case the
// ordinary overlay height would leave the pause buttons underneath.
bool GameLayer::isCovered() const
{
    if (m_TipLayer != nullptr) {
        return true;
    }
    for (engine::Node* child : getChildren()) {
        if (child->getLocalZOrder() >= PlayZ::Black) {
            return true;
        }
    }
    return false;
}

void GameLayer::resumeGame()
{
    // Tests the overlay, not m_IsPaused, so a pause that did not come from halt() is left as it
    // is.
    if (m_PauseLayer == nullptr) {
        return;
    }
    playEffect("res/sound/se_cancel.mp3");
    engine::Audio::getInstance().resumeBackgroundMusic();
    m_PauseLayer->removeFromParent();
    m_PauseLayer = nullptr;
    engine::Director::getInstance()->resume();
    m_IsPaused = false;
}

// Brings the row in line with the heart count plus the value of each shield that is both active
// and usable: 3 hearts and a usable shield worth 2 make 5 sprites. Sprites are added or removed
// for the difference alone.
void GameLayer::updateHeart()
{
    BuffManager* buffs = BuffManager::getInstance();
    int n = StatusManager::getInstance()->getHeartCount();
    if (buffs->isShieldActive() && buffs->isBuffUsable(Buff::TypeShield)) {
        n += buffs->getBuffValueByType(Buff::TypeShield).asInt();
    }
    if (buffs->isSuperShieldActive() && buffs->isBuffUsable(Buff::TypeSuperShield)) {
        n += buffs->getBuffValueByType(Buff::TypeSuperShield).asInt();
    }
    if (buffs->isActive(Buff::TypeUltimateShield) && buffs->isBuffUsable(Buff::TypeUltimateShield)) {
        n += buffs->getBuffValueByType(Buff::TypeUltimateShield).asInt();
    }
    // The clamp must come before the casts below: -1 as size_t is a huge number, and the filling
    // loop would practically never end.
    if (n < 0) {
        n = 0;
    }
    // Removing from the back keeps the others in place, since a heart's x is its index times
    // HeartSpacing.
    while (m_Hearts.size() > static_cast<size_t>(n)) {
        m_Hearts.back()->removeFromParent();
        m_Hearts.popBack();
    }
    while (m_Hearts.size() < static_cast<size_t>(n)) {
        engine::Sprite* heart = UiBuilder::frameSprite("valkan_heart_full.png");
        heart->setAnchorPoint({0.0f, 0.0f});
        heart->setPosition(static_cast<float>(m_Hearts.size()) * HeartSpacing, 0.0f);
        m_HeartNode->addChild(heart);
        m_Hearts.pushBack(heart);
    }
    // No hearts left is an empty row, not a negative width.
    const float width = n > 0 ? static_cast<float>(n) * HeartSpacing - 5.0f : 0.0f;
    m_HeartNode->setContentSize({width, 49.0f});
}

// The sound is played even without a combo display. The flag passed to refresh() is true for a
// miss here and false for a kill in comboAdd().
void GameLayer::comboMiss()
{
    PlaySounds::miss();
    if (m_Combo != nullptr) {
        m_Combo->refresh(true);
    }
}

void GameLayer::comboAdd()
{
    PlaySounds::kill(StatusManager::getInstance()->getCombo());
    if (m_Combo != nullptr) {
        m_Combo->refresh(false);
    }
}

void GameLayer::comboHide()
{
    if (m_Combo != nullptr) {
        m_Combo->hide();
    }
}

void GameLayer::valkanBeAttacked()
{
    if (m_Valkan != nullptr) {
        m_Valkan->beAttacked();
    }
}
