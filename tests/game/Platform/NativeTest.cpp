/*
 * Drives the Native functions and the entry points the host calls, with the doubles of
 * PlatformTest on the far side. Outgoing requests are checked by comparing the strings the doubles
 * recorded. Incoming answers are made by calling an entry point or a callback the kit stored,
 * often from a short-lived thread, and the ad and achievement answers take effect only at the next
 * driver().step(). Tests that need game services call initServices() first, and those that need
 * requests to get through also answer the sign-in.
 */
#include "Platform/Native.h"

#include "Manager/StatusManager.h"
#include "Platform/Analytics.h"
#include "Platform/EntryPoints.h"
#include "Platform/GPGSAndroidAdapter.h"
#include "Platform/PlatformTest.h"
#include "Util/Bag.h"
#include "engine/io/UserDefault.h"

#include <memory>
#include <thread>

namespace {

using Kit = GameServicesKit;
using Calls = std::vector<std::string>;

// Remembers what it was told and on which thread.
class AdWatcher : public UnityAdsAdapterDelegate {
public:
    std::vector<int32_t> results;
    std::vector<std::thread::id> threads;

    void didUnityAdsFinish(UnityAdsAdapterResult result) override
    {
        // Both lists grow together, so threads[i] tells where results[i] was delivered.
        results.push_back(result);
        threads.push_back(std::this_thread::get_id());
    }
};

int64_t addressOf(const UnityAdsAdapterDelegate* delegate)
{
    // The parameter is the base class pointer, so an AdWatcher is converted before its address
    // becomes a number. The registrations the host records are compared with exactly this value.
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(delegate));
}

// The host answers on a thread of its own.
void answerFromHostThread(int64_t address, int32_t result)
{
    // Joining at once means the entry point has returned before the test goes on. Whatever has not
    // happened by then was left for step().
    std::thread([address, result] { nativeDidUnityAdsFinish(address, result); }).join();
}

class NativeTest : public PlatformTest {
protected:
    // Hands over the recorded calls and leaves an empty list, so each expectation covers only what
    // was called since the previous take.
    Calls takeCalls() { return std::exchange(m_Kit.calls, {}); }
    void signedIn()
    {
        // The order matters: answerSignIn() calls the callbacks that the kit stores when its
        // services object is created. The final clear drops what starting up recorded, so a test
        // sees only its own requests.
        initServices();
        answerSignIn(Kit::StatusValid);
        m_Kit.calls.clear();
    }
    engine::UserDefault& store() { return engine::UserDefault::getInstance(); }
};

TEST_F(NativeTest, PlacementIdsByType)
{
    EXPECT_EQ(Native::getPlacementIdByType(UnityAdsAdapterTypeRewardedVideo), "rewardedVideo");
    EXPECT_EQ(Native::getPlacementIdByType(UnityAdsAdapterTypeVideo), "video");
    // A type outside the two named ones falls back to the plain video placement.
    EXPECT_EQ(Native::getPlacementIdByType(7), "video");
}

TEST_F(NativeTest, AdvertisementAndNetworkQuestionsGoToTheHost)
{
    m_Host.adReady = false;
    m_Host.networkUp = true;
    EXPECT_FALSE(Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo));
    EXPECT_TRUE(Native::isNetworkAvailable());
    Native::showUnityAds(UnityAdsAdapterTypeRewardedVideo);
    EXPECT_EQ(m_Host.calls, (Calls{"isUnityAdsReady 1", "isNetworkAvailable", "showUnityAds 1"}));

    // networkUp is still true from above, so the false from isNetworkAvailable() below comes from
    // the missing host and not from the double's setting.
    Native::setHostActivity(nullptr);
    EXPECT_FALSE(Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo));
    EXPECT_FALSE(Native::isNetworkAvailable());
    Native::showUnityAds(UnityAdsAdapterTypeRewardedVideo);
    EXPECT_TRUE(driver().logged("Native::showUnityAds no host"));
}

