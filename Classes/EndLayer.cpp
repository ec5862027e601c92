/*
 * Scrolls a stack of pictures upward and then leaves for the stage list. init lays the pictures
 * out downward inside one container, so update has only the container to move; input just changes
 * the speed flag or calls exit. The layer goes from scrolling to finished to exited and does not
 * go back. m_TotalTime runs from the start, but is compared with ExitTime only once the scroll has
 * finished.
 */
#include "EndLayer.h"

#include "StageListLayer.h"

#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Platform/AnalyticsEvents.h"
#include "Platform/Native.h"

#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/render/TransitionFade.h"
#include "engine/scene/Scene.h"

#include <string>

engine::Scene* EndLayer::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (EndLayer* layer = EndLayer::create()) {
        scene->addChild(layer);
    }
    return scene;
}

EndLayer* EndLayer::create()
{
    auto* layer = new EndLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

float EndLayer::gapBefore(int k)
{
    if (k <= 1) {
        return 0.0f;
    }
    if (k == 2) {
        return 510.0f;
    }
    return k == PictureCount ? 476.0f : 204.0f;
}

bool EndLayer::init()
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    if (!initWithColor({0, 0, 0, 255}, size.width, size.height)) {
        return false;
    }
    engine::Audio::getInstance().playBackgroundMusic("res/music/bgm_ending.mp3", false);

    m_Container = engine::Node::create();
    m_Container->setPosition(0.0f, 0.0f);
    addChild(m_Container);

    // From the top down, starting below the bottom edge of the screen.
    for (int k = 1; k <= PictureCount; ++k) {
        engine::Sprite* picture = engine::Sprite::create("res/ending/ending_" + std::to_string(k) + ".png");
        const float height = picture != nullptr ? picture->getContentSize().height : 0.0f;
        // m_NextY walks down the stack: half the height and the gap lead to the centre, the other
        // half to the bottom edge. With pictures 200 high, the first is centred at -100 and ends
        // at -200, and the second, after its gap of 510, is centred at -810. A picture that fails
        // to load counts as height 0 but keeps its gap.
        m_NextY -= height / 2.0f + gapBefore(k);
        if (picture != nullptr) {
            picture->setPosition(size.width / 2.0f, m_NextY);
            m_Container->addChild(picture);
        }
        m_NextY -= height / 2.0f;
    }

    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* touch = engine::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
    touch->onTouchEnded = [this](engine::Touch* t) { onTouchEnded(t); };
    // A finger taken away by the system (a scene change, the app leaving)
    // must not leave the scroll fast for good.
    touch->onTouchCancelled = [this](engine::Touch*) { m_IsFast = false; };
    dispatcher->addEventListenerWithSceneGraphPriority(touch, this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

    AnalyticsEvents::screenEnd();
    scheduleUpdate();
    return true;
}

void EndLayer::update(float dt)
{
    if (m_IsExited) {
        return;
    }
    m_TotalTime += dt;
    if (m_IsFinished) {
        if (m_TotalTime >= ExitTime) {
            exit();
        }
        return;
    }
    // At 140 a second the 5040 take 36 s, which leaves 7 s of rest before ExitTime. With a finger
    // held throughout they take 12 s, and the rest lasts 31 s.
    float y = m_Container->getPositionY() + dt * (m_IsFast ? ScrollSpeed * FastFactor : ScrollSpeed);
    if (y > ScrollEnd) {
        y = ScrollEnd;
        m_IsFinished = true;
    }
    m_Container->setPositionY(y);
}

bool EndLayer::onTouchBegan(engine::Touch* touch)
{
    // Not set after the finish, so onTouchEnded can tell a fresh tap from a finger held since the
    // scroll.
    if (!m_IsFinished) {
        m_IsFast = true;
    }
    // Claiming the touch is what brings its end or cancel event to this layer.
    return true;
}

void EndLayer::onTouchEnded(engine::Touch* touch)
{
    if (m_IsExited) {
        return;
    }
    // A finger that sped the scroll to its end only lifts; the next tap leaves.
    if (m_IsFinished && !m_IsFast) {
        exit();
    }
    m_IsFast = false;
}

void EndLayer::onKeyReleased(engine::KeyCode key)
{
    if (key == engine::KeyCode::Back && m_IsFinished) {
        exit();
    }
}

void EndLayer::exit()
{
    if (m_IsExited) {
        return;
    }
    // The timer, a tap and the Back key can each ask to leave while the fade runs, so the flag
    // goes up before the scene change starts.
    m_IsExited = true;
    StatusManager* status = StatusManager::getInstance();
    // Worked out now and captured by value, because the lambda runs later, when this layer may be
    // gone.
    const bool firstTime = !status->isBackToCredit();
    if (firstTime) {
        status->setEndPlayed(true);
        Native::googleUnlockAchievement(Native::getAchievementId(Native::AchievementFamily::EndingSeen));
    }
    // Built after half the fade, once the ending's pictures are gone.
    Stage* first = StageManager::getInstance()->getFirstStage();
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(
        0.8f, [first, firstTime] { return StageListLayer::createScene(false, false, first, true, false, firstTime); }));
}
