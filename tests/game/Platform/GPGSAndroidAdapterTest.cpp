/*
 * Tests the adapter between the game and the game services kit, using a fake kit that records
 * calls and lets a test answer them. A request made while signed out is parked in Bag as a flag
 * with its arguments and opens sign-in; a successful sign-in then replays one parked request.
 * Answers from the kit are queued and take effect at the next driver step, so tests call step()
 * before looking at them. Adapter and Bag are singletons whose state lasts until they are
 * destroyed.
 */
#include "Platform/GPGSAndroidAdapter.h"

#include "Platform/PlatformTest.h"
#include "Util/Bag.h"

#include <functional>

namespace {

using Kit = GameServicesKit;
using Calls = std::vector<std::string>;

class GPGSAndroidAdapterTest : public PlatformTest {
protected:
    GPGSAndroidAdapter* gpgs() { return GPGSAndroidAdapter::GetInstance(); }
    Bag* bag() { return Bag::getInstance(); }
    // Reading also empties the record, so each check sees just the calls made since the one
    // before.
    Calls takeCalls() { return std::exchange(m_Kit.calls, {}); }
    void signedIn()
    {
        initServices();
        answerSignIn(Kit::StatusValid);
        // Drops the calls made while signing in, so a test starts from an empty record.
        m_Kit.calls.clear();
    }
};

TEST_F(GPGSAndroidAdapterTest, StartsTheKitOnceWithTheHostsHandles)
{
    initServices();
    initServices();

    EXPECT_EQ(m_Kit.servicesCreated, 1);
    EXPECT_EQ(m_Kit.virtualMachine, &m_VirtualMachine);
    EXPECT_EQ(m_Kit.activity, &m_Activity);
    EXPECT_EQ(driver().countLogged("nativeInitGPGS"), 2u);
    EXPECT_EQ(driver().countLogged("GPGSAndroidAdapter::InitGooglePlayGameServices"), 2u);
    // Both calls pass through the native entry point, but the second finds the service already
    // there and creates nothing.
    EXPECT_EQ(driver().countLogged("m_Service == nullptr"), 1u);
    EXPECT_FALSE(driver().logged("platform_configuration.Valid() == false"));
}

TEST_F(GPGSAndroidAdapterTest, AnInvalidPlatformConfigurationIsLoggedAndTheServicesStartAnyway)
{
    m_Kit.configurationValid = false;
    initServices();
    EXPECT_TRUE(driver().logged("platform_configuration.Valid() == false"));
    EXPECT_EQ(m_Kit.servicesCreated, 1);
}

TEST_F(GPGSAndroidAdapterTest, WithoutTheServicesObjectRequestsOnlyLogAndWait)
{
    gpgs()->StartSignIn();
    gpgs()->SignOut();
    EXPECT_TRUE(driver().logged("GPGS not initialized. Need to call InitGooglePlayGameServices first"));
    EXPECT_TRUE(driver().logged(
        "GPGS not initialized or service not sign in yet. Need to call InitGooglePlayGameServices first"));
    EXPECT_FALSE(gpgs()->IsSignedIn());

    bool answered = false;
    // A fetch without the services is given up: its callback doesn't run, even after a frame. A
    // score is parked instead.
    gpgs()->Fetch("a", [&](const Kit::FetchAnswer&) { answered = true; });
    gpgs()->SubmitHighScore("stars", 3);
    driver().step();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(bag()->checkBool("SubmitHighScore")) << "parked for a later start of the services";
}

TEST_F(GPGSAndroidAdapterTest, AScoreSubmittedSignedOutReachesTheSameLeaderboardAfterSignIn)
{
    initServices();
    const uint64_t score = 5'000'000'123ULL; // needs more than 32 bits
    gpgs()->SubmitHighScore("stars", score);

    // The score itself doesn't reach the kit yet; the request just opens sign-in.
    EXPECT_EQ(takeCalls(), Calls{"signIn"});
    EXPECT_TRUE(bag()->checkBool("SubmitHighScore"));
    EXPECT_EQ(bag()->checkStr("leaderboardId"), "stars");
    EXPECT_EQ(bag()->checkULLong("score"), score);

    answerSignIn(Kit::StatusValid);
    EXPECT_EQ(takeCalls(), Calls{"submitScore stars 5000000123"});
    EXPECT_TRUE(driver().logged("High score submitted"));
    // Reading a missing entry logs an "empty stuff:" line. Clearing first makes the count below
    // belong to the three reads that follow: flag, leaderboard and score.
    driver().clearLog();
    EXPECT_FALSE(bag()->checkBool("SubmitHighScore"));
    EXPECT_EQ(bag()->checkStr("leaderboardId"), "");
    EXPECT_EQ(bag()->checkULLong("score"), 0u);
    EXPECT_EQ(driver().countLogged("empty stuff:"), 3u) << "all three entries are gone";
}

TEST_F(GPGSAndroidAdapterTest, EachKindWaitsInOneSlotAndIsReplayedWithTheLaterArguments)
{
    struct Case {
        const char* name;
        std::function<void(GPGSAndroidAdapter*, int)> request; // the int tells first from second
        std::string replayed;
    };
    // The second request passes different arguments wherever the method takes some, so the
    // replayed text shows whose were kept. For increment, 2 steps for a and then 3 for b must give
    // "increment b 3", not a sum.
    const Case cases[] = {
        {"score", [](GPGSAndroidAdapter* g, int n) { g->SubmitHighScore(n ? "b" : "a", 10 + n); }, "submitScore b 11"},
        {"leaderboard", [](GPGSAndroidAdapter* g, int n) { g->ShowLeaderboard(n ? "b" : "a"); }, "showLeaderboard b"},
        {"all leaderboards", [](GPGSAndroidAdapter* g, int) { g->ShowAllLeaderboard(); }, "showAllLeaderboards"},
        {"unlock", [](GPGSAndroidAdapter* g, int n) { g->UnlockAchievement(n ? "b" : "a"); }, "unlock b"},
        {"increment", [](GPGSAndroidAdapter* g, int n) { g->IncrementAchievement(n ? "b" : "a", 2 + n); },
         "increment b 3"},
        {"reveal", [](GPGSAndroidAdapter* g, int n) { g->RevealAchievement(n ? "b" : "a"); }, "reveal b"},
        {"achievements", [](GPGSAndroidAdapter* g, int) { g->ShowAllAchievements(); }, "showAchievements"},
    };
    for (const Case& c : cases) {
        // The previous kind ended signed in, and its state lives in the two singletons. Without
        // this reset the next request would go straight to the kit instead of waiting.
        GPGSAndroidAdapter::DestroyInstance();
        Bag::destroyInstance();
        m_Kit.authorized = false;
        initServices();
        c.request(gpgs(), 0);
        c.request(gpgs(), 1);
        EXPECT_EQ(takeCalls(), (Calls{"signIn", "signIn"})) << c.name << ": each request opens sign-in";

        answerSignIn(Kit::StatusValid);
        EXPECT_EQ(takeCalls(), Calls{c.replayed}) << c.name;
        // A second successful sign-in has nothing left to replay, which shows that the slot was
        // emptied by the first.
        answerSignIn(Kit::StatusValid);
        EXPECT_EQ(takeCalls(), Calls{}) << c.name << ": replayed once";
    }
}

TEST_F(GPGSAndroidAdapterTest, WaitingRequestsReplayOnePerSignInInTheirFixedOrder)
{
    initServices();
    // Requested in exactly the reverse of the expected replay order, so a replay in order of
    // arrival would fail.
    gpgs()->ShowAllAchievements();
    gpgs()->UnlockAchievement("first_win");
    gpgs()->ShowAllLeaderboard();
    gpgs()->SubmitHighScore("stars", 7);
    m_Kit.calls.clear();

    // One entry per sign-in; the empty fifth one is the sign-in after the last waiting request has
    // gone.
    const Calls expected[] = {
        {"submitScore stars 7"}, {"showAllLeaderboards"}, {"unlock first_win"}, {"showAchievements"}, {}};
    for (const Calls& replay : expected) {
        answerSignIn(Kit::StatusValid);
        EXPECT_EQ(takeCalls(), replay);
    }
    // The last sign-in examined every flag and found none.
    EXPECT_TRUE(driver().logged("empty stuff: ShowAllAchievements"));
}

TEST_F(GPGSAndroidAdapterTest, OnlyASuccessfulSignInReplays)
{
    struct Case {
        int32_t operation;
        int32_t status;
        const char* line;
    };
    // A valid status is not enough: the operation must be a sign-in too, so a successful sign-out
    // and the unknown operation 9 replay nothing. Status 0 is reported as an unknown error.
    const Case cases[] = {
        {Kit::AuthOperationSignIn, Kit::StatusErrorInternal, "op:sign in status:Error Internal"},
        {Kit::AuthOperationSignIn, Kit::StatusErrorNotAuthorized, "op:sign in status:Error not authorized"},
        {Kit::AuthOperationSignIn, Kit::StatusErrorVersionUpdateRequired,
         "op:sign in status:Error version update required"},
        {Kit::AuthOperationSignIn, Kit::StatusErrorTimeout, "op:sign in status:Error timeout"},
        {Kit::AuthOperationSignIn, 0, "op:sign in status:Error unknown"},
        {Kit::AuthOperationSignOut, Kit::StatusValid, "op:sign out status:Success"},
        {9, Kit::StatusValid, "op:sign unknown status:Success"},
    };
    initServices();
    // This one request stays parked through all the rows and is replayed by the real sign-in at
    // the end.
    gpgs()->UnlockAchievement("villager");
    m_Kit.calls.clear();
    for (const Case& c : cases) {
        driver().clearLog();
        // Calls the kit's callbacks directly so that operation and status can be varied freely;
        // step() then delivers them.
        m_Kit.started(c.operation);
        m_Kit.finished(c.operation, c.status);
        driver().step();
        EXPECT_TRUE(driver().logged(std::string("OnAuthActionFinished ") + c.line)) << c.line;
        EXPECT_EQ(takeCalls(), Calls{}) << c.line;
        EXPECT_TRUE(bag()->checkBool("UnlockAchievement")) << c.line << ": the request still waits";
    }
    EXPECT_TRUE(driver().logged("OnAuthActionStarted op:sign unknown"));

    answerSignIn(Kit::StatusValid);
    EXPECT_TRUE(driver().logged("OnAuthActionStarted op:sign in"));
    EXPECT_TRUE(driver().logged("OnAuthActionFinished op:sign in status:Success"));
    EXPECT_EQ(takeCalls(), Calls{"unlock villager"});
}

TEST_F(GPGSAndroidAdapterTest, SignedInRequestsGoStraightToTheKitWithTheirLogLines)
{
    signedIn();
    // Already signed in, this just logs "already authorized."; the expected calls below contain no
    // signIn.
    gpgs()->StartSignIn();
    gpgs()->SubmitHighScore("stars", 40);
    gpgs()->ShowLeaderboard("record");
    gpgs()->ShowAllLeaderboard();
    gpgs()->UnlockAchievement("a");
    gpgs()->IncrementAchievement("b", 3);
    gpgs()->RevealAchievement("c");
    gpgs()->ShowAllAchievements();
    gpgs()->Fetch("a", [](const Kit::FetchAnswer&) {});
    gpgs()->SignOut();

    EXPECT_EQ(takeCalls(), (Calls{"submitScore stars 40", "showLeaderboard record", "showAllLeaderboards", "unlock a",
                                  "increment b 3", "reveal c", "showAchievements", "fetch a", "signOut"}));
    for (const char* line : {"already authorized.", "High score submitted", "Show leaderboard", "Show all leaderboards",
                             "Achievement unlocked", "Achievement increment by 3 steps", "Achievement revealed",
                             "Show all achievements", "Achievement Fetch"}) {
        EXPECT_TRUE(driver().logged(line)) << line;
    }
    EXPECT_FALSE(bag()->checkBool("SubmitHighScore")) << "nothing parked";

    // The kit's screens report how they closed; only logged.
    ASSERT_EQ(m_Kit.screens.size(), 3u);
    // The callbacks are kept in the order the screens were opened: one leaderboard, all
    // leaderboards, achievements. The cancelled one shows up in the log as -6.
    m_Kit.screens[0](Kit::StatusValid);
    m_Kit.screens[1](Kit::StatusErrorCanceled);
    m_Kit.screens[2](Kit::StatusValid);
    EXPECT_FALSE(driver().logged("ShowLeaderboard status:")) << "not before the main thread's next frame";
    driver().step();
    EXPECT_TRUE(driver().logged("ShowLeaderboard status:1"));
    EXPECT_TRUE(driver().logged("ShowAllLeaderboard status:-6"));
    EXPECT_TRUE(driver().logged("ShowAllAchievements status:1"));
}

TEST_F(GPGSAndroidAdapterTest, ALaterKindTakesASharedArgumentOverInsteadOfLendingIt)
{
    initServices();
    // Both kinds keep their leaderboard under "leaderboardId": the score
    // must not go to the leaderboard of the later request.
    gpgs()->SubmitHighScore("stars", 9);
    gpgs()->ShowLeaderboard("record");
    // Unlock and reveal share their argument in the same way, so the later reveal replaces the
    // unlock. Four requests therefore leave two replays.
    gpgs()->UnlockAchievement("a");
    gpgs()->RevealAchievement("b");
    m_Kit.calls.clear();
    EXPECT_TRUE(driver().logged("GPGS waiting SubmitHighScore dropped: leaderboardId now belongs to ShowLeaderboard"));
    // Dropping the request also clears its score, so no half of it stays behind in Bag.
    EXPECT_EQ(bag()->checkULLong("score"), 0u);

    for (const Calls& replay : {Calls{"showLeaderboard record"}, Calls{"reveal b"}, Calls{}}) {
        answerSignIn(Kit::StatusValid);
        EXPECT_EQ(takeCalls(), replay);
    }
}

TEST_F(GPGSAndroidAdapterTest, AnswersStillQueuedWhenTheAdapterGoesAreDropped)
{
    signedIn();
    bool answered = false;
    gpgs()->Fetch("a", [&](const Kit::FetchAnswer&) { answered = true; });
    gpgs()->ShowAllAchievements();
    ASSERT_EQ(m_Kit.fetches.size(), 1u);
    ASSERT_EQ(m_Kit.screens.size(), 1u);

    // Queues three answers, for the fetch, the screen and a sign-in, and destroys the adapter
    // before a frame can deliver them.
    m_Kit.fetches[0].second({Kit::StatusValid, Kit::AchievementStateUnlocked});
    m_Kit.screens[0](Kit::StatusValid);
    m_Kit.finished(Kit::AuthOperationSignIn, Kit::StatusValid);
    GPGSAndroidAdapter::DestroyInstance();
    // Signing in at the start already logged OnAuthActionFinished, which would otherwise make the
    // check below fail.
    driver().clearLog();
    // This frame would deliver the queued answers; with the adapter gone, neither the callback nor
    // the log lines may appear.
    driver().step();

    EXPECT_FALSE(answered);
    EXPECT_FALSE(driver().logged("OnAuthActionFinished"));
    EXPECT_FALSE(driver().logged("ShowAllAchievements status"));
}

} // namespace