TEST_F(NativeTest, TheHostsAnswerReachesTheLastRegisteredDelegateOnTheMainThread)
{
    AdWatcher playScene;
    AdWatcher buffBoard;
    Native::setUnityAdsAdapterDelegate(&playScene);
    Native::setUnityAdsAdapterDelegate(&buffBoard);
    // Each registration passes the delegate's address to the host, the replaced one first.
    EXPECT_EQ(m_Host.registrations, (std::vector<int64_t>{addressOf(&playScene), addressOf(&buffBoard)}));

    answerFromHostThread(addressOf(&buffBoard), UnityAdsAdapterResultCompleted);
    // The log line is written during the host's call, while the delegate waits for the frame
    // below.
    EXPECT_TRUE(driver().logged("nativeDidUnityAdsFinish"));
    EXPECT_TRUE(buffBoard.results.empty()) << "not on the host's thread";
    driver().step();
    EXPECT_EQ(buffBoard.results, std::vector<int32_t>{1});
    EXPECT_EQ(buffBoard.threads, std::vector<std::thread::id>{std::this_thread::get_id()});

    // The host keeps only the last address; an older one is not trusted.
    answerFromHostThread(addressOf(&playScene), UnityAdsAdapterResultCompleted);
    driver().step();
    EXPECT_TRUE(playScene.results.empty());
    EXPECT_TRUE(driver().logged("nativeDidUnityAdsFinish: no delegate at"));

    // Until the play scene registers again; results pass unchanged.
    Native::setUnityAdsAdapterDelegate(&playScene);
    // Three answers are queued before a single step(), which delivers them all in the order they
    // came. The 7 shows that the value is not checked against the known results.
    for (int32_t result : {0, 2, 7}) {
        answerFromHostThread(addressOf(&playScene), result);
    }
    driver().step();
    EXPECT_EQ(playScene.results, (std::vector<int32_t>{0, 2, 7}));
    EXPECT_EQ(buffBoard.results.size(), 1u);
}

TEST_F(NativeTest, ADestroyedDelegateWithdrawsAndItsLateAnswerIsDropped)
{
    auto board = std::make_unique<AdWatcher>();
    AdWatcher other;
    Native::setUnityAdsAdapterDelegate(board.get());
    // Kept as a number because board is gone by the time the answer is handled; it serves only for
    // comparison from then on.
    const int64_t address = addressOf(board.get());

    // The answer is queued while the delegate is still registered and alive. The check for a
    // registered delegate therefore has to be made when the queued work runs, since a check during
    // the host's call would let this one through.
    answerFromHostThread(address, UnityAdsAdapterResultCompleted);
    board.reset(); // the scene went before the answer's frame came
    // AdWatcher has no destructor of its own, so it is the base class that withdraws the
    // registration, by sending address 0.
    EXPECT_EQ(m_Host.registrations.back(), 0) << "the host forgets the address";
    driver().step();
    EXPECT_TRUE(driver().logged("nativeDidUnityAdsFinish: no delegate at"));

    // A delegate that is not the registered one leaves the registration alone.
    Native::setUnityAdsAdapterDelegate(&other);
    // A withdrawal would append another entry to the list, so an unchanged size after passing is
    // destroyed proves that nothing was sent to the host.
    const size_t registrations = m_Host.registrations.size();
    {
        AdWatcher passing;
    }
    EXPECT_EQ(m_Host.registrations.size(), registrations);
    answerFromHostThread(addressOf(&other), UnityAdsAdapterResultCompleted);
    driver().step();
    EXPECT_EQ(other.results, std::vector<int32_t>{1});
}

TEST_F(NativeTest, ARegistrationTheHostCannotTakeIsLogged)
{
    // The double now returns false from setUnityAdsDelegate() and records no address.
    m_Host.hasDelegateMethod = false;
    AdWatcher board;
    Native::setUnityAdsAdapterDelegate(&board);
    EXPECT_TRUE(driver().logged("Native::setUnityAdsAdapterDelegate call setUnityAdsDelegate() failed."));
    // The address is the right one and the delegate is alive, yet nothing arrives: a registration
    // the host refused does not count on the game's side either.
    answerFromHostThread(addressOf(&board), UnityAdsAdapterResultCompleted);
    driver().step();
    EXPECT_TRUE(board.results.empty());
}

