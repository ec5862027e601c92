/*
 * Checks host::JniText's conversion between UTF-8 and UTF-16 in both directions. One table of
 * texts drives the first two tests: its entries are converted to UTF-16 and compared, then those
 * that came through without a replacement are converted back. A second table covers UTF-16 input
 * that has no valid UTF-8 form.
 */
#include "JniText.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
};

// UTF-8 as the game holds it, UTF-16 as Java does; malformed bytes become U+FFFD.
const Utf8Case Utf8Cases[] = {
    {"ASCII", "StageListLayer", u"StageListLayer"},
    {"Japanese", "ステージ選択", u"ステージ選択"},
    {"emoji beyond the BMP", "\xF0\x9F\x8E\xAE", u"\U0001F3AE"},
    {"mixed", "a\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80z", u"a\u00E9\u6F22\U0001F600z"},
    {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
    {"sequence cut by the end", "ab\xE3\x82", u"ab\uFFFD"},
    {"sequence cut by ASCII", "\xE3\x82z", u"\uFFFDz"},
    {"overlong slash", "\xC0\xAF", u"\uFFFD"},
    {"surrogate written as modified UTF-8", "\xED\xA0\xBD\xED\xBE\xAE", u"\uFFFD\uFFFD"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
    {"invalid lead byte", "\xFF", u"\uFFFD"},
    {"empty", "", u""},
};

// The table expects one U+FFFD for a whole malformed sequence, not one per byte: C0 AF gives one,
// while two surrogates written as three bytes each give two.
TEST(JniText, Utf8BecomesUtf16)
{
    for (const Utf8Case& c : Utf8Cases) {
        EXPECT_EQ(host::JniText::toUtf16(c.utf8), c.utf16) << c.what;
    }
}

TEST(JniText, WellFormedTextsRoundTrip)
{
    for (const Utf8Case& c : Utf8Cases) {
        const std::u16string units = host::JniText::toUtf16(c.utf8);
        // A replaced byte can't come back: FF becomes U+FFFD, which encodes as EF BF BD, so such
        // entries are left out.
        if (units.find(u'\uFFFD') == std::u16string::npos) {
            EXPECT_EQ(host::JniText::toUtf8(units), c.utf8) << c.what;
        }
    }
}

// An unpaired surrogate is replaced alone, and its neighbours must survive, as the z after D83C
// does.
TEST(JniText, LoneSurrogatesFromJavaBecomeReplacements)
{
    const struct {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"lone high surrogate", std::u16string{u'a', char16_t(0xD83C), u'z'}, "a\xEF\xBF\xBDz"},
        {"lone low surrogate", std::u16string{char16_t(0xDFAE)}, "\xEF\xBF\xBD"},
        {"high surrogate at the end", std::u16string{u'a', char16_t(0xD83C)}, "a\xEF\xBF\xBD"},
        {"pair in the wrong order", std::u16string{char16_t(0xDFAE), char16_t(0xD83C)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::JniText::toUtf8(c.utf16), c.utf8) << c.what;
    }
}

} // namespace
