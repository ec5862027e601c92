#include "engine/scheduler/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace engine;

namespace {
// Only the addresses matter: they serve as three distinct target keys, and the values are never
// read.
int g_A, g_B, g_C;
void* const A = &g_A;
void* const B = &g_B;
void* const C = &g_C;
} // namespace

TEST(Scheduler, UpdatesRunByPriorityThenSchedulingOrder)
{
    Scheduler s;
    std::string order;
    s.scheduleUpdate(
        A, 1, [&](float) { order += 'a'; }, false);
    s.scheduleUpdate(
        B, -5, [&](float) { order += 'b'; }, false);
    s.scheduleUpdate(
        C, 1, [&](float) { order += 'c'; }, false);
    s.update(0.016f);
    // Lower priorities run first, so b at -5 leads; a and c tie at 1 and keep their scheduling
    // order.
    EXPECT_EQ(order, "bac");
}

TEST(Scheduler, ChangesFromInsideACallback)
{
    Scheduler s;
    std::string order;
    // A removes B (at once) and adds C (from the next frame).
    s.scheduleUpdate(
        A, 0,
        [&](float) {
            order += 'a';
            s.unscheduleUpdate(B);
            s.scheduleUpdate(
                C, -1, [&](float) { order += 'c'; }, false);
        },
        false);
    s.scheduleUpdate(
        B, 0, [&](float) { order += 'b'; }, false);
    s.update(0.016f);
    // B is removed before its turn comes and C is not yet due, so only A runs.
    EXPECT_EQ(order, "a");
    order.clear();
    s.update(0.016f);
    // C now takes part, and its priority of -1 puts it ahead of A.
    EXPECT_EQ(order, "ca");
}

TEST(Scheduler, UpdateMayUnscheduleItself)
{
    Scheduler s;
    int calls = 0;
    s.scheduleUpdate(
        A, 0,
        [&](float) {
            ++calls;
            s.unscheduleAllForTarget(A);
        },
        false);
    s.update(0.016f);
    s.update(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(s.isUpdateScheduled(A));
}

TEST(Scheduler, TimersFireOncePerIntervalCrossed)
{
    struct Case {
        float interval;
        uint32_t repeat;
        float delay;
        float dt;
        int frames;
        int expected;
    };
    // The repeat count comes on top of the first call, so 2 means three calls, however long the
    // timer goes on. A frame longer than the interval fires several times: 0.25 s covers two
    // intervals of 0.1 s and keeps the 0.05 s left over, so two such frames give five calls. The
    // once-only rows use the delay: 8 frames are 0.133 s, 9 are 0.15 s.
    const Case cases[] = {
        {0.1f, UINT32_MAX, 0.0f, 1.0f / 60.0f, 60, 10}, // one second of 0.1 s ticks
        {0.1f, UINT32_MAX, 0.0f, 0.25f, 2, 5},          // long frames catch up
        {0.1f, 2, 0.0f, 0.05f, 40, 3},                  // first call plus two repeats
        {0.0f, 0, 0.15f, 1.0f / 60.0f, 8, 0},           // once, not yet due
        {0.0f, 0, 0.15f, 1.0f / 60.0f, 9, 1},           // due in the frame that crosses 0.15 s
        {0.0f, UINT32_MAX, 0.0f, 0.5f, 4, 4},           // zero interval: every frame
    };
    for (const Case& c : cases) {
        Scheduler s;
        int fired = 0;
        s.schedule(
            A, "t", [&](float) { ++fired; }, c.interval, c.repeat, c.delay, false);
        for (int i = 0; i < c.frames; ++i) {
            s.update(c.dt);
        }
        EXPECT_EQ(fired, c.expected) << "interval " << c.interval << " delay " << c.delay << " dt " << c.dt;
    }
}

TEST(Scheduler, OnceTimerEndsAndSameKeyReplaces)
{
    Scheduler s;
    int first = 0, second = 0;
    s.scheduleOnce(
        A, "k", [&](float) { ++first; }, 0.1f, false);
    s.scheduleOnce(
        A, "k", [&](float) { ++second; }, 0.1f, false);
    // 30 frames of 0.02 s are 0.6 s, six times the delay, so a timer that wrongly repeated would
    // show up in the count.
    for (int i = 0; i < 30; ++i) {
        s.update(0.02f);
    }
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(s.isScheduled(A, "k"));
}

TEST(Scheduler, PausedTargetsStandStill)
{
    Scheduler s;
    int updates = 0, ticks = 0;
    s.scheduleUpdate(
        A, 0, [&](float) { ++updates; }, false);
    // With a zero interval the timer is due every frame, so a single update is enough to compare
    // paused with resumed.
    s.schedule(
        A, "t", [&](float) { ++ticks; }, 0.0f, UINT32_MAX, 0.0f, false);
    s.pauseTarget(A);
    s.update(0.1f);
    EXPECT_TRUE(s.isTargetPaused(A));
    EXPECT_EQ(updates + ticks, 0);
    s.resumeTarget(A);
    s.update(0.1f);
    // One call each: the 0.1 s spent paused is not caught up.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(ticks, 1);
}

TEST(SchedulerThreads, QueuedFunctionsFromOtherThreadsRunOnTheNextUpdate)
{
    // The main thread drains while the others post: each poster sends half
    // its functions, waits until a drain has run some of them, then sends
    // the rest, so posting and draining overlap in every run.
    Scheduler s;
    constexpr int Posters = 4;
    constexpr int PerPoster = 200;
    std::atomic<int> posted{0};
    std::atomic<bool> drainedSome{false};
    std::vector<std::pair<int, int>> ran; // (poster, index), touched on this thread only
    std::vector<std::thread> threads;
    for (int t = 0; t < Posters; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < PerPoster; ++i) {
                if (i == PerPoster / 2) {
                    while (!drainedSome.load()) {
                        std::this_thread::yield();
                    }
                }
                s.performFunctionInMainThread([&ran, t, i] { ran.emplace_back(t, i); });
                ++posted;
            }
        });
    }
    while (posted.load() < Posters * PerPoster) {
        s.update(0.016f);
        if (!ran.empty()) {
            drainedSome = true;
        }
    }
    for (auto& thread : threads) {
        thread.join();
    }
    s.update(0.016f);
    ASSERT_EQ(ran.size(), static_cast<size_t>(Posters * PerPoster));
    // Nothing lost, nothing twice, and each poster's functions in its order.
    std::vector<int> next(Posters, 0);
    for (const auto& [t, i] : ran) {
        EXPECT_EQ(i, next[static_cast<size_t>(t)]) << "poster " << t;
        next[static_cast<size_t>(t)] = i + 1;
    }

    // A function queued by a queued function waits for the frame after.
    int later = 0;
    s.performFunctionInMainThread([&] { s.performFunctionInMainThread([&] { ++later; }); });
    s.update(0.016f);
    EXPECT_EQ(later, 0);
    s.update(0.016f);
    EXPECT_EQ(later, 1);
}