TEST_F(NativeTest, TheOffSwitchStopsEverythingButTheTwoScreens)
{
    initServices();
    m_Kit.calls.clear();
    StatusManager::getInstance()->setGPGS(false);

    Native::googleSignIn();
    Native::googleSubmitScore(GoogleLeaderBoardTypeStar, 12);
    Native::googleUnlockAchievement("a");
    Native::googleIncrementAchievement("a", 1);
    Native::googleRevealAchievement("a");
    // Not even a sign-in is started, although nobody is signed in.
    EXPECT_EQ(takeCalls(), Calls{});
    // A request made while signed out normally leaves a flag in the Bag to be resumed later. With
    // the switch off no flag may stay behind, or the request would come back after a later
    // sign-in.
    for (const char* flag : {"SubmitHighScore", "UnlockAchievement", "IncrementAchievement", "RevealAchievement"}) {
        EXPECT_FALSE(Bag::getInstance()->checkBool(flag)) << flag << " parked";
    }

    // Their callers switch the services on first; they are never blocked.
    Native::googleShowAllLeaderBoard();
    Native::googleShowAllAchievements();
    // No sign-in has been answered in this test, so each screen request turns into a sign-in and
    // leaves its flag in the Bag.
    EXPECT_EQ(takeCalls(), (Calls{"signIn", "signIn"}));
    EXPECT_TRUE(Bag::getInstance()->checkBool("ShowAllLeaderboard"));
    EXPECT_TRUE(Bag::getInstance()->checkBool("ShowAllAchievements"));
}

