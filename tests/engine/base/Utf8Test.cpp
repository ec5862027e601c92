/*
 * Checks the conversion between UTF-8 and UTF-32 with two tables of named cases, comparing whole
 * strings. Decoding expects one U+FFFD for each malformed sequence and goes on with the text after
 * it. Encoding covers one to four bytes, and its output is decoded again to close the circle.
 */
#include "engine/base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

TEST(Utf8, DecodesAndReplacesMalformedSequences)
{
    // Some literals are split after an escape because A and B are hex digits too: "\x80A" would be
    // read as a single escape.
    const struct {
        const char* name;
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"ascii", "Az09", U"Az09"},
        {"two bytes", "caf\xC3\xA9", U"café"},
        {"three bytes", "\xE4\xBD\xA0\xE5\xA5\xBD", U"你好"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"stray continuation",
         "\x80"
         "A",
         U"\uFFFD"
         U"A"},
        {"truncated at the end", "A\xE4\xBD", U"A\uFFFD"},
        {"cut by a new lead",
         "\xE4"
         "A",
         U"\uFFFD"
         U"A"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD"},
        {"invalid lead",
         "\xFF"
         "B",
         U"\uFFFD"
         U"B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf32(c.bytes), c.expected) << c.name;
    }
}

TEST(Utf8, EncodesEveryLengthAndReplacesWhatIsNoScalar)
{
    const struct {
        const char* name;
        std::u32string text;
        std::string expected;
    } cases[] = {
        {"one to four bytes", U"A\u00E9\u4F60\U0001F600", "A\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80"},
        {"highest code point", U"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"surrogate", std::u32string{char32_t(0xD800)}, "\xEF\xBF\xBD"},
        {"beyond U+10FFFF", std::u32string{char32_t(0x110000)}, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf32ToUtf8(c.text), c.expected) << c.name;
        // A replaced value cannot come back: 0xD800 encodes to EF BF BD, which decodes to U+FFFD,
        // so those rows skip the way back.
        if (c.expected != "\xEF\xBF\xBD") {
            EXPECT_EQ(utf8ToUtf32(c.expected), c.text) << c.name << " back";
        }
    }
}
