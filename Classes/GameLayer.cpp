/*
 * Builds the play screen of one stage and leads it from the opening fade to the start of play.
 * init loads the picture sheets, points the scenery and opponent managers at this layer, builds
 * picture and HUD, and covers them in black. When the cover has faded, afterFadeIn shows the
 * stage's tips or goes straight to ready, which starts the updates and makes sure the music plays.
 * The managers are shared singletons, so s_Current records which layer they draw into. clean
 * clears the road and sets up the opening scenery again.
 */
#include "GameLayer.h"

#include "Combo.h"
#include "GameLayerParts.h"
#include "PlayScreenLayout.h"
#include "PlaySounds.h"
#include "TipLayer.h"
#include "Valkan.h"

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
#include "Replay/RunRecorder.h"
#include "UiBuilder.h"
#include "Util/ConstValue.h"

#include "Data/AreaRow.h"
#include "Data/OpponentSheets.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Fade.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Move.h"
#include "engine/actions/Sequence.h"
#include "engine/audio/Audio.h"
#include "engine/base/BlockPool.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/UserDefault.h"
#include "engine/label/Label.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

#include <array>
#include <cstdio>

using namespace GameLayerParts;

namespace {

// Room made when the stage is built for the busiest stretch of any stage,
// with a margin, so that play itself takes nothing from the heap.
constexpr size_t NpcCapacity = 16;
constexpr size_t AdornmentCapacity = 96;
constexpr size_t DecorationCapacity = 24;
constexpr size_t PillarCapacity = 8;
constexpr size_t SectionCapacity = 8;
constexpr size_t ChildCapacity = 256;
constexpr size_t ActionCapacity = 1024;
// The longest count or clock the label shows.
constexpr size_t CountLabelCapacity = 16;
// Blocks of each size for the actions themselves.
constexpr size_t ActionBlockCapacity = 256;

// The hero starts below the bottom edge of the screen and walks up 485 units to the place held
// during play.
constexpr float HeroStartY = -305.0f;
constexpr float HeroPlayY = 180.0f;
constexpr float LifeLineY = 300.0f;

// The layer the managers draw into; only it hands them back on destruction.
GameLayer* s_Current = nullptr;

// The key under which the device remembers that a stage's tips were closed, such as
// stage_12_tip_showed. Changing its form would show tips again to players who have seen them.
std::string tipShowedKey(int sn)
{
    return format("stage_%d_tip_showed", sn);
}

} // namespace

// When the layer cannot be built the scene is still returned, only without a layer in it. The tag
// lets other code find the layer in its scene.
engine::Scene* GameLayer::createScene(Stage* stage)
{
    engine::Scene* scene = engine::Scene::create();
    if (GameLayer* layer = GameLayer::create(stage)) {
        scene->addChild(layer, 0, Tag);
    }
    return scene;
}

// The layer joins the autorelease pool only after init has succeeded; until then it is owned here
// and deleted on failure.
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

// The order of the steps is fixed: frames can be looked up only once the sheets are loaded, and
// scenery that goes inside the road needs the clipping node that buildPicture makes. Fails on a
// null stage before anything is registered.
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
    // Called after buildPicture because addRoadClippingChild drops a node while there is no road
    // clipper.
    DecorationManager::getInstance()->createInitDecorations();

    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* touches = engine::EventListenerTouchOneByOne::create();
    // A touch that onTouchBegan claims goes no further to listeners below this layer.
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    touches->onTouchEnded = [this](engine::Touch* touch) { onTouchEnded(touch); };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

    m_StartCoin = StatusManager::getInstance()->getCoin();
    Native::setUnityAdsAdapterDelegate(this);
    playEffect(StageStartSound);
    startMusicAfterSting();

    // The black cover also times the start: when its fade is over it is removed, and afterFadeIn
    // decides how play begins. As a child of this layer, it does not outlive the object its
    // callback uses.
    engine::LayerColor* opening = engine::LayerColor::create(engine::Color4B{0, 0, 0, 255});
    addChild(opening, PlayZ::Black);
    opening->runAction(engine::Sequence::create({
        engine::FadeOut::create(OpeningFade),
        engine::CallFunc::create([this, opening] {
            opening->removeFromParent();
            afterFadeIn();
        }),
    }));

    AnalyticsEvents::screenGame();
    Replay::RunRecorder::instance().playLayerBuilt();
    return true;
}

