/*
 * Checks how the desktop program reads its command line: parseOptions takes the arguments as
 * strings and returns the options with an error text that is empty when the line was accepted. The
 * tests go from the defaults through accepted combinations to rejected ones, and end with the
 * usage text. Accepted lines assert the empty error first, so a rejected line stops the test
 * before its values are compared.
 */
#include "Options.h"

#include <gtest/gtest.h>

using host::parseOptions;

TEST(Options, DefaultsGiveAWindowedGame)
{
    const auto r = parseOptions({});
    ASSERT_TRUE(r.error.empty());
    EXPECT_FALSE(r.options.headless);
    EXPECT_EQ(r.options.speed, "1x");
    // --stage refuses 0, so this value cannot come from the command line and marks that no stage
    // was chosen.
    EXPECT_EQ(r.options.stage, 0);
    EXPECT_TRUE(r.options.adReady);
    EXPECT_TRUE(r.options.networkUp);
}

TEST(Options, ValuesInBothSpellings)
{
    // Mixes "--name value" with "--name=value". Switches such as --headless take no value, so the
    // word after them is read as the next option. Some options lean on others: --frames and
    // --screenshot need --headless, and --speed with a word needs --stage, so removing one of
    // these can make the whole line fail.
    const auto r = parseOptions({"--headless", "--frames", "600", "--screenshot=start.png", "--lang", "ja",
                                 "--stage=26", "--speed", "slow", "--seed", "42", "--network", "down", "--ad-ready=no",
                                 "--sign-in", "failure", "--mute"});
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 600);
    EXPECT_EQ(r.options.screenshot, "start.png");
    EXPECT_EQ(r.options.language, "ja");
    EXPECT_EQ(r.options.stage, 26);
    EXPECT_EQ(r.options.speed, "slow");
    // The seed is unsigned; "-1" is refused further down instead of wrapping round to a large
    // number.
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_FALSE(r.options.networkUp);
    EXPECT_FALSE(r.options.adReady);
    EXPECT_EQ(r.options.signIn, "failure");
    EXPECT_TRUE(r.options.mute);
}

TEST(Options, TheBuiltInPlayerFromALaterStageDrawingEveryFrame)
{
    // --autoplay itself is not given: --autoplay-from is enough to switch the player on. Both ends
    // count, so from 25 until 25 is a run of one stage, and 25 is also the highest start that is
    // accepted.
    const auto r =
        parseOptions({"--headless", "--autoplay-from", "25", "--autoplay-until=25", "--autoplay-draw-every", "1"});
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.autoplayFrom, 25);
    EXPECT_EQ(r.options.autoplayUntil, 25);
    EXPECT_EQ(r.options.autoplayDrawEvery, 1);
    // In the program's own window too.
    const auto windowed = parseOptions({"--autoplay-from", "25", "--autoplay-until=25", "--autoplay-draw-every", "1"});
    ASSERT_TRUE(windowed.error.empty()) << windowed.error;
    EXPECT_TRUE(windowed.options.autoplay);
    EXPECT_FALSE(windowed.options.headless);
}

TEST(Options, AReplayWatchedAtASpeedOrVerified)
{
    // --speed comes before --replay here, so its meaning can be settled only once the whole line
    // is read: with --replay it is a playback factor from 1 to 64, with --stage it is one of 1x,
    // 2x or slow.
    const auto watch = parseOptions({"--speed", "8", "--replay", "run.ksr", "--replay-dir=runs"});
    ASSERT_TRUE(watch.error.empty()) << watch.error;
    EXPECT_EQ(watch.options.replayFile, "run.ksr");
    EXPECT_EQ(watch.options.replaySpeed, 8);
    EXPECT_EQ(watch.options.replayDir, "runs");
    // The file is the value of --verify itself, and the line needs no --headless.
    const auto verify = parseOptions({"--verify", "run.ksr"});
    ASSERT_TRUE(verify.error.empty()) << verify.error;
    EXPECT_EQ(verify.options.verifyFile, "run.ksr");
}

TEST(Options, BadCommandLinesNameTheProblem)
{
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Numbers sit just outside their range where there is one: 0 and 28 for stages 1 to 27, 65 for
    // a speed up to 64, 100000001 for a limit of 100000000. Other lines are good word by word and
    // fail only as a combination. A case about one rule has to satisfy the others, which is why
    // "--monkey 5 --frames 10" carries --headless; otherwise a different message could come first.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--lang", "fr"}, "--lang takes en, zh or ja"},
        {{"--stage", "0"}, "--stage takes a stage number"},
        {{"--stage", "28"}, "--stage takes a stage number"},
        {{"--stage", "3x"}, "--stage takes a stage number"},
        {{"--speed", "3x"}, "--speed takes 1x, 2x or slow"},
        {{"--seed", "-1"}, "--seed takes a number"},
        {{"--frames"}, "--frames needs a value"},
        {{"--headless", "--frames", "100000001"}, "--frames takes a number from 1 to 100000000"},
        {{"--headless", "--frames", "0"}, "--frames takes a number from 1 to 100000000"},
        {{"--headless", "--monkey", "100000001"}, "--monkey takes a number of events from 1 to 100000000"},
        {{"--speed", "2x"}, "--speed chooses the speed of --stage N; give --stage too"},
        {{"--frames", "10"}, "need --headless"},
        {{"--mute=yes"}, "--mute takes no value"},
        {{"--network", "sideways"}, "--network takes up or down"},
        {{"--monkey", "100"}, "need --headless"},
        {{"--headless", "--autoplay", "--monkey", "5"}, "cannot run together"},
        {{"--headless", "--monkey", "5", "--frames", "10"}, "--frames does not apply to it"},
        {{"--headless", "--autoplay-until", "30"}, "--autoplay-until takes a stage number"},
        {{"--headless", "--autoplay-from", "26"}, "--autoplay-from takes a story stage number"},
        {{"--headless", "--autoplay", "--autoplay-draw-every", "0"}, "--autoplay-draw-every takes a number"},
        {{"--autoplay-from", "3", "--screenshot", "a.png"}, "need --headless"},
        {{"--speed", "8"}, "--speed N is the playback speed of --replay FILE"},
        {{"--replay", "a.ksr", "--speed", "65"}, "a number from 1 to 64"},
        {{"--replay", "a.ksr", "--verify", "b.ksr"}, "each run alone"},
        {{"--headless", "--autoplay", "--verify", "b.ksr"}, "each run alone"},
        {{"--replay-dir", ""}, "--replay-dir needs a folder"},
    };
    for (const Case& c : cases) {
        const auto r = parseOptions(c.args);
        // Only a fragment is looked for, so the wording around it may change. An accepted line
        // fails here too, because an empty error contains no fragment.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << "error was: " << r.error;
    }
}

TEST(Options, UsageListsEveryOption)
{
    const std::string text = host::usage("kestomar");
    // This list is kept by hand, so a new option is checked only once it is added here as well.
    for (const char* option : {"--help",          "--version",
                               "--verbose",       "--lang",
                               "--save-dir",      "--res",
                               "--fullscreen",    "--mute",
                               "--seed",          "--stage",
                               "--speed",         "--headless",
                               "--frames",        "--screenshot",
                               "--ad-ready",      "--ad-result",
                               "--network",       "--sign-in",
                               "--autoplay",      "--autoplay-until",
                               "--autoplay-from", "--autoplay-draw-every",
                               "--monkey",        "--replay",
                               "--replay-dir",    "--verify"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
}
