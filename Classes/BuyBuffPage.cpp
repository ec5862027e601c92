/*
 * Runs the page between choosing a stage and fighting. setStage fills the card and sets up the
 * board for that stage, then the player leaves through challenge or cancel. challenge turns the
 * board's selection into active buffs, adjusts them for the stage and speed mode, saves, and
 * starts the scene change, while cancel clears the board and tells the delegate. m_Challenging is
 * the latch between the two: once set it is not reset here, and both buttons' handlers return
 * early.
 */
#include "BuyBuffPage.h"

#include "BuffInfoBoard.h"
#include "CancelStageDelegate.h"
#include "GameLayer.h"
#include "StageInfo.h"

#include "Manager/BuffManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"
#include "Platform/AnalyticsEvents.h"
#include "Platform/Native.h"
#include "Replay/RunRecorder.h"
#include "Util/Bag.h"

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/TransitionFade.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

BuyBuffPage* BuyBuffPage::create(CancelStageDelegate* delegate, bool adBuffGranted, bool noNetwork)
{
    auto* page = new BuyBuffPage();
    if (!page->initWithDelegate(delegate, adBuffGranted, noNetwork)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool BuyBuffPage::initWithDelegate(CancelStageDelegate* delegate, bool adBuffGranted, bool noNetwork)
{
    if (!Node::init()) {
        return false;
    }
    m_Delegate = delegate;

    m_StageInfo = StageInfo::create();
    m_Board = BuffInfoBoard::create(adBuffGranted, noNetwork);
    // Checked before either child is used; returning false makes create delete the page and hand
    // back null.
    if (m_StageInfo == nullptr || m_Board == nullptr) {
        return false;
    }
    m_StageInfo->setPosition(0.0f, 952.0f);
    addChild(m_StageInfo);
    m_Board->setPosition(0.0f, 167.0f);
    addChild(m_Board);

    using engine::ui::Button;
    m_FightButton = Button::create("btn_fight.png", "btn_fight_press.png", "", engine::ui::TextureResType::Plist);
    m_FightButton->setPosition(121.0f, 103.0f);
    m_FightButton->addClickEventListener([this](engine::Ref* sender) { challenge(sender); });
    addChild(m_FightButton);

    m_CancelButton = Button::create("btn_cancel.png", "btn_cancel_press.png", "", engine::ui::TextureResType::Plist);
    m_CancelButton->setPosition(-181.0f, 103.0f);
    m_CancelButton->addClickEventListener([this](engine::Ref* sender) { cancel(sender); });
    addChild(m_CancelButton);
    return true;
}

void BuyBuffPage::setStage(Stage* stage)
{
    StageManager* stages = StageManager::getInstance();
    StatusManager* status = StatusManager::getInstance();
    const SpeedMode speed = status->getSpeedMode();
    m_StageInfo->setStage(stage, stages->getStarCountByStage(stage, speed), speed);
    m_StageInfo->unlock();
    // The card only displays the stage here, so it is disabled after being unlocked.
    m_StageInfo->setEnabled(false);

    // Comes after the speed mode was read for the card, so card and board are set up for the same
    // mode.
    m_Board->switchSpeedMode();

    StringManager* strings = StringManager::getInstance();
    if (stages->isUnlimitStage(stage)) {
        m_StageInfo->setStarVisible(false);
        m_StageInfo->setRecordVisible(status->getUnlimitChallengeRecord());
        m_Board->showSpecialStageInfo(strings->getString("info_stage_unlimited"));
    } else if (stages->isAdOutStage(stage)) {
        m_StageInfo->setStarVisible(false);
        m_StageInfo->setSuccessVisible(status->isAdOutStageClear());
        m_Board->showSpecialStageInfo(strings->getString("info_stage_ad"));
    } else {
        m_Board->showAllBuff();
    }
}

void BuyBuffPage::challenge(engine::Ref* /*sender*/)
{
    Stage* stage = m_StageInfo->getStage();
    // A second tap during the fade, or a tap before a stage is set, does nothing.
    if (m_Challenging || stage == nullptr) {
        return;
    }
    engine::Audio& audio = engine::Audio::getInstance();
    audio.stopBackgroundMusic();
    audio.playEffect("res/sound/se_confirm.mp3");
    m_Challenging = true;

    m_Board->disableAllBtn();
    m_Board->activeBuffs(stage->sn);
    BuffManager* buffs = BuffManager::getInstance();
    // Asked before setSpeedAndSpecialStageBuffs, which switches buffs on and off itself, so the
    // achievement depends on what the board activated and not on what a special stage adds.
    if (buffs->isAllBuffActive()) {
        Native::googleUnlockAchievement(Native::getAchievementId(Native::AchievementFamily::AllBuffs));
    }
    setSpeedAndSpecialStageBuffs(stage);

    Replay::RunRecorder::instance().stageStarting(stage);
    m_StageInfo->createStageData();
    // Saved after the buffs are settled and before the scene is replaced.
    StatusManager::getInstance()->save();

    // Built at half-way, when the menu's pictures are gone: the menu page and
    // the play pages together made the peak of memory.
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFade::create(FadeTime, [stage] { return GameLayer::createScene(stage); }));
    AnalyticsEvents::challengeTimes(stage->sn, StatusManager::getInstance()->getSpeedMode());
}

// Special stages get a fixed set, with speed-up off and shield and map cannon on whether or not
// they were bought, and return before the speed mode is applied. Other stages only get the buffs
// of the current speed mode.
void BuyBuffPage::setSpeedAndSpecialStageBuffs(Stage* stage)
{
    BuffManager* buffs = BuffManager::getInstance();
    StageManager* stages = StageManager::getInstance();
    if (stages->isUnlimitStage(stage) || stages->isAdOutStage(stage)) {
        buffs->inactivateBuff(Buff::TypeSpeedUp);
        buffs->activateBuff(Buff::TypeShield);
        buffs->activateBuff(Buff::TypeMapCannon);
        // A special stage does not use an advertisement buff: it waits on the bag for the next board.
        Buff* kept = nullptr;
        // At most one buff is kept, and TypeSummonStand is looked at first.
        if (buffs->isActive(Buff::TypeSummonStand)) {
            kept = buffs->getBuffByType(Buff::TypeSummonStand);
        } else if (buffs->isActive(Buff::TypeUltimateShield)) {
            kept = buffs->getBuffByType(Buff::TypeUltimateShield);
        }
        if (kept != nullptr) {
            Bag::getInstance()->pack("adBuff", kept);
            // Inactivated so this fight runs without the buff that now waits on the bag.
            kept->inactivate();
        }
        return;
    }
    buffs->applySpeedMode(StatusManager::getInstance()->getSpeedMode());
}

void BuyBuffPage::cancel(engine::Ref* /*sender*/)
{
    // Once the fight has begun the coins are saved as spent: a refund now would make the buffs free.
    if (m_Challenging) {
        return;
    }
    engine::Audio::getInstance().playEffect("res/sound/se_cancel.mp3");
    // Clearing sells the bought buffs, so it happens before the delegate takes the player off the
    // page.
    m_Board->clear();
    if (m_Delegate != nullptr) {
        m_Delegate->cancelStage();
    }
}

void BuyBuffPage::refresh()
{
    m_Board->refresh();
}