GameLayer::~GameLayer()
{
    // The custom listeners are not tied to a node, so they must be removed by hand or they would
    // call into a destroyed layer. At shutdown the director may already be gone, and asking for it
    // in the usual way could make a new one.
    if (engine::Director* director = engine::Director::getInstanceIfAlive()) {
        engine::EventDispatcher* dispatcher = director->getEventDispatcher();
        for (engine::EventListenerCustom* listener : m_CustomListeners) {
            dispatcher->removeEventListener(listener);
        }
    }
    Replay::RunRecorder::instance().playLayerGone();
    // A following play layer may be built before this one is destroyed. The managers then already
    // draw into the new one, and clearing them here would empty its road.
    if (s_Current == this) {
        // The pooled scenery and opponents must not draw into the layer, nor
        // keep the play's pages (about 26 MiB) through the screens after it.
        NpcManager::getInstance()->setLayer(nullptr);
        NpcManager::getInstance()->releaseNpcs();
        AdornmentManager::getInstance()->setLayer(nullptr);
        AdornmentManager::getInstance()->releaseObjects();
        DecorationManager::getInstance()->setLayer(nullptr);
        DecorationManager::getInstance()->releaseObjects();
        PillarManager::getInstance()->setLayer(nullptr);
        PillarManager::getInstance()->releaseObjects();
        SectionManager::getInstance()->setLayer(nullptr);
        SectionManager::getInstance()->releaseObjects();
        s_Current = nullptr;
    }
}

// Gathers the shared sheet, the one with words in the player's language, the area's scenery and
// the opponents' sheets. The lease is kept in m_Sheets for as long as the layer needs the frames.
void GameLayer::loadSheets()
{
    const int area = m_Stage->areaSn;
    std::vector<std::string> sheets = {
        "res/game/ingame.plist",
        "res/game/" + StatusManager::getInstance()->getLanguageCode() + "/ingame_word.plist",
    };
    // Area 3 gives res/scene/area3/scene_3.plist. Even two numbers of 11 characters make only 49,
    // so the buffer cannot cut the path short.
    char scene[64];
    std::snprintf(scene, sizeof scene, "res/scene/area%d/scene_%d.plist", area, area);
    sheets.emplace_back(scene);
    for (const std::string_view stem : AuthoredData::OpponentSheetStems) {
        sheets.push_back(AuthoredData::opponentSheetPath(stem));
    }
    m_Sheets = engine::SpriteFrameCache::getInstance()->leaseSheets(sheets);
}

void GameLayer::registerListeners()
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Ties each event name to the method that answers it; a new event needs only a new pair here.
    const std::pair<const char*, void (GameLayer::*)()> events[] = {
        {"combo_miss", &GameLayer::comboMiss}, {"combo_add", &GameLayer::comboAdd},
        {"combo_hide", &GameLayer::comboHide}, {"valkan_be_attacked", &GameLayer::valkanBeAttacked},
        {"game_over", &GameLayer::gameOver},   {"update_heart", &GameLayer::updateHeart},
    };
    for (const auto& [name, handler] : events) {
        // The handler is copied into the lambda because the table is local and gone once this
        // method returns. The listener is kept so that the destructor can remove it.
        m_CustomListeners.push_back(dispatcher->addCustomEventListener(name, [this, h = handler] { (this->*h)(); }));
    }
}

