#include "RealGame.h"

#include "Autoplay.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using GameRunTest = RealGame;

TEST_F(GameRunTest, TheAutoplayerWinsTheFirstStagesFromAFreshSaveAndGoesOnOnlyFromAnOpenStage)
{
    autoplay::AutoplayOptions options;
    options.until = 2;
    options.out = m_Out;
    EXPECT_EQ(autoplay::runAutoplay(options), 0) << output();
    EXPECT_THAT(output(), HasSubstr("stage  1  1x    won"));
    EXPECT_THAT(output(), HasSubstr("stage  2  1x    won"));
    EXPECT_THAT(output(), HasSubstr("autoplay: 2 stages won"));

    EXPECT_EQ(autoplay::runAutoplay(options), 2);
    EXPECT_THAT(output(), HasSubstr("the save is not fresh"));

    // On the save it left, it goes on from the stage that opened; a stage
    // still shut is a failure, not a game played from elsewhere.
    options.from = 3;
    options.until = 3;
    EXPECT_EQ(autoplay::runAutoplay(options), 0) << output();
    EXPECT_THAT(output(), HasSubstr("stage  3  1x    won"));
    options.from = 5;
    options.until = 5;
    EXPECT_EQ(autoplay::runAutoplay(options), 1) << output();
}

TEST_F(GameRunTest, TheMonkeyRunsCleanThroughTheMenusIntoPlayAndThroughTheAppsLife)
{
    autoplay::MonkeyOptions options;
    options.events = 1000;
    options.seed = 3;
    options.hooks = hooks();
    options.out = m_Out;
    EXPECT_EQ(autoplay::runMonkey(options), 0) << output();
    EXPECT_THAT(output(), HasSubstr("clean after 1000 events (seed 3)"));
    EXPECT_THAT(output(), ::testing::ContainsRegex("screens reached.*area page.*buff page.*playing"));
    // It went away and came back, and quit from the start screen and came back.
    EXPECT_THAT(output(), ::testing::ContainsRegex("[1-9][0-9]* background"));
    EXPECT_GT(launches(), 1);
}

// The seed and event index a failed run prints are worth something only if
// the same seed plays the same game again: the services answer on the
// tools' clock, not the threads' timing.
TEST_F(GameRunTest, TheMonkeyPlaysTheSameRunForTheSameSeed)
{
    auto run = [this] {
        autoplay::MonkeyOptions options;
        options.events = 1500;
        options.seed = 7;
        options.hooks = hooks();
        options.out = m_Out;
        EXPECT_EQ(autoplay::runMonkey(options), 0) << output();
        std::string text = output();
        return text.substr(0, text.find("monkey: wall time"));
    };
    const std::string first = run();
    ASSERT_THAT(first, HasSubstr("clean after 1500 events (seed 7)"));
    TearDown();
    SetUp();
    EXPECT_EQ(run(), first);
}

} // namespace
