#include "GameLayer.h"

#include "Combo.h"
#include "EndLayer.h"
#include "GameOverLayer.h"
#include "PauseLayer.h"
#include "StageListLayer.h"
#include "TipLayer.h"
#include "Valkan.h"
#include "VictoryLayer.h"

#include "Buff/Buff.h"
#include "Manager/AdornmentManager.h"
#include "Manager/BuffManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/NpcManager.h"
#include "Manager/PillarManager.h"
#include "Manager/SectionManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Manager/TipManager.h"
#include "Platform/AnalyticsEvents.h"
#include "Platform/Native.h"
#include "Util/Bag.h"
#include "Util/ConstValue.h"
#include "Util/UiBuilder.h"

#include "engine/actions/Fade.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Move.h"
#include "engine/actions/Sequence.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/TransitionFade.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/io/UserDefault.h"
#include "engine/label/Label.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

#include <array>
#include <cstdio>
#include <unordered_map>

namespace {

constexpr std::array<const char*, 22> NpcSheets = {
    "res/npc/m0_villager1.plist", "res/npc/m1_deebay1.plist",    "res/npc/m1_deebay2.plist", "res/npc/m1_deebay3.plist",
    "res/npc/m2_shape1.plist",    "res/npc/m3_ghost1.plist",     "res/npc/m3_ghost2.plist",  "res/npc/m3_ghost3.plist",
    "res/npc/m4_shadow1.plist",   "res/npc/m4_shadow2.plist",    "res/npc/m5_jump1.plist",   "res/npc/m5_jump2.plist",
    "res/npc/m5_jump3.plist",     "res/npc/m6_fire1.plist",      "res/npc/m6_fire2.plist",   "res/npc/m6_fire3.plist",
    "res/npc/m8_bomb1.plist",     "res/npc/m9_boss5.plist",      "res/npc/m9_giant1.plist",  "res/npc/m9_giant2.plist",
    "res/npc/m9_giant3.plist",    "res/npc/m10_villager3.plist",
};

constexpr float HeroStartY = -305.0f;
constexpr float HeroPlayY = 180.0f;
constexpr float LifeLineY = 300.0f;
constexpr float SceneFade = 0.8f;
constexpr float SceneFadeAfterAd = 0.4f;
constexpr int OverlayZ = 6000;
constexpr int TipZ = 7000;
constexpr int BlackZ = 8000;
// The pause overlay must stay visible and touchable over the tips and the fades.
constexpr int PauseOverTipsZ = 8500;

// Play layers of two areas may overlap while one scene replaces the other;
// each sheet leaves the frame cache with the last layer that holds it.
std::unordered_map<std::string, int> s_SheetHolders;
// The layer the managers draw into; only it hands them back on destruction.
GameLayer* s_Current = nullptr;

std::string format(const char* pattern, int value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

void playEffect(const char* path)
{
    engine::Audio::getInstance().playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

int64_t nowMillis()
{
    return engine::Director::getInstance()->getClockMillis();
}

std::string tipShowedKey(int sn)
{
    return format("stage_%d_tip_showed", sn);
}

void unlock(Native::AchievementFamily family, int index = 0)
{
    Native::googleUnlockAchievement(Native::getAchievementId(family, index));
}

SpeedMode speed()
{
    return StatusManager::getInstance()->getSpeedMode();
}

} // namespace

engine::Scene* GameLayer::createScene(Stage* stage)
{
    engine::Scene* scene = engine::Scene::create();
    if (GameLayer* layer = GameLayer::create(stage)) {
        scene->addChild(layer, 0, Tag);
    }
    return scene;
}

GameLayer* GameLayer::create(Stage* stage)
{
    auto* layer = new GameLayer();
    if (!layer->init(stage)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GameLayer::init(Stage* stage)
{
    if (stage == nullptr || !Layer::init()) {
        return false;
    }
    m_Stage = stage;
    loadSheets();
    registerListeners();
    placeScenery();
    buildPicture();
    buildHud();
    DecorationManager::getInstance()->createInitDecorations();

    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    touches->onTouchEnded = [this](engine::Touch* touch) { onTouchEnded(touch); };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

    m_StartCoin = StatusManager::getInstance()->getCoin();
    Native::setUnityAdsAdapterDelegate(this);
    playEffect("res/sound/se_stagestart.mp3");

    engine::LayerColor* opening = engine::LayerColor::create(engine::Color4B{0, 0, 0, 255});
    addChild(opening, BlackZ);
    opening->runAction(engine::Sequence::create({
        engine::FadeOut::create(OpeningFade),
        engine::CallFunc::create([this, opening] {
            opening->removeFromParent();
            afterFadeIn();
        }),
    }));

    AnalyticsEvents::screenGame();
    return true;
}

GameLayer::~GameLayer()
{
    if (engine::Director* director = engine::Director::getInstanceIfAlive()) {
        engine::EventDispatcher* dispatcher = director->getEventDispatcher();
        for (engine::EventListenerCustom* listener : m_CustomListeners) {
            dispatcher->removeEventListener(listener);
        }
    }
    if (s_Current == this) {
        // The pooled scenery and opponents outlive the layer; they must not draw into it.
        NpcManager::getInstance()->setLayer(nullptr);
        AdornmentManager::getInstance()->setLayer(nullptr);
        DecorationManager::getInstance()->setLayer(nullptr);
        PillarManager::getInstance()->setLayer(nullptr);
        SectionManager::getInstance()->setLayer(nullptr);
        s_Current = nullptr;
    }
    for (const std::string& sheet : m_Sheets) {
        if (--s_SheetHolders[sheet] == 0) {
            s_SheetHolders.erase(sheet);
            engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
        }
    }
}

void GameLayer::loadSheets()
{
    const int area = m_Stage->areaSn;
    m_Sheets.emplace_back("res/game/ingame.plist");
    m_Sheets.push_back("res/game/" + StatusManager::getInstance()->getLanguageCode() + "/ingame_word.plist");
    char scene[64];
    std::snprintf(scene, sizeof scene, "res/scene/area%d/scene_%d.plist", area, area);
    m_Sheets.emplace_back(scene);
    m_Sheets.insert(m_Sheets.end(), NpcSheets.begin(), NpcSheets.end());
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (const std::string& sheet : m_Sheets) {
        cache->addSpriteFramesWithFile(sheet);
        ++s_SheetHolders[sheet];
    }
}

void GameLayer::registerListeners()
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    const std::pair<const char*, void (GameLayer::*)()> events[] = {
        {"combo_miss", &GameLayer::comboMiss}, {"combo_add", &GameLayer::comboAdd},
        {"combo_hide", &GameLayer::comboHide}, {"valkan_be_attacked", &GameLayer::valkanBeAttacked},
        {"game_over", &GameLayer::gameOver},   {"update_heart", &GameLayer::updateHeart},
    };
    for (const auto& [name, handler] : events) {
        m_CustomListeners.push_back(dispatcher->addCustomEventListener(name, [this, h = handler] { (this->*h)(); }));
    }
}

void GameLayer::placeScenery()
{
    s_Current = this;
    NpcManager* npcs = NpcManager::getInstance();
    npcs->setLayer(this);
    npcs->setZOrderRange(3001, 3999);
    npcs->setZOrderBehindRoad(1001, 1999);
    AdornmentManager* adornments = AdornmentManager::getInstance();
    adornments->setLayer(this);
    adornments->setZOrderRange(3301, 3999);
    adornments->setZOrderBehindRoad(1001, 1999);
    adornments->createInitAdornments(1);
    DecorationManager* decorations = DecorationManager::getInstance();
    decorations->setLayer(this);
    decorations->setZOrderRange(3001, 3300);
    PillarManager* pillars = PillarManager::getInstance();
    pillars->setLayer(this);
    pillars->setZOrderRange(3001, 3999);
    pillars->setZOrderBehindRoad(1001, 1999);
    SectionManager* sections = SectionManager::getInstance();
    sections->setLayer(this);
    sections->setZOrderRange(3001, 3999);
}

void GameLayer::buildPicture()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    const int area = StageManager::getInstance()->getPlayingAreaSn();

    m_Sky = UiBuilder::frameSprite(format("area_%d_sky.png", area));
    m_Sky->setPosition(w / 2.0f, h - m_Sky->getContentSize().height / 2.0f);
    addChild(m_Sky, 1000);

    m_Road = UiBuilder::frameSprite(format("area_%d_road.png", area));
    m_Road->setAnchorPoint({0.5f, 0.0f});
    m_Road->setPosition(w / 2.0f, 0.0f);
    addChild(m_Road, 2000);

    if (area != 5 && area != StageManager::SpecialAreaSn) {
        m_UpperRoad = UiBuilder::frameSprite(format("area_%d_road_up.png", area));
        m_UpperRoad->setAnchorPoint({0.5f, 0.0f});
        m_UpperRoad->setPosition(w / 2.0f, m_Road->getBoundingBox().getMaxY());
        addChild(m_UpperRoad, 2000);
    }

    m_LifeLine = UiBuilder::frameSprite("life_line.png");
    m_LifeLine->setAnchorPoint({0.5f, 1.0f});
    m_LifeLine->setPosition(w / 2.0f, LifeLineY);
    addChild(m_LifeLine, 3000);
    m_LifeLine->runAction(engine::FadeOut::create(OpeningFade));

    m_Valkan = Valkan::create();
    addChild(m_Valkan, 4000);
    walkInHero();

    m_Combo = Combo::create();
    m_Combo->setAnchorPoint({0.5f, 0.0f});
    m_Combo->setPosition(w / 2.0f, 530.0f);
    addChild(m_Combo, 4500);

    m_RoadClipper = engine::ClippingNode::create(m_Road);
    addChild(m_RoadClipper, 2001);
}

void GameLayer::buildHud()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;

    m_PauseButton = UiBuilder::frameButton("btn_pause.png", "btn_pause_press.png");
    m_PauseButton->setPosition(w - 53.0f, h - 53.0f);
    m_PauseButton->setVisible(false);
    m_PauseButton->addClickEventListener([this](engine::Ref* sender) { pause(sender); });
    addChild(m_PauseButton, 5500);

    m_HudCountGroup = engine::Node::create();
    m_HudCountGroup->setPosition(0.0f, 0.0f);
    addChild(m_HudCountGroup, 5500);

    m_CountIcon = UiBuilder::frameSprite("icon_monster_count.png");
    m_CountIcon->setAnchorPoint({0.0f, 0.0f});
    m_CountIcon->setPosition(24.0f, h - 87.0f);
    m_CountIcon->setVisible(false);
    m_HudCountGroup->addChild(m_CountIcon);

    m_CountLabel = engine::Label::createWithBMFont("res/font/font_ingame.fnt", "", engine::TextHAlignment::Left);
    m_CountLabel->setAnchorPoint({0.0f, 0.0f});
    m_CountLabel->setPosition(127.0f, h - 90.0f);
    m_HudCountGroup->addChild(m_CountLabel);

    if (StageManager::getInstance()->isUnlimitStage(m_Stage)) {
        m_CountIcon->setSpriteFrame("icon_timer.png");
        m_CountIcon->setVisible(true);
        m_CountLabel->setString(formatClock(0));
        m_CountLabel->setPosition(104.0f, h - 87.0f);
    }

    m_LeftCannonButton = UiBuilder::frameButton("btn_bomb.png", "");
    m_LeftCannonButton->setAnchorPoint({0.0f, 0.0f});
    m_LeftCannonButton->setPosition(5.0f, 711.0f);
    m_LeftCannonButton->setVisible(false);
    m_LeftCannonButton->addClickEventListener([this](engine::Ref* sender) { mapCannonFire(sender); });
    addChild(m_LeftCannonButton, 5500);

    m_RightCannonButton = UiBuilder::frameButton("btn_bomb.png", "");
    m_RightCannonButton->setAnchorPoint({1.0f, 0.0f});
    m_RightCannonButton->setPosition(w - 5.0f, 711.0f);
    m_RightCannonButton->setVisible(false);
    m_RightCannonButton->addClickEventListener([this](engine::Ref* sender) { mapCannonFire(sender); });
    addChild(m_RightCannonButton, 5500);

    m_HudClipper = engine::ClippingNode::create(m_HudCountGroup);
    m_HudClipper->setInverted(true);
    m_HudClipper->setAlphaThreshold(0.5f);
    addChild(m_HudClipper, OverlayZ);

    m_HeartNode = engine::Node::create();
    m_HeartNode->setAnchorPoint({0.5f, 0.0f});
    m_HeartNode->setPosition(w / 2.0f, 57.0f);
    addChild(m_HeartNode, 5000);
}

void GameLayer::walkInHero()
{
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    m_Valkan->setPosition(w / 2.0f, HeroStartY);
    m_Valkan->runAction(engine::MoveTo::create(OpeningFade, {w / 2.0f, HeroPlayY}));
}

// --- Set-up and start ---

void GameLayer::afterFadeIn()
{
    // A fade that ends while the scene is being left (given up during the
    // opening) must not start play and its music over the next screen.
    if (m_Leaving) {
        return;
    }
    if (TipManager::getInstance()->getTipDataByStageSn(m_Stage->sn).empty()) {
        ready(0.0f);
        return;
    }
    if (engine::UserDefault::getInstance().getBoolForKey(tipShowedKey(m_Stage->sn), false)) {
        ready(0.0f);
        return;
    }
    m_TipLayer = TipLayer::create(this, m_Stage->sn);
    if (m_TipLayer == nullptr) {
        ready(0.0f);
        return;
    }
    addChild(m_TipLayer, TipZ);
    m_TipShowTime = nowMillis();
}

void GameLayer::goBackFromTip()
{
    // The overlay's back button is under the finger until the layer is gone.
    if (m_TipLayer == nullptr) {
        return;
    }
    AnalyticsEvents::tipViewTime(m_Stage->sn, speed(), static_cast<double>(nowMillis() - m_TipShowTime));
    m_TipLayer->removeFromParent();
    m_TipLayer = nullptr;
    m_TipShowTime = 0;
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setBoolForKey(tipShowedKey(m_Stage->sn), true);
    store.flush();
    ready(0.0f);
}

void GameLayer::ready(float /*dt*/)
{
    playBgm();
    m_IsPlaying = true;
    scheduleUpdateWithPriority(1);
    m_CountIcon->setVisible(true);
    m_PauseButton->setVisible(true);
    updateHeart();
    if (BuffManager::getInstance()->isMapCannonActive()) {
        m_LeftCannonButton->setVisible(true);
        m_RightCannonButton->setVisible(true);
    }
    AdornmentManager::getInstance()->startInitAdornments(1);
    DecorationManager::getInstance()->startInitDecorations();
}

void GameLayer::playBgm()
{
    engine::Audio::getInstance().playBackgroundMusic("res/music/" + m_Stage->bgmFileName, true);
}

void GameLayer::clean()
{
    m_GaveOverTime = 0;
    m_Combo->hide();
    m_LeftCannonButton->setVisible(false);
    m_RightCannonButton->setVisible(false);
    m_PauseButton->setVisible(false);
    m_Valkan->stopStandAnim();
    m_IsPaused = false;
    NpcManager::getInstance()->hideAllNpc();
    AdornmentManager* adornments = AdornmentManager::getInstance();
    adornments->hideAllAdornment();
    adornments->createInitAdornments(1);
    DecorationManager* decorations = DecorationManager::getInstance();
    decorations->hideAllDecoration();
    decorations->createInitDecorations();
    PillarManager::getInstance()->hideAllPillar();
    SectionManager::getInstance()->hideAllSection();
    StatusManager::getInstance()->initAll();
}

void GameLayer::addRoadClippingChild(engine::Node* node, int z)
{
    if (m_RoadClipper == nullptr || node == nullptr) {
        return;
    }
    m_RoadClipper->addChild(node, z);
}

// --- Play loop and input ---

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
        m_UnlimitTime += dt * 1000.0f;
        m_CountLabel->setString(formatClock(static_cast<int64_t>(m_UnlimitTime)));
    } else {
        m_CountLabel->setString(format("%d", stages->getNpcCountWithoutVillager()));
    }
    if (waiting == 0 && NpcManager::getInstance()->isNpcAllDead()) {
        gameWin();
    }
}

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
    if (npcs->isNpcAllDeadOrDying() || !m_IsPlaying) {
        return;
    }
    const engine::Vec2 end = touch->getLocation();
    const engine::Vec2 d = end - touch->getStartLocation();
    if (d.length() >= SwipeThreshold) {
        playEffect("res/sound/se_push.mp3");
        if (d.x < SwipeThreshold) {
            m_Valkan->push(true);
            npcs->pushLeft();
        } else {
            m_Valkan->push(false);
            npcs->pushRight();
        }
        return;
    }
    playEffect("res/sound/se_sword.wav");
    StageManager::getInstance()->addAttackCount();
    if (end.x < engine::Director::getInstance()->getVisibleSize().width / 2.0f) {
        m_Valkan->attack(true);
        npcs->attackLeft();
    } else {
        m_Valkan->attack(false);
        npcs->attackRight();
    }
}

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
    playEffect("res/sound/se_explosion.mp3");
    BuffManager* buffs = BuffManager::getInstance();
    buffs->useBuffByType(Buff::TypeMapCannon);
    NpcManager::getInstance()->mapCannonFire();
    buffs->unuseBuffByType(Buff::TypeMapCannon);
    m_LeftCannonButton->setVisible(false);
    m_RightCannonButton->setVisible(false);
}