void GameLayer::placeScenery()
{
    // From here on this layer is the one that hands the managers back, even if an earlier layer
    // still exists.
    s_Current = this;
    NpcManager* npcs = NpcManager::getInstance();
    npcs->setLayer(this);
    // On the road and behind it are separate ranges, so something still rising at the horizon is
    // drawn behind the road and moves in front of it once it has come up.
    npcs->setZOrderRange(PlayZ::OnRoadFirst, PlayZ::OnRoadLast);
    npcs->setZOrderBehindRoad(PlayZ::BehindRoadFirst, PlayZ::BehindRoadLast);
    AdornmentManager* adornments = AdornmentManager::getInstance();
    adornments->setLayer(this);
    adornments->setZOrderRange(PlayZ::AdornmentFirst, PlayZ::OnRoadLast);
    adornments->setZOrderBehindRoad(PlayZ::BehindRoadFirst, PlayZ::BehindRoadLast);
    adornments->createInitAdornments(1);
    DecorationManager* decorations = DecorationManager::getInstance();
    decorations->setLayer(this);
    decorations->setZOrderRange(PlayZ::OnRoadFirst, PlayZ::DecorationLast);
    PillarManager* pillars = PillarManager::getInstance();
    pillars->setLayer(this);
    pillars->setZOrderRange(PlayZ::OnRoadFirst, PlayZ::OnRoadLast);
    pillars->setZOrderBehindRoad(PlayZ::BehindRoadFirst, PlayZ::BehindRoadLast);
    SectionManager* sections = SectionManager::getInstance();
    sections->setLayer(this);
    sections->setZOrderRange(PlayZ::OnRoadFirst, PlayZ::OnRoadLast);

    // The room is made now, under the opening fade, because growing a pool or list during play
    // could cost a frame.
    npcs->prepare(NpcCapacity);
    adornments->prepare(AdornmentCapacity);
    decorations->prepare(DecorationCapacity);
    pillars->prepare(PillarCapacity);
    sections->prepare(SectionCapacity);
    reserveChildren(ChildCapacity);
    // The action manager belongs to the director and serves the whole program, not just this
    // layer.
    engine::Director::getInstance()->getActionManager()->reserve(ActionCapacity);
    engine::BlockPool::reserve(ActionBlockCapacity);
}

void GameLayer::buildPicture()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    const int area = StageManager::getInstance()->getPlayingAreaSn();

    m_Sky = UiBuilder::frameSprite(format("area_%d_sky.png", area));
    // Puts the sky's top edge on the top of the screen: a sky 800 high on a screen of 1280 is
    // centred at 880 and reaches down to 480.
    m_Sky->setPosition(w / 2.0f, h - m_Sky->getContentSize().height / 2.0f);
    addChild(m_Sky, PlayZ::Sky);

    m_Road = UiBuilder::frameSprite(format("area_%d_road.png", area));
    m_Road->setAnchorPoint({0.5f, 0.0f});
    m_Road->setPosition(w / 2.0f, 0.0f);
    addChild(m_Road, PlayZ::Road);

    if (AuthoredData::hasUpperRoad(area)) {
        m_UpperRoad = UiBuilder::frameSprite(format("area_%d_road_up.png", area));
        m_UpperRoad->setAnchorPoint({0.5f, 0.0f});
        // The upper part stands on the road's top edge, so the road's anchor and position must be
        // set before its box is read.
        m_UpperRoad->setPosition(w / 2.0f, m_Road->getBoundingBox().getMaxY());
        addChild(m_UpperRoad, PlayZ::Road);
    }

    // Hangs from its top edge at LifeLineY. It is seen only during the opening, fading out at the
    // same pace as the black cover.
    m_LifeLine = UiBuilder::frameSprite("life_line.png");
    m_LifeLine->setAnchorPoint({0.5f, 1.0f});
    m_LifeLine->setPosition(w / 2.0f, LifeLineY);
    addChild(m_LifeLine, PlayZ::LifeLine);
    m_LifeLine->runAction(engine::FadeOut::create(OpeningFade));

    m_Valkan = Valkan::create();
    addChild(m_Valkan, PlayZ::Hero);
    walkInHero();

    m_Combo = Combo::create();
    m_Combo->setAnchorPoint({0.5f, 0.0f});
    m_Combo->setPosition(w / 2.0f, PlayLayout::ComboY);
    addChild(m_Combo, PlayZ::Combo);

    // The road picture serves as the stencil, so nodes added to this clipper show only where the
    // road is.
    m_RoadClipper = engine::ClippingNode::create(m_Road);
    m_RoadClipper->reserveChildren(ChildCapacity);
    addChild(m_RoadClipper, PlayZ::RoadClip);
}

