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

// Every case runs with workers on their own threads and with workers that
// own none (a host without threads): the order of what runs is the same.
class WorkerThreads : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        host::Worker::useThreads(GetParam());
        host::Worker::useSteppedClock(true);
    }
    void TearDown() override
    {
        host::Worker::useThreads(true);
        host::Worker::useSteppedClock(false);
    }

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

TEST_P(WorkerThreads, OnTheSteppedClockATaskRunsInTheStepThatReachesItsDelayAndNotBefore)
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
TEST_P(WorkerThreads, TasksPostedAcrossWorkersRunInOneFixedOrderWithinTheStep)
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

TEST_P(WorkerThreads, StoppingRunsWhatIsDueOnTheSteppedClockAndDropsTheRest)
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

TEST_P(WorkerThreads, ATaskRunsOnTheWorkerItWasPostedTo)
{
    host::Worker worker("test");
    std::atomic<bool> onWorker{false};
    worker.post([&] { onWorker = worker.isWorkerThread(); });
    EXPECT_FALSE(worker.isWorkerThread());
    host::Worker::stepAll(1ms);
    EXPECT_TRUE(onWorker.load());
}

INSTANTIATE_TEST_SUITE_P(Workers, WorkerThreads, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "Threads" : "Inline";
});

} // namespace
