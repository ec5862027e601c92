#include "Overlay/OverlayTest.h"

#include "Manager/StatusManager.h"
#include "Platform/Native.h"

#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

PlayStandIn* PlayStandIn::create()
{
    auto* layer = new PlayStandIn();
    if (!layer->init()) {
        // Until autorelease the object belongs to this function, so a failed init has to delete it
        // here.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool PlayStandIn::init()
{
    if (!Layer::init()) {
        return false;
    }
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch. One swallowed by an overlay in front does not get this far,
    // so the count tells whether an overlay let a touch through.
    listener->onTouchBegan = [this](engine::Touch*) {
        ++touchesHeard;
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void PlayStandIn::resumeGame()
{
    calls.emplace_back("resumeGame");
    if (pauseOverlay != nullptr) {
        pauseOverlay->removeFromParent();
        // Cleared so that a second resume only records its call instead of using a removed node.
        pauseOverlay = nullptr;
    }
}

void OverlayTest::SetUp()
{
    GameHarness::SetUp();
    useLanguage(overlayLanguage());
    // Textures, and with them every sprite frame, need a GL context.
    enableRendering();
    // With no renderer set, steps advance the scene without drawing it.
    engine::Director::getInstance()->setRenderer(nullptr, nullptr);
    Native::setHostActivity(&m_Host);
    Native::setGameServices(&m_Services);
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("res/game/ingame.plist"));
    // The path holds the language code, so the language has to be chosen before this point.
    ASSERT_TRUE(frames->addSpriteFramesWithFile("res/game/" + StatusManager::getInstance()->getLanguageCode() +
                                                "/ingame_word.plist"));
}

void OverlayTest::TearDown()
{
    // Textures are names in this test's GL context: they go before it does.
    engine::Director::getInstance()->end();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    // Objects still waiting in the pool may hold textures, so they are released while the context
    // exists.
    engine::AutoreleasePool::getInstance().drain();
    GameHarness::TearDown();
    Native::setGameServices(nullptr);
    Native::setHostActivity(nullptr);
}

bool OverlayTest::shootScreen(const std::string& name)
{
    engine::Director* director = engine::Director::getInstance();
    director->setRenderer(renderer(), &engine::Renderer::drawSceneFrame);
    const bool saved = saveScreen(name);
    director->setRenderer(nullptr, nullptr);
    return saved;
}

PlayStandIn* OverlayTest::runPlayScene()
{
    engine::Scene* scene = engine::Scene::create();
    m_Play = PlayStandIn::create();
    scene->addChild(m_Play);
    driver().runScene(scene);
    return m_Play;
}

void OverlayTest::addOverlay(engine::Node* overlay)
{
    // A failed assertion returns from this helper only; the calling test runs on.
    ASSERT_NE(overlay, nullptr);
    m_Play->addChild(overlay, 6000);
    step();
}

bool OverlayTest::showsFrame(const engine::Sprite* sprite, const std::string& frameName)
{
    return sprite != nullptr &&
           sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

std::vector<engine::Sprite*> OverlayTest::spritesShowing(const engine::Node* parent, const std::string& frameName)
{
    std::vector<engine::Sprite*> found;
    // Looks at direct children only, not deeper in the tree.
    for (engine::Node* child : parent->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite != nullptr && sprite->isVisible() && showsFrame(sprite, frameName)) {
            found.push_back(sprite);
        }
    }
    return found;
}

engine::Vec2 OverlayTest::screenPosition(const engine::Node* node)
{
    // A position is given in the parent's space, so the node must have a parent.
    return node->getParent()->convertToWorldSpace(node->getPosition());
}
