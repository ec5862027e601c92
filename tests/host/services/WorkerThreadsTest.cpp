// Run under ThreadSanitizer by CI (the suite's name ends in "Threads").
#include "Worker.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class WorkerThreads : public ::testing::Test {
protected:
    void SetUp() override { host::Worker::useSteppedClock(true); }
    void TearDown() override { host::Worker::useSteppedClock(false); }

    void record(const std::string& what)
    {
        std::lock_guard lock(m_Mutex);
        m_Log.push_back(what);
    }
    std::vector<std::string> log()
    {
        std::lock_guard lock(m_Mutex);
        return m_Log;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Log;
};

TEST_F(WorkerThreads, OnTheSteppedClockATaskRunsInTheStepThatReachesItsDelayAndNotBefore)
{
    host::Worker worker("test");
    worker.post([this] { record("now"); });
    worker.post([this] { record("later"); }, 50ms);
    // However long the main thread is busy, nothing runs between steps.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(log().empty());

    host::Worker::stepAll(40ms);
    EXPECT_THAT(log(), ElementsAre("now"));
    host::Worker::stepAll(10ms);
    EXPECT_THAT(log(), ElementsAre("now", "later"));
}

// Answers handed from one worker to another come in one order every run,
// within the same step, however the threads are scheduled.
TEST_F(WorkerThreads, TasksPostedAcrossWorkersRunInOneFixedOrderWithinTheStep)
{
    for (int run = 0; run < 20; ++run) {
        std::mutex mutex;
        std::vector<std::string> order;
        auto note = [&mutex, &order](const char* what) {
            std::lock_guard lock(mutex);
            order.emplace_back(what);
        };
        host::Worker first("first");
        host::Worker second("second");
        first.post([&] {
            note("first 1");
            second.post([&] { note("second 2"); });
        });
        second.post([&] {
            note("second 1");
            first.post([&] { note("first 2"); });
        });
        host::Worker::stepAll(16ms);
        std::lock_guard lock(mutex);
        ASSERT_THAT(order, ElementsAre("first 1", "second 1", "second 2", "first 2")) << "run " << run;
    }
}

TEST_F(WorkerThreads, StoppingRunsWhatIsDueOnTheSteppedClockAndDropsTheRest)
{
    std::atomic<int> ran{0};
    {
        host::Worker worker("test");
        host::Worker::stepAll(100ms);
        worker.post([&ran] { ran += 1; });
        worker.post([&ran] { ran += 10; }, 1s);
    }
    EXPECT_EQ(ran.load(), 1);
}

} // namespace
