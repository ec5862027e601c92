// Run under ThreadSanitizer by CI (the suite's name ends in "Threads").
#include "Platform/EntryPoints.h"
#include "Platform/GPGSAndroidAdapter.h"
#include "Platform/Native.h"
#include "Platform/PlatformTest.h"
#include "Util/Bag.h"
#include "engine/io/UserDefault.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

using Kit = GameServicesKit;

class CountingDelegate : public UnityAdsAdapterDelegate {
public:
    explicit CountingDelegate(std::thread::id mainThread) : m_MainThread(mainThread) {}

    int answers = 0;
    int offMainThread = 0;

    void didUnityAdsFinish(UnityAdsAdapterResult) override
    {
        ++answers;
        if (std::this_thread::get_id() != m_MainThread) {
            ++offMainThread;
        }
    }

private:
    std::thread::id m_MainThread;
};

class PlatformThreads : public PlatformTest {};

// The kit's and the host's answers come from threads of their own while the
// main loop runs and keeps making requests; all their work must land on the
// main thread, and none may reach a delegate or an adapter that is gone.
TEST_F(PlatformThreads, AnswersFromWorkerThreadsRunOnTheMainLoopOnly)
{
    constexpr int Rounds = 200;
    initServices();
    CountingDelegate board(std::this_thread::get_id());
    Native::setUnityAdsAdapterDelegate(&board);
    auto leaving = std::make_unique<CountingDelegate>(std::this_thread::get_id());

    // Signed in once so that requests reach the kit and ask for fetches.
    answerSignIn(Kit::StatusValid);
    Native::googleUnlockAchievement("ach_threads");
    Native::googleShowAllAchievements();
    ASSERT_EQ(m_Kit.fetches.size(), 1u);
    ASSERT_EQ(m_Kit.screens.size(), 1u);
    // Copies, taken before the threads start: the kit's lists grow on the main thread.
    const Kit::FetchCallback fetched = m_Kit.fetches[0].second;
    const Kit::ScreenClosedCallback closed = m_Kit.screens[0];
    const Kit::AuthStartedCallback started = m_Kit.started;
    const Kit::AuthFinishedCallback finished = m_Kit.finished;
    const int64_t boardAddress = static_cast<int64_t>(reinterpret_cast<intptr_t>(&board));
    const int64_t leavingAddress = static_cast<int64_t>(reinterpret_cast<intptr_t>(leaving.get()));

    std::atomic<int> running{4};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < Rounds; ++i) {
            started(Kit::AuthOperationSignIn);
            finished(Kit::AuthOperationSignIn, i % 3 == 0 ? Kit::StatusErrorTimeout : Kit::StatusValid);
        }
        --running;
    });
    threads.emplace_back([&] {
        for (int i = 0; i < Rounds; ++i) {
            fetched({Kit::StatusValid, Kit::AchievementStateUnlocked});
            closed(Kit::StatusValid);
        }
        --running;
    });
    threads.emplace_back([&] {
        for (int i = 0; i < Rounds; ++i) {
            nativeDidUnityAdsFinish(i % 2 == 0 ? boardAddress : leavingAddress, UnityAdsAdapterResultCompleted);
        }
        --running;
    });
    threads.emplace_back([&] {
        for (int i = 0; i < Rounds; ++i) {
            nativeSetCurrentScreen("game", "GameLayer");
        }
        --running;
    });

    // Meanwhile the game goes on: frames, parked requests, a delegate coming
    // and going, another ad registration.
    int frames = 0;
    bool leavingRegistered = false;
    int leavingSince = 0;
    while (running.load() > 0 || frames < 3) {
        driver().step();
        ++frames;
        Native::googleSubmitScore(GoogleLeaderBoardTypeStar, static_cast<uint64_t>(frames));
        Native::googleUnlockAchievement("ach_" + std::to_string(frames % 5));
        // The board hands over only once it has had an answer, so a busy
        // machine that runs the workers late cannot starve it.
        if (leaving && !leavingRegistered && frames >= 5 && board.answers > 0) {
            Native::setUnityAdsAdapterDelegate(leaving.get());
            leavingRegistered = true;
            leavingSince = frames;
        }
        if (leaving && leavingRegistered && frames >= leavingSince + 5) {
            leaving.reset();
            Native::setUnityAdsAdapterDelegate(&board);
        }
        std::this_thread::yield();
    }
    for (std::thread& t : threads) {
        t.join();
    }
    driver().step();

    EXPECT_GT(board.answers, 0);
    EXPECT_EQ(board.offMainThread, 0);
    EXPECT_TRUE(engine::UserDefault::getInstance().getBoolForKey("ach_threads", false));
    EXPECT_EQ(m_Analytics.screens().size(), static_cast<size_t>(Rounds));
    EXPECT_EQ(driver().countLogged("OnAuthActionFinished"), static_cast<size_t>(Rounds) + 1) << "and the first";
    EXPECT_EQ(driver().countLogged("ShowAllAchievements status:1"), static_cast<size_t>(Rounds));

    // The adapter goes while answers are still coming: they are dropped.
    std::thread late([&] {
        for (int i = 0; i < Rounds; ++i) {
            finished(Kit::AuthOperationSignIn, Kit::StatusValid);
            fetched({Kit::StatusValid, Kit::AchievementStateUnlocked});
        }
    });
    GPGSAndroidAdapter::DestroyInstance();
    driver().step(3);
    late.join();
    driver().step();
}

} // namespace
