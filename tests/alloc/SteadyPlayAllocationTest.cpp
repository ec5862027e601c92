#include "Play/PlayTest.h"

#include "FrameProbe.h"

#include "GameLayer.h"

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Steady play allocates nothing in the game or the engine: every frame is
// drawn while taps and swipes begin and move on both sides (touches and
// their dispatch), opponents walk, are struck and die (custom events, the
// count label) and the hero may be hurt.
//
// Counted: the malloc family and operator new on this thread outside GL
// calls (FrameProbe.h). A frame that makes new engine objects is left out:
// an opponent or a piece of scenery entering, a hit effect, and the end of
// a gesture, which starts the hero's strike or push actions. Those are made
// with their actions and are not free of allocation yet.
// KESTOMAR_TRACE_ALLOCATIONS=1 prints where each counted allocation came from.
class SteadyPlayAllocationTest : public PlayTest {
protected:
    bool drawsFrames() const override { return true; }
};

TEST_F(SteadyPlayAllocationTest, FramesWithoutNewObjectsAllocateNothing)
{
    engine::UserDefault::getInstance().setBoolForKey("stage_1_tip_showed", true);
    ASSERT_NE(play(1), nullptr);
    finishOpening();
    // Pools, batches and label buffers reach their working size.
    autoplay(8.0f, nullptr);
    ASSERT_NE(layer(), nullptr);
    ASSERT_EQ(layer()->getGameOverLayer(), nullptr) << "the stage ended before the measured frames";

    // Debug lines cost nothing in the program (nobody reads them there); the
    // test driver's own sink would allocate for each, and so would its
    // recording audio for each sound.
    engine::setLogLevel(engine::LogLevel::Warning);
    std::unique_ptr<engine::AudioBackend> recording = engine::Audio::getInstance().setBackend(nullptr);
    const bool trace = std::getenv("KESTOMAR_TRACE_ALLOCATIONS") != nullptr;
    const engine::Vec2 gestures[] = {{LeftX, GestureY}, {RightX, GestureY}};
    int measured = 0;
    int allocating = 0;
    uint64_t allocations = 0;
    for (int frame = 0; frame < 600 && layer() != nullptr && layer()->getGameOverLayer() == nullptr; ++frame) {
        const uint64_t objects = engine::Ref::madeCount();
        probe::watchThisThread(true);
        probe::traceOwnAllocations(trace);
        const uint64_t before = probe::counts().ownAllocations;
        switch (frame % 24) {
        case 0:
            driver().touchBegin(gestures[frame / 24 % 2]);
            break;
        case 1:
            driver().touchEnd(gestures[frame / 24 % 2]);
            break;
        case 12:
            driver().touchBegin({320.0f, GestureY});
            break;
        case 14:
            driver().touchMove({250.0f, GestureY});
            break;
        case 16:
            driver().touchEnd({180.0f, GestureY});
            break;
        default:
            break;
        }
        step();
        const uint64_t made = probe::counts().ownAllocations - before;
        probe::traceOwnAllocations(false);
        probe::watchThisThread(false);
        if (trace && made > 0) {
            std::fprintf(stderr, "probe: frame %d made %llu objects and the allocations above\n", frame,
                         static_cast<unsigned long long>(engine::Ref::madeCount() - objects));
        }
        if (engine::Ref::madeCount() != objects) {
            continue;
        }
        ++measured;
        allocating += made > 0 ? 1 : 0;
        allocations += made;
    }
    engine::setLogLevel(engine::LogLevel::Debug);
    engine::Audio::getInstance().setBackend(std::move(recording));
    EXPECT_GT(measured, 300) << "too few frames without new objects to tell";
    EXPECT_EQ(allocations, 0u) << allocating << " of " << measured
                               << " frames allocated; KESTOMAR_TRACE_ALLOCATIONS=1 says where";
}

} // namespace
