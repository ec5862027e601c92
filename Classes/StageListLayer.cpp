/*
 * Runs the hub screen by keeping its pages side by side and switching their visibility.
 * selectStage() and cancelStage() move between the area and buff pages and record the choice in
 * m_AreaPageShown, which settingOk() uses to return from the settings to the right one. Speed
 * changes go through switchToSpeed(), which updates the button and StatusManager, after which the
 * area page is told to redraw. The Back key acts on whichever page is visible.
 */
#include "StageListLayer.h"

#include "AreaPage.h"
#include "BuyBuffPage.h"
#include "CoinInfo.h"
#include "Manager/StatusManager.h"
#include "Platform/AnalyticsEvents.h"
#include "Platform/Native.h"
#include "SettingPage.h"
#include "SpeedModeTipLayer.h"
#include "StartLayer.h"
#include "Util/Bag.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TransitionFade.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

#include <cstdio>

namespace {

constexpr const char* StageListSheet = "res/stagelist/stagelist.plist";
constexpr const char* BuffIconSheet = "res/stagelist/buff_icon.plist";
constexpr const char* SlowModeTipKey = "show_slow_mode_tip";
constexpr float FadeDuration = 0.8f;

// Base frame names of the speed button, by SpeedMode.
constexpr const char* SpeedButtonNames[] = {"btn_speed1", "btn_speed2", "btn_speed0"};

// Both names are sprite frame names, not file paths, so their sheet has to be loaded before.
engine::ui::Button* frameButton(const std::string& normal, const std::string& pressed)
{
    return engine::ui::Button::create(normal, pressed, "", engine::ui::TextureResType::Plist);
}

// Index 1 with "%s_press.png" gives "btn_speed2_press.png". The mode indexes a table of three, so
// callers check its range first.
std::string speedFrame(SpeedMode mode, const char* format)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, SpeedButtonNames[mode]);
    return name;
}

} // namespace

// If the layer cannot be made, the scene is still returned, without it.
engine::Scene* StageListLayer::createScene(bool adBuffGranted, bool showBuyBuff, Stage* stage, bool playMainBgm,
                                           bool noNetwork, bool showSpeedModeTip)
{
    engine::Scene* scene = engine::Scene::create();
    if (StageListLayer* layer =
            StageListLayer::create(adBuffGranted, showBuyBuff, stage, playMainBgm, noNetwork, showSpeedModeTip)) {
        scene->addChild(layer);
    }
    return scene;
}

