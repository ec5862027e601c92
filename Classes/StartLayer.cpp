/*
 * Builds the title screen and runs its one-way exit to the stage list. createScene wraps create,
 * which runs init; init leases the language's sprite sheet, builds the nodes and wires touches,
 * keys and the button to the methods below. Those methods share m_Leaving, a latch set by the
 * first finished touch: from then on further touches and the switch do nothing while the scene
 * fades out. The check mark's visibility is the on-screen state of the switch, and each toggle
 * passes it on to StatusManager.
 */
#include "StartLayer.h"

#include "Manager/StatusManager.h"
#include "Platform/AnalyticsEvents.h"
#include "Platform/Native.h"
#include "StageListLayer.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Fade.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TransitionFade.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

namespace {

// The language code names the folder, so "en" would give res/start/en/main.plist.
std::string sheetPath()
{
    return "res/start/" + StatusManager::getInstance()->getLanguageCode() + "/main.plist";
}

// Falls back to an empty sprite, so init can position and add the result without a null test.
engine::Sprite* frameSprite(const std::string& name)
{
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

} // namespace

engine::Scene* StartLayer::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    // A layer that fails to initialise leaves the scene empty; the caller still gets a scene.
    if (StartLayer* layer = StartLayer::create()) {
        scene->addChild(layer);
    }
    return scene;
}

StartLayer* StartLayer::create()
{
    auto* layer = new StartLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool StartLayer::init()
{
    if (!Layer::init()) {
        return false;
    }
    StatusManager* status = StatusManager::getInstance();
    // Has to come before the sprites and the button below, which look their pictures up by frame
    // name in the cache.
    m_Sheet = engine::SpriteFrameCache::getInstance()->leaseSheet(sheetPath());

    engine::Audio::getInstance().playBackgroundMusic("res/music/bgm_main.mp3", true);

    const float w = engine::Director::getInstance()->getVisibleSize().width;

    m_Splash = engine::Sprite::create("res/start/splash.png");
    if (m_Splash == nullptr) {
        m_Splash = engine::Sprite::create();
    }
    // Anchored at its bottom centre, the picture stands on the lower screen edge whatever its
    // height.
    m_Splash->setAnchorPoint({0.5f, 0.0f});
    m_Splash->setPosition(w / 2.0f, 0.0f);
    addChild(m_Splash);

    m_StartSign = frameSprite("start.png");
    m_StartSign->setPosition(w / 2.0f, 742.0f);
    addChild(m_StartSign);
    // One round lasts 3.5 s: 1.5 s still, 1 s out, 1 s in. It ends fully visible, so the next
    // round starts without a jump.
    m_StartSign->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::DelayTime::create(1.5f),
        engine::FadeOut::create(1.0f),
        engine::FadeIn::create(1.0f),
    })));

    m_GPGSButton =
        engine::ui::Button::create("btn_gpgs.png", "btn_gpgs_press.png", "", engine::ui::TextureResType::Plist);
    m_GPGSButton->setPosition(w / 2.0f, 127.0f);
    m_GPGSButton->addClickEventListener([this](engine::Ref* sender) { switchGPGS(sender); });
    addChild(m_GPGSButton);

    m_CheckMark = frameSprite("check_gpgs.png");
    // Measured from the button's corner, not the screen's, because the mark becomes the button's
    // child.
    m_CheckMark->setPosition(35.0f, 44.0f);
    // The manager is asked for "off" here but told "on" in switchGPGS, hence the negation.
    m_CheckMark->setVisible(!status->isGPGSOff());
    m_GPGSButton->addChild(m_CheckMark);

    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    touches->onTouchEnded = [this](engine::Touch* touch) { onTouchEnded(touch); };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);

    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

    status->unlockSpeedMode();
    AnalyticsEvents::screenStart();
    return true;
}

// Returning true claims the touch, and a touch has to be claimed for its end to reach
// onTouchEnded.
bool StartLayer::onTouchBegan(engine::Touch* /*touch*/)
{
    return !m_Leaving;
}

void StartLayer::onTouchEnded(engine::Touch* /*touch*/)
{
    // A second finger claimed before the first one lifted must not leave twice.
    if (m_Leaving) {
        return;
    }
    m_Leaving = true;
    Native::googleSignIn();
    StatusManager::getInstance()->save();
    engine::Scene* next = StageListLayer::createScene(false, false, nullptr, false, false, false);
    // This layer lives on during the 0.8 s fade and can still be tapped, which is why the latch is
    // set before the change of scene.
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.8f, next));
}

void StartLayer::switchGPGS(engine::Ref* /*sender*/)
{
    if (m_Leaving) {
        return;
    }
    // The mark itself is the state to flip: visible gives false, hidden gives true. Mark and
    // manager then get the same value.
    const bool on = !m_CheckMark->isVisible();
    m_CheckMark->setVisible(on);
    StatusManager::getInstance()->setGPGS(on);
}

void StartLayer::onKeyReleased(engine::KeyCode key)
{
    if (key != engine::KeyCode::Back) {
        return;
    }
    engine::Director::getInstance()->end();
}
