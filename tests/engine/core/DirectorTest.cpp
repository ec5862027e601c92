/*
 * Runs a director frame by frame through a headless driver and checks how the window maps to the
 * design area, what pausing and stopping hold back, and when scenes enter, exit and are freed.
 * Test scenes append a mark to a string owned by the test at each lifecycle call, so an expected
 * value such as "-a+b!b" fixes both the events and their order. Steps stand for time at 60 a
 * second, which makes a 0.8 s fade 48 steps long with its swap at step 24.
 */
#include "engine/director/Director.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Repeat.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/TransitionFade.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Counter : public Node {
public:
    static Counter* create()
    {
        auto* c = new Counter();
        c->init();
        // Hands the reference from `new` to the pool, so the counter lives on only if a parent has
        // retained it by the next drain.
        c->autorelease();
        return c;
    }
    void update(float dt) override { ++m_Updates; }
    int m_Updates = 0;
};

class LifeScene : public Scene {
public:
    static LifeScene* create(std::string* log, char name)
    {
        auto* s = new LifeScene();
        s->init();
        s->m_Log = log;
        s->m_NameChar = name;
        s->autorelease();
        return s;
    }
    void onEnter() override
    {
        Scene::onEnter();
        *m_Log += std::string("+") + m_NameChar;
    }
    void onEnterTransitionDidFinish() override
    {
        Scene::onEnterTransitionDidFinish();
        *m_Log += std::string("!") + m_NameChar;
    }
    void onExit() override
    {
        Scene::onExit();
        *m_Log += std::string("-") + m_NameChar;
    }

private:
    // Borrowed from the test. The string must stay alive until the scene has written its last
    // mark.
    std::string* m_Log = nullptr;
    char m_NameChar = '?';
};

// A node that says when it is freed.
class Watched : public Node {
public:
    static Watched* create(bool* freed)
    {
        auto* n = new Watched();
        n->init();
        n->m_Freed = freed;
        n->autorelease();
        return n;
    }
    ~Watched() override { *m_Freed = true; }

private:
    // Written by the destructor, so the flag has to outlive the node.
    bool* m_Freed = nullptr;
};

// A scene whose node starts an endless action while the scene is built, as
// screens do.
Scene* busyScene(bool* nodeFreed)
{
    Scene* scene = Scene::create();
    Watched* blinking = Watched::create(nodeFreed);
    scene->addChild(blinking);
    // The action starts before the scene has been entered and never ends by itself, so the node
    // can be freed only if dropping the scene also drops the action.
    blinking->runAction(RepeatForever::create(DelayTime::create(1.0f)));
    return scene;
}

} // namespace

TEST(ViewMapping, ShowAllKeepsTheWholeDesignAreaWithBars)
{
    struct Case {
        Size frame;
        float scale;
        Rect viewport;
    };
    const Case cases[] = {
        {{640.0f, 1136.0f}, 1.0f, {0.0f, 0.0f, 640.0f, 1136.0f}},
        {{1280.0f, 2272.0f}, 2.0f, {0.0f, 0.0f, 1280.0f, 2272.0f}},
        {{1136.0f, 1136.0f}, 1.0f, {248.0f, 0.0f, 640.0f, 1136.0f}}, // bars left and right
        {{320.0f, 1136.0f}, 0.5f, {0.0f, 284.0f, 320.0f, 568.0f}},   // bars above and below
    };
    // The scale is the smaller of the two frame-to-design ratios, and the space left over is split
    // evenly. A 1136 x 1136 frame gives min(1.775, 1) = 1 and side bars of (1136 - 640) / 2 = 248;
    // a 320 x 1136 frame gives min(0.5, 1) = 0.5 and bars of (1136 - 568) / 2 = 284.
    for (const Case& c : cases) {
        ViewMapping view;
        view.frameSize = c.frame;
        view.update();
        EXPECT_FLOAT_EQ(view.scale, c.scale);
        EXPECT_EQ(view.viewport, c.viewport);
    }
    ViewMapping wide;
    wide.frameSize = {1136.0f, 1136.0f};
    wide.update();
    // The window's top-left pixel of the design area is the design's top-left corner.
    EXPECT_EQ(wide.frameToDesign({248.0f, 0.0f}), Vec2(0.0f, 1136.0f));
    // Frame y grows downwards and design y upwards, so the viewport's bottom-right pixel, x = 248
    // + 640, lands on y = 0.
    EXPECT_EQ(wide.frameToDesign({888.0f, 1136.0f}), Vec2(640.0f, 0.0f));
}

TEST(Director, ClockPauseAndUpdates)
{
    HeadlessDriver driver;
    Director* d = driver.director();
    Scene* scene = Scene::create();
    Counter* counter = Counter::create();
    scene->addChild(counter);
    counter->scheduleUpdate();
    driver.runScene(scene);
    const int64_t start = d->getClockMillis();
    driver.step(60);
    // A 60th of a second is not a whole number of milliseconds, so the clock has to carry the
    // remainder: 60 steps cut to 16 ms each would reach only 960.
    EXPECT_EQ(d->getClockMillis() - start, 1000);
    const int afterRun = counter->m_Updates;

    d->pause();
    int touches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touches](Touch*) {
        ++touches;
        return true;
    };
    // The callback does no hit test, so it counts a tap anywhere although the counter has no size.
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, counter);
    driver.step(10);
    driver.tap({1.0f, 1.0f});
    EXPECT_EQ(counter->m_Updates, afterRun);
    EXPECT_EQ(touches, 1); // input goes on while paused
    d->resume();
    driver.step();
    // Exactly one more: the ten paused frames are not made up for after resuming.
    EXPECT_EQ(counter->m_Updates, afterRun + 1);
}

