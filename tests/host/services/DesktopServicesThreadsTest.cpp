// Run under ThreadSanitizer by CI (the suite's name ends in "Threads").
#include "DesktopServicesTest.h"
#include "Notice.h"
#include "Platform/AnalyticsEvents.h"
#include "Platform/Native.h"

#include <memory>

namespace {

class Counter : public UnityAdsAdapterDelegate {
public:
    int answers = 0;
    void didUnityAdsFinish(UnityAdsAdapterResult) override { ++answers; }
};

using DesktopServicesThreads = DesktopServicesTest;

// Every stand-in answering from its thread while the main loop runs, then
// going away with answers still on their way.
TEST_F(DesktopServicesThreads, TheStandInsAnswerWhileTheMainLoopRuns)
{
    host::DesktopServicesOptions o = options();
    o.adSeconds = 0.05f;
    o.signInDelay = std::chrono::milliseconds(1);
    ASSERT_TRUE(host::installDesktopServices(o));
    Counter board;
    Native::setUnityAdsAdapterDelegate(&board);

    int adsShown = 0;
    for (int frame = 0; frame < 400 && (adsShown < 5 || board.answers < 5); ++frame) {
        if (Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo) && adsShown < 5) {
            Native::showUnityAds(UnityAdsAdapterTypeRewardedVideo);
            ++adsShown;
        }
        AnalyticsEvents::screenGame();
        AnalyticsEvents::pauseButtonClick();
        Native::googleSubmitScore(GoogleLeaderBoardTypeStar, static_cast<uint64_t>(frame));
        Native::googleUnlockAchievement(Native::getAchievementId(Native::AchievementFamily::TotalStars, frame % 13));
        if (frame % 40 == 0) {
            Native::googleShowAllAchievements();
        }
        if (frame % 40 == 20) {
            host::desktopServicesHandleBack();
        }
        driver().step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(board.answers, 5);

    // Leave with work in flight: a sign-out, screens and reports.
    Native::googleSignOut();
    Native::googleShowAllLeaderBoard();
    AnalyticsEvents::screenStart();
    Native::showUnityAds(UnityAdsAdapterTypeRewardedVideo);
    driver().step();
    host::uninstallDesktopServices();
    driver().step(3);
    EXPECT_FALSE(host::desktopServicesShowingNotice());
}

} // namespace