// Buttons are built hidden and appear in ready(), so nothing can be pressed during the opening
// fade or the tips.
void GameLayer::buildHud()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;

    m_PauseButton = UiBuilder::frameButton("btn_pause.png", "btn_pause_press.png");
    m_PauseButton->setPosition(w - PlayLayout::PauseButtonInset, h - PlayLayout::PauseButtonInset);
    m_PauseButton->setVisible(false);
    m_PauseButton->addClickEventListener([this](engine::Ref* sender) { pause(sender); });
    addChild(m_PauseButton, PlayZ::Hud);

    m_HudCountGroup = engine::Node::create();
    m_HudCountGroup->setPosition(0.0f, 0.0f);
    addChild(m_HudCountGroup, PlayZ::Hud);

    m_CountIcon = UiBuilder::frameSprite("icon_monster_count.png");
    m_CountIcon->setAnchorPoint({0.0f, 0.0f});
    m_CountIcon->setPosition(PlayLayout::CountIconX, h - PlayLayout::CountIconFromTop);
    m_CountIcon->setVisible(false);
    m_HudCountGroup->addChild(m_CountIcon);

    m_CountLabel = engine::Label::createWithBMFont("res/font/font_ingame.fnt", "", engine::TextHAlignment::Left);
    // Room for the longest text is taken now, so changing the number during play does not
    // allocate.
    m_CountLabel->reserve(CountLabelCapacity);
    m_CountLabel->setAnchorPoint({0.0f, 0.0f});
    m_CountLabel->setPosition(PlayLayout::CountLabelX, h - PlayLayout::CountLabelFromTop);
    m_HudCountGroup->addChild(m_CountLabel);

    // A stage without limit shows elapsed time instead of a monster count. Icon and label are
    // reused for the clock, which starts at zero and has its own position.
    if (StageManager::getInstance()->isUnlimitStage(m_Stage)) {
        m_CountIcon->setSpriteFrame("icon_timer.png");
        m_CountIcon->setVisible(true);
        m_CountLabel->setString(formatClock(0));
        m_CountLabel->setPosition(PlayLayout::ClockLabelX, h - PlayLayout::ClockLabelFromTop);
    }

    // The two cannon buttons mirror each other and fire the same way. They become visible only
    // when ready() finds the map cannon buff active.
    m_LeftCannonButton = UiBuilder::frameButton("btn_bomb.png", "");
    m_LeftCannonButton->setAnchorPoint({0.0f, 0.0f});
    m_LeftCannonButton->setPosition(PlayLayout::CannonButtonInset, PlayLayout::CannonButtonY);
    m_LeftCannonButton->setVisible(false);
    m_LeftCannonButton->addClickEventListener([this](engine::Ref* sender) { mapCannonFire(sender); });
    addChild(m_LeftCannonButton, PlayZ::Hud);

    m_RightCannonButton = UiBuilder::frameButton("btn_bomb.png", "");
    // Anchored at its right edge, so the inset is the gap to the right side of the screen, as it
    // is to the left side for the other button.
    m_RightCannonButton->setAnchorPoint({1.0f, 0.0f});
    m_RightCannonButton->setPosition(w - PlayLayout::CannonButtonInset, PlayLayout::CannonButtonY);
    m_RightCannonButton->setVisible(false);
    m_RightCannonButton->addClickEventListener([this](engine::Ref* sender) { mapCannonFire(sender); });
    addChild(m_RightCannonButton, PlayZ::Hud);

    m_CannonBlast = engine::Sprite::createWithSpriteFrameName("cannon_blast.png");
    // The sprite is null when no loaded sheet has the frame. Play goes on without the picture, so
    // code that uses m_CannonBlast has to check it.
    if (m_CannonBlast != nullptr) {
        m_CannonBlast->setPosition(w / 2.0f, (ConstValue::MiddleTrackBegin.y + ConstValue::MiddleTrackEnd.y) / 2.0f);
        m_CannonBlast->setVisible(false);
        addChild(m_CannonBlast, PlayZ::CannonBlast);
    }

    // Inverted, this clipper draws its children everywhere except over the count icon and label,
    // which therefore stay readable under an overlay. The threshold makes only stencil pixels more
    // than half opaque count, so the cut follows the shapes rather than their rectangles.
    m_HudClipper = engine::ClippingNode::create(m_HudCountGroup);
    m_HudClipper->setInverted(true);
    m_HudClipper->setAlphaThreshold(0.5f);
    addChild(m_HudClipper, PlayZ::Overlay);

    // Stays empty until ready() has updateHeart fill it.
    m_HeartNode = engine::Node::create();
    m_HeartNode->setAnchorPoint({0.5f, 0.0f});
    m_HeartNode->setPosition(w / 2.0f, PlayLayout::HeartsY);
    addChild(m_HeartNode, PlayZ::Hearts);
}

