/*
 * Gives the same words to the program's reader, parseOptions, and to the page's reader,
 * parseWebOptions, and then checks where the page goes its own way. Both results can be viewed as
 * SharedOptions, which allows a comparison field by field. The page names options in its errors
 * without leading dashes, and it collects unknown keys in a list instead of rejecting them.
 */
#include "Options.h"
#include "WebOptions.h"

#include <gtest/gtest.h>

// The program and the page read their shared options from one table, so the
// same words choose the same game in both.
TEST(SharedOptions, TheProgramAndThePageReadThemAlike)
{
    const std::vector<std::string> args = {"--lang",      "zh",         "--seed",    "7",       "--mute",
                                           "--ad-result", "skipped",    "--sign-in", "failure", "--autoplay-from",
                                           "25",          "--ad-ready", "no"};
    std::vector<std::string> desktopArgs = args;
    desktopArgs.insert(desktopArgs.begin(), "--headless");
    const host::ParseResult desktop = host::parseOptions(desktopArgs);
    const host::WebParseResult page = host::parseWebOptions(args);
    ASSERT_EQ(desktop.error, "");
    ASSERT_EQ(page.error, "");
    // Through this type only the fields both sides have are in reach, so --headless, given to the
    // program alone, plays no part in the comparison.
    const host::SharedOptions& a = desktop.options;
    const host::SharedOptions& b = page.options;
    // One side is checked against fixed values first, since two readers that both dropped an
    // option would still agree on its default.
    EXPECT_EQ(a.language, "zh");
    EXPECT_EQ(a.seed, 7u);
    EXPECT_TRUE(a.autoplay);
    EXPECT_EQ(a.autoplayFrom, 25);
    EXPECT_FALSE(a.adReady);
    // The first element spells out std::pair because a bare braced list gives the loop no type to
    // deduce; the other two are converted to it.
    for (const auto& [x, y] : {std::pair{a.language, b.language}, {a.adResult, b.adResult}, {a.signIn, b.signIn}}) {
        EXPECT_EQ(x, y);
    }
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.mute, b.mute);
    EXPECT_EQ(a.autoplay, b.autoplay);
    EXPECT_EQ(a.autoplayFrom, b.autoplayFrom);
    EXPECT_EQ(a.adReady, b.adReady);
}

TEST(SharedOptions, ThePageNamesItsOptionsAsTheAddressSpellsThem)
{
    // Messages are compared whole here, so stray dashes before a name would show.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--lang", "xx"}, "lang takes en, zh or ja, not 'xx'"},
        {{"--seed"}, "seed needs a value (see ?help)"},
        {{"--autoplay-until", "28"}, "autoplay-until takes a stage number from 1 to 27, not '28'"},
        {{"--autoplay-from", "26"}, "autoplay-from takes a story stage number from 1 to 25, not '26'"},
        {{"--autoplay-speed", "17"}, "autoplay-speed takes a number from 1 to 16, not '17'"},
        {{"--mute=maybe"}, "mute takes no value"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::parseWebOptions(c.args).error, c.error) << c.args.front();
    }
    const std::string help = host::webUsage();
    // The blanks around each text tie it to an indented entry of the help, so the bare word "mute"
    // inside a sentence does not count.
    for (const char* line : {"  lang=en|zh|ja ", "  autoplay-speed=N ", "  mute "}) {
        EXPECT_NE(help.find(line), std::string::npos) << line << " in\n" << help;
    }
}

// Shared links add keys of others to the address; the page plays on and
// names them. Switches take the words people write by hand.
TEST(SharedOptions, ThePageLeavesKeysOfOthersAndReadsSwitchWords)
{
    // "IwAR0x" is taken as the value of the unknown key before it and is not listed itself.
    // --seed=3 stands behind the unknown keys to show that reading goes on after them.
    const host::WebParseResult page = host::parseWebOptions(
        {"--utm_source=share", "--fbclid", "IwAR0x", "--mute=yes", "--verbose=no", "--seed=3", "--version"});
    EXPECT_EQ(page.error, "");
    EXPECT_EQ(page.ignored, (std::vector<std::string>{"utm_source", "fbclid", "version"}));
    EXPECT_TRUE(page.options.mute);
    EXPECT_FALSE(page.options.verbose);
    EXPECT_EQ(page.options.seed, 3u);
}
