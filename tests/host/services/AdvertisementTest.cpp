#include "DesktopServicesTest.h"
#include "Notice.h"
#include "Platform/Native.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Scene.h"

namespace {

// Keeps every result in order, so comparing with a one-element vector also catches a second answer
// that has arrived by then.
class Watcher : public UnityAdsAdapterDelegate {
public:
    std::vector<int32_t> results;
    void didUnityAdsFinish(UnityAdsAdapterResult result) override { results.push_back(result); }
};

using AdvertisementTest = DesktopServicesTest;

TEST_F(AdvertisementTest, ItCountsDownOverTheGameThenAnswersFromTheHostsThread)
{
    ASSERT_TRUE(host::installDesktopServices(options()));
    Watcher board;
    Native::setUnityAdsAdapterDelegate(&board);

    // The game under the notice must not see the player's taps.
    engine::Scene* game = engine::Director::getInstance()->getRunningScene();
    int gameTouches = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // The count is raised before the comparison, so the listener claims each touch it counts, the
    // first included.
    listener->onTouchBegan = [&](engine::Touch*) { return ++gameTouches > 0; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, game);

    ASSERT_TRUE(Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo));
    Native::showUnityAds(UnityAdsAdapterTypeRewardedVideo);
    ASSERT_TRUE(host::desktopServicesShowingNotice());
    EXPECT_EQ(host::Notice::top()->getRoot()->getParent(), game);
    EXPECT_EQ(host::Notice::top()->getRoot()->getLocalZOrder(), host::Notice::ZOrder);
    EXPECT_FALSE(Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo)) << "one at a time";

    driver().tap({320.0f, 568.0f});
    EXPECT_EQ(gameTouches, 0);
    EXPECT_TRUE(host::desktopServicesHandleBack()) << "Back is taken, and does not stop the advertisement";
    // The fixture's advertisement lasts 3 seconds: after 2.8 it must still be up without a result,
    // and the 0.3 that follows makes 3.1, just past its end.
    driver().advance(2.8f);
    EXPECT_TRUE(host::desktopServicesShowingNotice());
    EXPECT_TRUE(board.results.empty());

    driver().advance(0.3f);
    EXPECT_FALSE(host::desktopServicesShowingNotice());
    // The notice closes on the driver's time, but the result crosses over from another thread and
    // has to be waited for.
    ASSERT_TRUE(stepUntil([&] { return !board.results.empty(); }));
    EXPECT_EQ(board.results, std::vector<int32_t>{UnityAdsAdapterResultCompleted});
    const std::vector<std::thread::id> reporters = threadsThatLogged("nativeDidUnityAdsFinish");
    ASSERT_EQ(reporters.size(), 1u);
    EXPECT_NE(reporters[0], std::this_thread::get_id()) << "the host answers from its own thread";

    driver().tap({320.0f, 568.0f});
    EXPECT_EQ(gameTouches, 1) << "the game has its touches back";
}

TEST_F(AdvertisementTest, TheOptionsChooseReadinessAndEnding)
{
    // `ready` is what the game hears before it asks, `notice` whether anything appears on the
    // screen, and `result` what the delegate receives in the end.
    struct Case {
        const char* adResult;
        bool adReady;
        bool networkUp;
        bool ready;
        bool notice;
        int32_t result;
    };
    // Readiness does not promise a notice: the "failed" row is ready, yet showing it goes to an
    // error with nothing on the screen. The last two rows are not ready, and a show call still
    // gets an error as its answer.
    const Case cases[] = {
        {"completed", true, true, true, true, UnityAdsAdapterResultCompleted},
        {"skipped", true, true, true, true, UnityAdsAdapterResultSkipped},
        {"failed", true, true, true, false, UnityAdsAdapterResultError},
        {"completed", false, true, false, false, UnityAdsAdapterResultError},
        {"completed", true, false, false, false, UnityAdsAdapterResultError},
    };
    for (const Case& c : cases) {
        host::DesktopServicesOptions o = options();
        o.adResult = c.adResult;
        o.adReady = c.adReady;
        o.networkUp = c.networkUp;
        ASSERT_TRUE(host::installDesktopServices(o));
        Watcher board;
        Native::setUnityAdsAdapterDelegate(&board);
        const std::string name =
            std::string(c.adResult) + (c.adReady ? " ready" : " not ready") + (c.networkUp ? " up" : " down");

        EXPECT_EQ(Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo), c.ready) << name;
        EXPECT_EQ(Native::isNetworkAvailable(), c.networkUp) << name;
        Native::showUnityAds(UnityAdsAdapterTypeRewardedVideo);
        EXPECT_EQ(host::desktopServicesShowingNotice(), c.notice) << name;
        // Long enough for the 3-second advertisement in the rows that have one; the others just
        // have their answer to wait for.
        driver().advance(3.1f);
        ASSERT_TRUE(stepUntil([&] { return !board.results.empty(); })) << name;
        EXPECT_EQ(board.results, std::vector<int32_t>{c.result}) << name;
        // Each round ends its own installation while `board` is still in scope, and the next row
        // installs with fresh options.
        host::uninstallDesktopServices();
    }
}

TEST_F(AdvertisementTest, TheNoticeStaysOnTopWhenTheSceneChanges)
{
    ASSERT_TRUE(host::installDesktopServices(options()));
    Native::showUnityAds(UnityAdsAdapterTypeRewardedVideo);
    engine::Scene* next = engine::Scene::create();
    engine::Director::getInstance()->replaceScene(next);
    driver().step(2);
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), next);
    // The notice's root must have moved to the new scene; left under the old one, it would leave
    // the screen with it.
    EXPECT_EQ(host::Notice::top()->getRoot()->getParent(), next);
}

TEST_F(AdvertisementTest, UnknownOptionValuesAreReportedAndTheDefaultsServe)
{
    host::DesktopServicesOptions o = options();
    o.adResult = "maybe";
    // The install returns false for the unknown value but still puts the services in place, as the
    // ready advertisement below shows.
    EXPECT_FALSE(host::installDesktopServices(o));
    EXPECT_TRUE(driver().logged("desktop services: unknown advertisement result [maybe]"));
    EXPECT_TRUE(Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo));
}

TEST_F(AdvertisementTest, TheNetworkCanGoDownWhileTheGameRuns)
{
    ASSERT_TRUE(host::installDesktopServices(options()));
    EXPECT_TRUE(Native::isNetworkAvailable());
    host::setDesktopNetworkUp(false);
    EXPECT_FALSE(Native::isNetworkAvailable());
    EXPECT_FALSE(Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo));
}

} // namespace