void GameLayer::pause(engine::Ref* /*sender*/)
{
    if (m_IsPaused) {
        return;
    }
    halt(true);
    AnalyticsEvents::pauseButtonClick();
}

void GameLayer::showPauseLayer()
{
    if (m_IsPaused) {
        return;
    }
    halt(false);
}

void GameLayer::halt(bool withSound)
{
    if (withSound) {
        playEffect("res/sound/se_confirm.mp3");
    }
    engine::Audio::getInstance().pauseBackgroundMusic();
    engine::Director::getInstance()->pause();
    m_IsPaused = true;
    m_PauseLayer = PauseLayer::create(this);
    if (m_PauseLayer == nullptr) {
        return;
    }
    addChild(m_PauseLayer, isCovered() ? PauseOverTipsZ : OverlayZ);
}

bool GameLayer::isCovered() const
{
    if (m_TipLayer != nullptr) {
        return true;
    }
    for (engine::Node* child : getChildren()) {
        if (child->getLocalZOrder() >= BlackZ) {
            return true;
        }
    }
    return false;
}

void GameLayer::resumeGame()
{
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
    if (n < 0) {
        n = 0;
    }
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

void GameLayer::comboMiss()
{
    if (m_Combo != nullptr) {
        m_Combo->refresh(true);
    }
}

void GameLayer::comboAdd()
{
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

// --- Stage end ---

int GameLayer::coinsOfAttempt() const
{
    return StatusManager::getInstance()->getCoin() - m_StartCoin;
}

void GameLayer::stopGame()
{
    stopAllActions();
    unscheduleUpdate();
    unscheduleAllCallbacks();
    setPosition(0.0f, 0.0f);
    m_IsPlaying = false;
    m_ElapsedTime = 0.0f;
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
    const float seconds = m_ElapsedTime;
    // Stopping play drops the timeline and with it the count.
    const int monstersLeft = StageManager::getInstance()->getNpcCountWithoutVillager();
    StatusManager* status = StatusManager::getInstance();
    if (StageManager::getInstance()->isUnlimitStage(m_Stage)) {
        status->incrementPermanentChallengeUnlimit();
        if (status->getPermanentChallengeUnlimit() > 9) {
            unlock(Native::AchievementFamily::UnlimitedGames);
        }
        gameWin();
        return;
    }
    status->incrementPermanentDead();
    if (status->getPermanentDead() > 99) {
        unlock(Native::AchievementFamily::LostGames);
    }
    stopGame();
    m_Valkan->lose();
    engine::Audio::getInstance().playBackgroundMusic("res/music/bgm_fail.mp3", false);

    const bool adOut = StageManager::getInstance()->isAdOutStage(m_Stage);
    m_GameOverLayer = GameOverLayer::create(this, adOut, coinsOfAttempt());
    if (m_GameOverLayer != nullptr) {
        m_HudClipper->addChild(m_GameOverLayer);
    }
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
    int adBuff = -1;
    if (!unlimit) {
        if (buffs->isActive(Buff::TypeUltimateShield)) {
            adBuff = Buff::TypeUltimateShield;
        } else if (buffs->isActive(Buff::TypeSummonStand)) {
            adBuff = Buff::TypeSummonStand;
        }
    }
    const float seconds = m_ElapsedTime;

    m_ExitType = AfterVictory;
    stopGame();
    m_Valkan->win();
    m_PauseButton->setEnabled(false);
    engine::Audio::getInstance().playBackgroundMusic("res/music/bgm_victory.mp3", false);

    const SpeedMode mode = status->getSpeedMode();
    m_NextStage = stages->unlockNextStage(m_Stage);
    const int stars = stages->updateStar(m_Stage, mode);

    if (unlimit) {
        const int ms = static_cast<int>(m_UnlimitTime);
        m_VictoryLayer = VictoryLayer::createUnlimitVictory(ms);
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
        addChild(m_VictoryLayer, OverlayZ);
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
    const SpeedMode mode = speed();
    const int sn = m_Stage->sn;
    if (mode != SpeedSlow && sn >= 5 && sn <= StageManager::FinalStageSn && sn % 5 == 0) {
        unlock(Native::AchievementFamily::StageClear, sn / 5 - 1 + (mode == Speed2x ? 5 : 0));
    }
    // The order of the checks: 174, 129, 99, 74, 49, 24, 34, 29, 24, 19, 14, 9, 4.
    static constexpr std::array<int, 13> Order = {12, 11, 10, 9, 8, 5, 7, 6, 4, 3, 2, 1, 0};
    const int total = StageManager::getInstance()->getTotalStarCount(true);
    for (int index : Order) {
        if (total > Native::TotalStarThresholds[static_cast<size_t>(index)]) {
            unlock(Native::AchievementFamily::TotalStars, index);
        }
    }
}

void GameLayer::resetCoinWhenFail()
{
    StatusManager* status = StatusManager::getInstance();
    status->addCoin(m_StartCoin - status->getCoin());
}

// --- Buttons and exits ---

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

void GameLayer::giveUp()
{
    playEffect("res/sound/se_confirm.mp3");
    resetCoinWhenFail();
    stopGame();
    clean();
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

void GameLayer::showAd(ExitType type)
{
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
        leaveFor(
            StageListLayer::createScene(false, true, m_NextStage != nullptr ? m_NextStage : m_Stage, true, true, false),
            SceneFade);
        return;
    }
    Bag::getInstance()->pack("no_more_ad", true);
    exitAfterAd(type);
}

engine::LayerColor* GameLayer::addBlackOut()
{
    engine::LayerColor* black = engine::LayerColor::create(engine::Color4B{0, 0, 0, 255});
    black->setOpacity(0);
    addChild(black, BlackZ);
    return black;
}

void GameLayer::beforeShowAd(UnityAdsAdapterType type)
{
    if (m_BlackOut == nullptr) {
        m_BlackOut = addBlackOut();
    }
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
    runAction(engine::CallFunc::create([this, watched] {
        const auto type = static_cast<ExitType>(m_ExitType);
        if (watched) {
            exitAfterAd(type);
        } else {
            exitWithoutAd(type);
        }
    }));
}

engine::Scene* GameLayer::stageListFor(ExitType type, bool adBuffGranted) const
{
    Stage* stage = m_NextStage != nullptr ? m_NextStage : m_Stage;
    if (type == AfterVictory && StageManager::getInstance()->isFinalStage(m_Stage) &&
        !StatusManager::getInstance()->isEndPlayed()) {
        return EndLayer::createScene();
    }
    const bool buffPage = type == WatchAdRetry;
    return StageListLayer::createScene(buffPage && adBuffGranted, buffPage, stage, true, false, false);
}

void GameLayer::leaveFor(engine::Scene* next, float fade)
{
    if (m_Leaving || next == nullptr) {
        return;
    }
    m_Leaving = true;
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(fade, next));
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
        reload();
        break;
    default:
        break;
    }
}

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

void GameLayer::reload()
{
    StageManager* stages = StageManager::getInstance();
    StatusManager* status = StatusManager::getInstance();
    BuffManager* buffs = BuffManager::getInstance();
    const bool unlimit = stages->isUnlimitStage(m_Stage);

    if (m_GameOverLayer != nullptr) {
        m_GameOverLayer->removeFromParent();
        m_GameOverLayer = nullptr;
    }
    if (unlimit || stages->isAdOutStage(m_Stage)) {
        buffs->inactivateBuff(Buff::TypeSpeedUp);
        buffs->activateBuff(Buff::TypeShield);
        buffs->activateBuff(Buff::TypeMapCannon);
    } else {
        buffs->applySpeedMode(status->getSpeedMode());
    }
    if (unlimit) {
        stages->createUnlimitStage(m_Stage);
    } else {
        stages->createStageDataByStage(m_Stage);
    }
    status->save();
    m_NextStage = nullptr;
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
    m_StartCoin = status->getCoin();
    engine::Audio::getInstance().stopBackgroundMusic();
    playEffect("res/sound/se_stagestart.mp3");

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
    black->stopAllActions();
    black->runAction(engine::Sequence::create({
        engine::FadeOut::create(OpeningFade),
        engine::CallFunc::create([this, black] {
            black->removeFromParent();
            if (m_BlackOut == black) {
                m_BlackOut = nullptr;
            }
            afterFadeIn();
        }),
    }));

    AnalyticsEvents::challengeTimes(m_Stage->sn, status->getSpeedMode());
    AnalyticsEvents::screenGame();
}