// Takes exactly as long as the opening fade, so the hero arrives as the cover disappears.
void GameLayer::walkInHero()
{
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    m_Valkan->setPosition(w / 2.0f, HeroStartY);
    m_Valkan->runAction(engine::MoveTo::create(OpeningFade, {w / 2.0f, HeroPlayY}));
}

// Leads to ready() at once when the stage has no tips, when they were closed before, or when the
// tip layer cannot be made. Otherwise play waits until goBackFromTip calls it.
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
    addChild(m_TipLayer, PlayZ::Tips);
    // Marks when the tips appeared, so that goBackFromTip can report how long they were open.
    m_TipShowTime = nowMillis();
}

// Closes the tips and starts play. Clearing m_TipLayer makes a second tap do nothing, so ready()
// cannot run twice this way.
void GameLayer::goBackFromTip()
{
    // The overlay's back button is under the finger until the layer is gone.
    if (m_TipLayer == nullptr) {
        return;
    }
    // Reported before the start time is cleared: opened at 1000 and closed at 4500 gives 3500 ms.
    AnalyticsEvents::tipViewTime(m_Stage->sn, speed(), static_cast<double>(nowMillis() - m_TipShowTime));
    m_TipLayer->removeFromParent();
    m_TipLayer = nullptr;
    m_TipShowTime = 0;
    engine::UserDefault& store = engine::UserDefault::getInstance();
    // Saved only on closing, so a player who leaves while the tips are open sees them again next
    // time. The flush writes it out at once rather than at some later point.
    store.setBoolForKey(tipShowedKey(m_Stage->sn), true);
    store.flush();
    ready(0.0f);
}

// Starts play: the frame update, the HUD and the moving scenery all wait for this call. The
// argument is not used.
void GameLayer::ready(float /*dt*/)
{
    playBgm();
    // The menus are long gone by now: the pictures only they showed leave the driver.
    engine::TextureCache::getInstance()->removeUnusedTextures();
    m_IsPlaying = true;
    // Lower priorities run first, so this update comes after those of nodes scheduled with the
    // default priority 0.
    scheduleUpdateWithPriority(1);
    m_CountIcon->setVisible(true);
    m_PauseButton->setVisible(true);
    updateHeart();
    if (BuffManager::getInstance()->isMapCannonActive()) {
        m_LeftCannonButton->setVisible(true);
        m_RightCannonButton->setVisible(true);
    }
    // Sets going the scenery that was already placed while the screen was being built.
    AdornmentManager::getInstance()->startInitAdornments(1);
    DecorationManager::getInstance()->startInitDecorations();
}

void GameLayer::playBgm()
{
    // Begun under the opening fade: play goes on with it rather than from its start.
    engine::Audio& audio = engine::Audio::getInstance();
    // Both checks are needed: the flag alone would miss music that has stopped since, and the
    // audio check alone could take another screen's track for this stage's.
    if (m_StageMusicOn && audio.isBackgroundMusicPlaying()) {
        return;
    }
    audio.playBackgroundMusic("res/music/" + m_Stage->bgmFileName, true);
    m_StageMusicOn = true;
}

void GameLayer::startMusicAfterSting()
{
    // The fade and the tips before play would be silent for seconds.
    m_StageMusicOn = false;
    // Waits for the start sound to end. If ready() comes first it starts the music itself, and
    // this later call finds it playing and does nothing.
    scheduleOnce([this](float) { playBgm(); }, PlaySounds::StingSeconds, "opening_music");
}

// Hides the HUD controls, empties the road and places the opening scenery again. It neither stops
// the frame update nor starts the scenery moving; ready() does the latter.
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
    // Old pieces are hidden before the opening ones are made; the other way round the new ones
    // would vanish too. The decorations follow the same order.
    adornments->hideAllAdornment();
    adornments->createInitAdornments(1);
    DecorationManager* decorations = DecorationManager::getInstance();
    decorations->hideAllDecoration();
    decorations->createInitDecorations();
    PillarManager::getInstance()->hideAllPillar();
    SectionManager::getInstance()->hideAllSection();
    StatusManager::getInstance()->initAll();
}

// Adds a node that shows only where the road is. The node is dropped without notice when it is
// null or when buildPicture has not yet made the clipper.
void GameLayer::addRoadClippingChild(engine::Node* node, int z)
{
    if (m_RoadClipper == nullptr || node == nullptr) {
        return;
    }
    m_RoadClipper->addChild(node, z);
}
