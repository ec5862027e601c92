// Steps a 2,000-node scene with 500 running actions and 50 touch listeners,
// the load of a busy play screen, and reports the time per frame against
// the 16.67 ms budget and the heap allocations per frame once built.
#include "AllocationCount.h"

#include "engine/actions/Move.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Rotate.h"
#include "engine/actions/Scale.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Serves both as the time step given to mainLoop and as the budget the frame is held against.
constexpr float FrameBudgetSeconds = 1.0f / 60.0f;

class Walker : public Node {
public:
    static Walker* create()
    {
        auto* w = new Walker();
        w->init();
        w->autorelease();
        return w;
    }
    // Per-frame work of the kind opponents do: move, then reorder.
    void update(float dt) override
    {
        m_Time += dt;
        setPositionY(getPositionY() - 40.0f * dt);
        // Wraps from the bottom back to the top, so the node keeps moving however long the
        // benchmark runs.
        if (getPositionY() < 0.0f) {
            setPositionY(1136.0f);
        }
        // The lower the node, the higher its order: y 500 gives 1500. At 60 steps a second y falls
        // by 0.67 a step, so the truncated order changes on about two steps in three and the
        // siblings need sorting again and again.
        setLocalZOrder(static_cast<int>(2000.0f - getPositionY()));
    }

private:
    float m_Time = 0.0f;
};

// Builds 100 groups of 19 children, which with the groups themselves makes the 2,000 nodes; the
// scene is not counted. The child's index modulo 4 picks its load: 0 is a Walker with a scheduled
// update (500 in all), 1 to 3 get a move, a rotation or a scaling.
Scene* buildScene()
{
    Scene* scene = Scene::create();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    int actions = 0;
    int listeners = 0;
    for (int g = 0; g < 100; ++g) {
        Node* group = Node::create();
        group->setPosition(static_cast<float>(g % 10) * 64.0f, static_cast<float>(g / 10) * 100.0f);
        scene->addChild(group, g % 7);
        for (int i = 0; i < 19; ++i) {
            Node* node = (i % 4 == 0) ? static_cast<Node*>(Walker::create()) : Node::create();
            node->setContentSize({32.0f, 32.0f});
            node->setPosition(static_cast<float>(i) * 3.0f, static_cast<float>(i) * 50.0f);
            group->addChild(node, i % 5);
            if (i % 4 == 0) {
                node->scheduleUpdate();
            }
            // A group has 14 children that qualify for an action, so the cap of 500 is reached in
            // the 36th group (35 x 14 = 490) and later groups get none.
            if (actions < 500 && i % 4 == 1) {
                // The second move undoes the first, so the node swings about its place and does
                // not drift away.
                auto* move = MoveBy::create(1.0f, {10.0f, 0.0f});
                auto* back = MoveBy::create(1.0f, {-10.0f, 0.0f});
                node->runAction(RepeatForever::create(Sequence::create({move, back})));
                ++actions;
            }
            if (actions < 500 && i % 4 == 2) {
                node->runAction(RepeatForever::create(RotateBy::create(2.0f, 360.0f)));
                ++actions;
            }
            if (actions < 500 && i % 4 == 3) {
                node->runAction(RepeatForever::create(
                    Sequence::create({ScaleTo::create(0.5f, 1.2f), ScaleTo::create(0.5f, 1.0f)})));
                ++actions;
            }
            // One listener per group, on its first child, until the first 50 groups have theirs.
            if (listeners < 50 && i == 0) {
                auto* listener = EventListenerTouchOneByOne::create();
                listener->onTouchBegan = [](Touch*) { return false; };
                dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
                ++listeners;
            }
        }
    }
    return scene;
}

void BM_EngineFrame(benchmark::State& state)
{
    setLogToStderr(false);
    HeadlessDriver driver;
    driver.runScene(buildScene());
    driver.step(120); // two seconds: every pool and list reaches its working size

    // Read after the warm-up, so building the scene and filling the pools stay out of the figure.
    const uint64_t before = alloccount::total();
    uint64_t frames = 0;
    for (auto _ : state) {
        driver.director()->mainLoop(FrameBudgetSeconds);
        ++frames;
    }
    // Taken before the counters are filled in, since storing them can allocate as well.
    const uint64_t allocations = alloccount::total() - before;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    // Wall time over frames x budget, in percent.
    state.counters["budget_percent"] = benchmark::Counter(static_cast<double>(frames) * FrameBudgetSeconds / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["nodes"] = 2000;
}

} // namespace

// The library may call the function several times with growing iteration counts until a run lasts
// two seconds; each call builds and warms up its own scene.
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Said in the output's context, so a figure is never read as a drawn frame.
const bool g_SaysWhatItMeasures =
    (benchmark::AddCustomContext("measures", "the engine's frame step only: scene, actions and input are stepped, "
                                             "nothing is drawn (bench_game draws the real frame)"),
     true);

BENCHMARK_MAIN();