TEST_F(NativeTest, ScoresGoToTheConfiguredLeaderboardOfTheirType)
{
    // The columns are kind, role, index and id. The file has to exist before loadServicesConfig()
    // reads it.
    writeAsset("res/config/services.csv", "leaderboard,total_stars,0,LB_STARS\nleaderboard,unlimit_record,1,LB_TIME\n");
    ASSERT_TRUE(Native::loadServicesConfig());
    signedIn();

    Native::googleSubmitScore(GoogleLeaderBoardTypeUnlimitRecord, 61'250);
    Native::googleSubmitScore(GoogleLeaderBoardTypeStar, 37);
    // An unknown type falls back to the stars leaderboard, hence "submitScore LB_STARS 1" below.
    Native::googleSubmitScore(static_cast<GoogleLeaderBoardType>(5), 1);
    Native::googleShowLeaderBoard(GoogleLeaderBoardTypeUnlimitRecord);
    EXPECT_EQ(takeCalls(), (Calls{"submitScore LB_TIME 61250", "submitScore LB_STARS 37", "submitScore LB_STARS 1",
                                  "showLeaderboard LB_TIME"}));
}

TEST_F(NativeTest, TheUnlockMemoryIsWrittenOnlyForAValidUnlockedAnswer)
{
    struct Case {
        const char* id;
        int32_t status;
        int32_t state;
        bool remembered;
    };
    // Only the first row has both a valid status and the unlocked state; the others each miss one
    // of them. Every row uses its own id, so an achievement remembered in one round cannot silence
    // the request of the next.
    const Case cases[] = {
        {"valid_unlocked", Kit::StatusValid, Kit::AchievementStateUnlocked, true},
        {"valid_revealed", Kit::StatusValid, Kit::AchievementStateRevealed, false},
        {"valid_hidden", Kit::StatusValid, Kit::AchievementStateHidden, false},
        {"stale_unlocked", 2, Kit::AchievementStateUnlocked, false},
        {"timeout_unlocked", Kit::StatusErrorTimeout, Kit::AchievementStateUnlocked, false},
    };
    signedIn();
    for (const Case& c : cases) {
        Native::googleUnlockAchievement(c.id);
        // An unlock is followed by a fetch of the same id; it is the answer to the fetch, not the
        // sending, that decides whether the id is remembered.
        EXPECT_EQ(takeCalls(), (Calls{std::string("unlock ") + c.id, std::string("fetch ") + c.id})) << c.id;
        ASSERT_FALSE(m_Kit.fetches.empty());
        // A row that is not remembered sends its unlock twice and leaves the second fetch
        // unanswered, so the current one has to be taken from the back. It is copied because the
        // list grows with later fetches.
        const Kit::FetchCallback answer = m_Kit.fetches.back().second;
        std::thread([&] { answer({c.status, c.state}); }).join();
        EXPECT_FALSE(store().getBoolForKey(c.id, false)) << c.id << ": not before the main thread runs it";
        driver().step();
        EXPECT_EQ(store().getBoolForKey(c.id, false), c.remembered) << c.id;
        // Writing and flushing belong to the same frame, so one step() is enough for the memory to
        // be stored.
        EXPECT_FALSE(store().hasPendingChanges()) << c.id << ": flushed";

        // A remembered achievement is not sent again; the others are.
        Native::googleUnlockAchievement(c.id);
        // Two calls are the unlock and its fetch, as above; none means the stored flag stopped the
        // request before it reached the kit.
        EXPECT_EQ(takeCalls().size(), c.remembered ? 0u : 2u) << c.id;
    }
}

TEST_F(NativeTest, AnUnlockWhileSignedOutWaitsAndFetchesNothing)
{
    initServices();
    m_Kit.calls.clear();
    Native::googleUnlockAchievement("first");
    // The sign-in takes the place of both the unlock and the fetch, and the id is parked under
    // "achievementId" meanwhile.
    EXPECT_EQ(takeCalls(), Calls{"signIn"});
    EXPECT_EQ(Bag::getInstance()->checkStr("achievementId"), "first");

    // An empty id is turned away before the sign-in check, so it starts no second sign-in.
    Native::googleUnlockAchievement("");
    EXPECT_TRUE(driver().logged("Native::googleUnlockAchievement no achievement id"));
    EXPECT_EQ(takeCalls(), Calls{});
}

TEST_F(NativeTest, ScreenReportsGoThroughTheHostAndComeBackToTheKit)
{
    Native::faSetCurrentScreen("start", "StartLayer");
    ASSERT_EQ(m_Host.screens.size(), 1u);
    EXPECT_EQ(m_Host.screens[0], (std::pair<std::string, std::string>{"start", "StartLayer"}));

    // The host relays it from its own thread; the kit takes it there.
    std::thread([] { nativeSetCurrentScreen("start", "StartLayer"); }).join();
    // There is no step() before this check: unlike the ad answers, the report goes to the kit on
    // the calling thread.
    EXPECT_EQ(m_Analytics.screens(), Calls{"start / StartLayer"});
    EXPECT_TRUE(driver().logged("nativeSetCurrentScreen"));
}

TEST_F(NativeTest, TheHostAsksForTheAdvertisingGameId)
{
    // Before the configuration is loaded the answer is an empty string. The id is looked up at
    // each call, so the second call sees the loaded value without any further set-up.
    EXPECT_EQ(nativeGetUnityAdsId(), "");
    writeAsset("res/config/services.csv", "ads,game_id,0,1234567\n");
    ASSERT_TRUE(Native::loadServicesConfig());
    EXPECT_EQ(nativeGetUnityAdsId(), "1234567");
    EXPECT_EQ(driver().countLogged("nativeGetUnityAdsId"), 2u);
}

TEST_F(NativeTest, ActivityLifeCycleStepsReachTheKit)
{
    // initServices() is not called here: the kit set in SetUp() is enough for the life-cycle
    // hooks.
    nativeOnActivityCreated(&m_Activity, nullptr);
    nativeOnActivityStarted(&m_Activity);
    nativeOnActivityResumed(&m_Activity);
    nativeOnActivityResult(&m_Activity, 9001, -1, nullptr);
    nativeOnActivityPaused(&m_Activity);
    nativeOnActivitySaveInstanceState(&m_Activity, nullptr);
    nativeOnActivityStopped(&m_Activity);
    nativeOnActivityDestroyed(&m_Activity);
    EXPECT_EQ(m_Kit.hooks,
              (Calls{"created", "started", "resumed", "result 9001 -1", "paused", "save", "stopped", "destroyed"}));

    GPGSAndroidAdapter::setKit(nullptr);
    nativeOnActivityPaused(&m_Activity); // no kit: nothing to tell
    // Still the eight steps from above.
    EXPECT_EQ(m_Kit.hooks.size(), 8u);
}

TEST_F(NativeTest, AnalyticsStartsWithTheHostsEnvironmentAndActivity)
{
    Analytics::initialize();
    EXPECT_TRUE(driver().logged("Initializing Firebase for Android."));
    EXPECT_EQ(m_Analytics.appsCreated, 1);
    // These are the handles SetUp() gave to Native::setHostActivity(); Analytics is not handed
    // them directly.
    EXPECT_EQ(m_Analytics.environment, &m_Environment);
    EXPECT_EQ(m_Analytics.activity, &m_Activity);

    // With the kit taken away both calls must return quietly, and the double, still alive, must
    // not hear of them.
    Analytics::setKit(nullptr);
    Analytics::initialize(); // a build without the kit
    Analytics::logEvent("pause_button_click", "value", 1.0);
    EXPECT_TRUE(m_Analytics.events().empty());
}

} // namespace