TEST(Director, StoppedLoopStillRunsQueuedFunctions)
{
    HeadlessDriver driver;
    Director* d = driver.director();
    Scene* scene = Scene::create();
    Counter* counter = Counter::create();
    scene->addChild(counter);
    counter->scheduleUpdate();
    driver.runScene(scene);
    d->stopAnimation();
    bool ran = false;
    d->getScheduler()->performFunctionInMainThread([&ran] { ran = true; });
    const int before = counter->m_Updates;
    // Steps of a stopped loop still empty the function queue but give nodes no update.
    driver.step(5);
    EXPECT_TRUE(ran);
    EXPECT_EQ(counter->m_Updates, before);
    d->startAnimation();
    driver.step();
    EXPECT_EQ(counter->m_Updates, before + 1);
}

TEST(Director, FadeSwapsHalfWayAndEndsOnTime)
{
    std::string log; // outlives the driver, whose scenes write to it when they end
    HeadlessDriver driver;
    Director* d = driver.director();
    driver.runScene(LifeScene::create(&log, 'a'));
    EXPECT_EQ(log, "+a!a");
    log.clear();
    LifeScene* b = LifeScene::create(&log, 'b');

    d->replaceScene(TransitionFade::create(0.8f, b));
    int tapped = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&tapped](Touch*) {
        ++tapped;
        return true;
    };
    // Bound to the incoming scene before it is entered, so the same listener covers both the
    // blocked touch and the tap after the fade.
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, b);

    driver.step(23); // 0.383 s
    EXPECT_EQ(log, "");
    EXPECT_TRUE(d->isInTransition());
    driver.touchBegin({5.0f, 5.0f}); // input is off during the fade
    driver.touchEnd({5.0f, 5.0f});
    driver.step(1); // reaches 0.4 s: swap
    EXPECT_EQ(log, "-a+b");
    driver.step(23);
    // Frame 47 is at 0.783 s, so the new scene has entered but has not yet been told that the
    // transition is over.
    EXPECT_EQ(log, "-a+b");
    driver.step(1); // 48 frames: 0.8 s
    EXPECT_EQ(log, "-a+b!b");
    EXPECT_EQ(d->getRunningScene(), b);
    EXPECT_FALSE(d->isInTransition());
    EXPECT_EQ(tapped, 0);
    driver.tap({5.0f, 5.0f});
    // Shows that the listener works, so the zero above really came from input being off.
    EXPECT_EQ(tapped, 1);
}

TEST(Director, ReplacingDuringAFadeLeavesNoSceneHalfEntered)
{
    std::string log; // outlives the driver, whose scenes write to it when they end
    HeadlessDriver driver;
    Director* d = driver.director();
    driver.runScene(LifeScene::create(&log, 'a'));
    d->replaceScene(TransitionFade::create(0.8f, LifeScene::create(&log, 'b')));
    // 30 frames are 0.5 s, between the swap at 0.4 s and the end at 0.8 s.
    driver.step(30); // swapped, not finished
    d->replaceScene(LifeScene::create(&log, 'c'));
    driver.step();
    // There is no "!b": the cut-short fade still exits b, once, but never reports its transition
    // as finished.
    EXPECT_EQ(log, "+a!a-a+b-b+c!c");
}

TEST(Director, EndExitsTheSceneAndFreesIt)
{
    // Taken before the driver exists, so whatever the driver creates must be gone again as well.
    const int64_t before = Ref::liveCount();
    {
        HeadlessDriver driver;
        std::string log;
        driver.runScene(LifeScene::create(&log, 'a'));
        // The exit mark is written during this call. That matters because the string is declared
        // after the driver and is destroyed before it.
        driver.director()->end();
        EXPECT_EQ(log, "+a!a-a");
        EXPECT_TRUE(driver.director()->isEnded());
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST(Director, AScenePassedOverBeforeItRanIsFreed)
{
    // How a scene can be replaced without ever being entered: straight away
    // (a host opening another screen at launch), as the incoming scene of a
    // fade replaced before its first frame, or before its swap.
    struct Case {
        const char* name;
        bool fade;
        int framesBeforeReplacing;
    };
    const Case cases[] = {{"direct", false, 0}, {"fade not started", true, 0}, {"fade before its swap", true, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool freed = false;
        HeadlessDriver driver;
        Director* d = driver.director();
        driver.runScene(Scene::create());
        Scene* passed = busyScene(&freed);
        d->replaceScene(c.fade ? static_cast<Scene*>(TransitionFade::create(0.8f, passed)) : passed);
        // Ten frames are 0.167 s, well before the swap at 0.4 s; with zero frames the second
        // replacement follows the first at once.
        driver.step(c.framesBeforeReplacing);
        d->replaceScene(Scene::create());
        driver.step(2);
        EXPECT_TRUE(freed);
    }
}