StageListLayer* StageListLayer::create(bool adBuffGranted, bool showBuyBuff, Stage* stage, bool playMainBgm,
                                       bool noNetwork, bool showSpeedModeTip)
{
    auto* layer = new StageListLayer();
    if (!layer->init(adBuffGranted, showBuyBuff, stage, playMainBgm, noNetwork, showSpeedModeTip)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Builds the parts in the order they depend on each other, then picks the page to show, and
// reports the screen last, when visibility is settled.
bool StageListLayer::init(bool adBuffGranted, bool showBuyBuff, Stage* stage, bool playMainBgm, bool noNetwork,
                          bool showSpeedModeTip)
{
    // Checked before anything is built or leased, so a refusal leaves nothing to undo.
    if (showBuyBuff && stage == nullptr) {
        engine::log("If showBuyBuff == true, stage can't be nullptr.");
        return false;
    }
    if (!Layer::init()) {
        return false;
    }
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Leased before the first picture is looked up by frame name, and held in members so the
    // frames last as long as the layer.
    m_Sheets[0] = frames->leaseSheet(StageListSheet);
    m_Sheets[1] = frames->leaseSheet(BuffIconSheet);

    if (playMainBgm) {
        engine::Audio::getInstance().playBackgroundMusic("res/music/bgm_main.mp3", true);
    }

    engine::Director* director = engine::Director::getInstance();
    engine::EventDispatcher* dispatcher = director->getEventDispatcher();
    // The callback can come before m_CoinInfo is set; refreshCoin() allows for that. The listener
    // is kept so that the destructor can remove it.
    m_CoinListener = dispatcher->addCustomEventListener("coin_modify", [this] { refreshCoin(); });

    const engine::Size size = director->getVisibleSize();
    const float w = size.width;
    const float h = size.height;

    engine::Sprite* background = engine::Sprite::createWithSpriteFrameName("bg.png");
    if (background == nullptr) {
        background = engine::Sprite::create();
    }
    background->setPosition(w / 2.0f, h / 2.0f);
    addChild(background);

    m_CoinInfo = CoinInfo::create();
    m_CoinInfo->setAnchorPoint({0.0f, 0.5f});
    m_CoinInfo->setPosition(23.0f, h - 68.0f);
    addChild(m_CoinInfo);

    // The corner buttons are placed leftwards from this point: settings at w - 61, ranking at w -
    // 146, speed at w - 235.
    const engine::Vec2 settingPosition(w - 61.0f, h - 62.0f);
    m_SettingButton = frameButton("btn_setting.png", "btn_setting_press.png");
    m_SettingButton->setPosition(settingPosition);
    m_SettingButton->addClickEventListener([this](engine::Ref* sender) { settingBtnHandle(sender); });
    addChild(m_SettingButton);

    m_RankingButton = frameButton("btn_rank.png", "btn_rank_press.png");
    m_RankingButton->setPosition(settingPosition - engine::Vec2(85.0f, 0.0f));
    m_RankingButton->addClickEventListener([this](engine::Ref* sender) { rankingBtnHandle(sender); });
    addChild(m_RankingButton);

    StatusManager* status = StatusManager::getInstance();
    const SpeedMode speed = status->getSpeedMode();
    // A stored speed outside the table is shown as 1x; the stored value itself is not changed
    // here.
    const SpeedMode shown = speed >= Speed1x && speed <= SpeedSlow ? speed : Speed1x;
    m_SpeedButton = frameButton(speedFrame(shown, "%s.png"), speedFrame(shown, "%s_press.png"));
    m_SpeedButton->setPosition(settingPosition - engine::Vec2(174.0f, 0.0f));
    m_SpeedButton->addClickEventListener([this](engine::Ref* sender) { switchSpeedMode(sender); });
    m_SpeedButton->setVisible(isAnySpeedUnlocked());
    addChild(m_SpeedButton);

    m_AreaPage = AreaPage::create(this, stage);
    m_AreaPage->setPosition(w / 2.0f, 0.0f);
    addChild(m_AreaPage);

    m_BuyBuffPage = BuyBuffPage::create(this, adBuffGranted, noNetwork);
    m_BuyBuffPage->setPosition(w / 2.0f, 0.0f);
    addChild(m_BuyBuffPage);

    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

    if (showBuyBuff) {
        // The same state selectStage() produces, except that the screen is reported at the end of
        // init().
        m_AreaPage->setVisible(false);
        m_BuyBuffPage->setStage(stage);
        m_SettingButton->setVisible(false);
        m_RankingButton->setVisible(false);
        m_SpeedButton->setVisible(false);
        m_AreaPageShown = false;
    } else {
        m_BuyBuffPage->setVisible(false);
        // The key is only tested here; speedModeTipCallback() reads it again to choose between
        // slow and 2x.
        if (showSpeedModeTip || Bag::getInstance()->checkBool(SlowModeTipKey)) {
            addSpeedModeTip();
        }
    }

    // Opens the settings at once. m_AreaPageShown already holds the page chosen above, so closing
    // the settings leads back to it.
    if (status->isBackToCredit()) {
        openSettingPage();
        m_AreaPage->setVisible(false);
        m_BuyBuffPage->setVisible(false);
        m_SettingPage->setVisible(true);
        m_SettingButton->loadTextures("btn_home.png", "btn_home_press.png", "", engine::ui::TextureResType::Plist);
    }

    // With the settings open both pages are hidden, and neither screen is reported.
    if (m_AreaPage->isVisible()) {
        AnalyticsEvents::screenStageList();
    } else if (m_BuyBuffPage->isVisible()) {
        AnalyticsEvents::screenBuyBuff();
    }
    return true;
}

StageListLayer::~StageListLayer()
{
    // The director may already be gone at shutdown. While it lives, the listener must be removed,
    // since its callback holds a pointer to this layer.
    if (engine::Director* director = engine::Director::getInstanceIfAlive()) {
        if (m_CoinListener != nullptr) {
            director->getEventDispatcher()->removeEventListener(m_CoinListener);
        }
    }
}

bool StageListLayer::isAnySpeedUnlocked() const
{
    StatusManager* status = StatusManager::getInstance();
    return status->isSpeedModeUnlocked() || status->isSlowModeUnlocked();
}

void StageListLayer::addSpeedModeTip()
{
    // Done before the check for an open tip, because cancelStage() may just have shown the button
    // again. speedModeTipCallback() brings it back.
    m_SpeedButton->setVisible(false);
    // One overlay at a time: a second one would leave the first stuck on screen.
    if (m_SpeedModeTipLayer != nullptr) {
        return;
    }
    m_SpeedModeTipLayer = SpeedModeTipLayer::create(this);
    addChild(m_SpeedModeTipLayer);
}

// The page is built on first use and kept for later openings. Showing it and hiding the others is
// left to the caller.
void StageListLayer::openSettingPage()
{
    if (m_SettingPage != nullptr) {
        return;
    }
    m_SettingPage = SettingPage::create(this);
    m_SettingPage->setPosition(engine::Director::getInstance()->getVisibleSize().width / 2.0f, 0.0f);
    addChild(m_SettingPage);
}

// Goes by visibility, so it has to be called after the pages are switched. Reports nothing while
// the settings cover both.
void StageListLayer::reportScreen()
{
    if (m_AreaPage->isVisible()) {
        AnalyticsEvents::screenStageList();
    } else if (m_BuyBuffPage->isVisible()) {
        AnalyticsEvents::screenBuyBuff();
    }
}

// The buff page gets its stage before it appears. The corner buttons are hidden and the coin
// display stays.
void StageListLayer::selectStage(Stage* stage)
{
    m_BuyBuffPage->setStage(stage);
    m_BuyBuffPage->setVisible(true);
    m_AreaPage->setVisible(false);
    m_SettingButton->setVisible(false);
    m_RankingButton->setVisible(false);
    m_SpeedButton->setVisible(false);
    m_AreaPageShown = false;
    AnalyticsEvents::screenBuyBuff();
}

void StageListLayer::cancelStage()
{
    m_AreaPage->setVisible(true);
    m_BuyBuffPage->setVisible(false);
    m_SettingButton->setVisible(true);
    m_RankingButton->setVisible(true);
    m_SpeedButton->setVisible(isAnySpeedUnlocked());
    m_AreaPageShown = true;
    // init() does not test this key when it opens on the buff page, so a waiting tip gets its
    // chance here.
    if (Bag::getInstance()->checkBool(SlowModeTipKey)) {
        addSpeedModeTip();
    }
    AnalyticsEvents::screenStageList();
}

// One button with two roles: from the area page it opens the settings and turns into the home
// button; otherwise it closes them.
void StageListLayer::settingBtnHandle(engine::Ref* /*sender*/)
{
    engine::Audio::getInstance().playEffect("res/sound/se_confirm.mp3");
    if (m_AreaPage->isVisible()) {
        openSettingPage();
        m_AreaPage->setVisible(false);
        m_BuyBuffPage->setVisible(false);
        m_SettingPage->setVisible(true);
        m_SettingButton->loadTextures("btn_home.png", "btn_home_press.png", "", engine::ui::TextureResType::Plist);
        AnalyticsEvents::settingButtonClick();
        AnalyticsEvents::screenSetting();
        return;
    }
    if (m_SettingPage != nullptr) {
        // Called before the page is hidden, since the same page object is shown again at the next
        // opening.
        m_SettingPage->showRoot();
    }
    settingOk();
}

// Refreshes both pages, the hidden one too, so either is up to date when shown. Visibility is
// restored before reportScreen() reads it.
void StageListLayer::settingOk()
{
    m_AreaPage->refresh();
    m_BuyBuffPage->refresh();
    m_AreaPage->setVisible(m_AreaPageShown);
    m_BuyBuffPage->setVisible(!m_AreaPageShown);
    if (m_SettingPage != nullptr) {
        m_SettingPage->setVisible(false);
    }
    m_SettingButton->loadTextures("btn_setting.png", "btn_setting_press.png", "", engine::ui::TextureResType::Plist);
    reportScreen();
}

void StageListLayer::rankingBtnHandle(engine::Ref* /*sender*/)
{
    engine::Audio::getInstance().playEffect("res/sound/se_confirm.mp3");
    StatusManager* status = StatusManager::getInstance();
    // Asking for the leaderboards switches the game services back on if they were off.
    if (status->isGPGSOff()) {
        status->setGPGS(true);
    }
    Native::googleShowAllLeaderBoard();
    AnalyticsEvents::rankingButtonClick();
}

// With only 2x open the button alternates between 1x and 2x, with only slow between 1x and slow.
// With neither open, 1x stays.
void StageListLayer::switchSpeedMode(engine::Ref* /*sender*/)
{
    StatusManager* status = StatusManager::getInstance();
    const bool fastOpen = status->isSpeedModeUnlocked();
    const bool slowOpen = status->isSlowModeUnlocked();
    switch (status->getSpeedMode()) {
    case Speed1x:
        if (fastOpen) {
            switchToSpeed(Speed2x);
        } else if (slowOpen) {
            switchToSpeed(SpeedSlow);
        }
        break;
    case Speed2x:
        switchToSpeed(slowOpen ? SpeedSlow : Speed1x);
        break;
    case SpeedSlow:
    // An unknown stored speed also returns to 1x.
    default:
        switchToSpeed(Speed1x);
        break;
    }
    // Comes after the new speed is stored, because star code such as
    // StageInfoList::switchSpeedMode() reads it from StatusManager.
    m_AreaPage->switchSpeedMode();
}

// The range check guards the table lookup in speedFrame(). The stars are not redrawn here; callers
// tell the area page themselves.
void StageListLayer::switchToSpeed(SpeedMode mode)
{
    if (mode < Speed1x || mode > SpeedSlow) {
        return;
    }
    m_SpeedButton->loadTextures(speedFrame(mode, "%s.png"), speedFrame(mode, "%s_press.png"), "",
                                engine::ui::TextureResType::Plist);
    StatusManager::getInstance()->setSpeedMode(mode);
}

void StageListLayer::refreshCoin()
{
    // The status's first load announces the balance while the coin display is still being built.
    if (m_CoinInfo == nullptr) {
        return;
    }
    m_CoinInfo->refresh(StatusManager::getInstance()->getCoin());
}

// Closes the tip and switches straight to the speed it announced: slow if the key is set,
// otherwise 2x.
void StageListLayer::speedModeTipCallback()
{
    if (m_SpeedModeTipLayer != nullptr) {
        m_SpeedModeTipLayer->removeFromParent();
        // Cleared so that addSpeedModeTip() can open another tip later.
        m_SpeedModeTipLayer = nullptr;
    }
    m_SpeedButton->setVisible(true);
    if (Bag::getInstance()->unpackBool(SlowModeTipKey)) {
        StatusManager::getInstance()->flushSlowModeTipShowed();
        switchToSpeed(SpeedSlow);
    } else {
        switchToSpeed(Speed2x);
    }
    m_AreaPage->switchSpeedMode();
}

void StageListLayer::onKeyReleased(engine::KeyCode key)
{
    // Two releases within one frame come before the fade starts to hold input back.
    if (key != engine::KeyCode::Back || m_Leaving) {
        return;
    }
    if (m_AreaPage->isVisible()) {
        // Set before the scene is replaced, so a second release cannot start another transition.
        m_Leaving = true;
        engine::Director::getInstance()->replaceScene(
            engine::TransitionFade::create(FadeDuration, StartLayer::createScene()));
        return;
    }
    if (m_BuyBuffPage->isVisible()) {
        // Exactly the cancel button: its sound, the refund of bought buffs, then cancelStage().
        m_BuyBuffPage->cancel(nullptr);
        return;
    }
    // keyBackPressed() decides whether the settings close: on false they stay open.
    if (m_SettingPage != nullptr && m_SettingPage->isVisible() && m_SettingPage->keyBackPressed()) {
        settingOk();
    }
}
