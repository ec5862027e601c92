#include "FontFixture.h"

#include "engine/base/Utf8.h"
#include "engine/label/BMFont.h"
#include "engine/label/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <vector>

using namespace engine;

namespace {

const BMFont& fixtureFont()
{
    static const BMFont font = *BMFont::parse(fontfixture::fnt(), "fixture.fnt");
    return font;
}

// Reads the placed glyphs back as text, one string per line with glyphs:
// the page cell says which character, a gap of 5 or more says a space.
std::vector<std::string> linesOf(const TextLayout& layout)
{
    // Cells are found by the exact float values of their origin. A glyph whose source is not a
    // fixture cell makes at() throw below, so the test fails instead of reading a wrong character.
    std::map<std::pair<float, float>, char32_t> byCell;
    for (const fontfixture::Cell& cell : fontfixture::cells()) {
        byCell[{cell.rect.origin.x, cell.rect.origin.y}] = cell.id;
    }
    std::vector<PlacedGlyph> glyphs = layout.glyphs;
    // Sorting by position keeps the text read back independent of the order in which the layout
    // stored its glyphs.
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const PlacedGlyph& a, const PlacedGlyph& b) {
        return a.local.origin.y != b.local.origin.y ? a.local.origin.y > b.local.origin.y
                                                    : a.local.origin.x < b.local.origin.x;
    });
    std::vector<std::string> lines;
    const PlacedGlyph* prev = nullptr;
    for (const PlacedGlyph& g : glyphs) {
        // Glyphs share a line when their bottom edges are exactly equal. An empty line leaves no
        // string, and spaces at either end of a line leave no trace, since a gap needs a glyph on
        // both sides.
        if (!prev || prev->local.origin.y != g.local.origin.y) {
            lines.emplace_back();
        } else if (g.local.origin.x - prev->local.getMaxX() >= 5.0f) {
            lines.back() += ' ';
        }
        engine::appendUtf8(byCell.at({g.source.origin.x, g.source.origin.y}), lines.back());
        prev = &g;
    }
    return lines;
}

TextLayout layout(const std::string& text, const TextLayoutOptions& options = {})
{
    return layoutText(fixtureFont(), utf8ToUtf32(text), options);
}

TextLayoutOptions wrapAt(float width)
{
    TextLayoutOptions options;
    options.maxLineWidth = width;
    return options;
}

// A text laid out at a line width and the lines it must come out as.
struct WrapCase {
    const char* name;
    std::string text;
    float limit;
    std::vector<std::string> lines;
};

void expectWraps(std::span<const WrapCase> cases)
{
    for (const WrapCase& c : cases) {
        EXPECT_EQ(linesOf(layout(c.text, wrapAt(c.limit))), c.lines) << c.name;
    }
}

// Left edge of the first glyph on each line, top line first.
std::vector<float> lineStarts(const TextLayout& l)
{
    // Ordered from the largest y down, which puts the top line first; the minimum below holds
    // whatever order the glyphs come in.
    std::map<float, float, std::greater<>> starts;
    for (const PlacedGlyph& g : l.glyphs) {
        auto [it, added] = starts.try_emplace(g.local.origin.y, g.local.origin.x);
        it->second = std::min(it->second, g.local.origin.x);
    }
    std::vector<float> out;
    for (const auto& [y, x] : starts) {
        out.push_back(x);
    }
    return out;
}

} // namespace

TEST(TextLayout, WrapsLatinAtSpacesAndCjkBetweenCharacters)
{
    // "aa bb" is 4 x 10 + 5 = 45, so a limit of 45 just holds it. In "ab你好" the first three
    // characters take 40 and would fit in 45, yet the break comes before 你, so that 好 does not end
    // up alone on the last line. "你好ab" would fill 60 exactly, but the Latin word moves down
    // whole.
    const WrapCase cases[] = {
        {"no limit keeps one line", "ab cd ef", 0, {"ab cd ef"}},
        {"exact fit stays", "aa bb", 45, {"aa bb"}},
        {"breaks at the last space that fits", "aa bb cc", 50, {"aa bb", "cc"}},
        {"a word never splits while it fits a line", "abc defgh", 55, {"abc", "defgh"}},
        {"a word wider than the limit splits by characters", "abcdefgh", 35, {"abc", "def", "gh"}},
        {"CJK breaks between any two", "你好世界日本", 45, {"你好", "世界", "日本"}},
        {"CJK after Latin breaks before an ideograph", "ab你好", 45, {"ab", "你好"}},
        {"Latin after CJK breaks after the ideograph", "你好abcd", 60, {"你好", "abcd"}},
        {"hard breaks always", "ab\ncd", 0, {"ab", "cd"}},
    };
    expectWraps(cases);
}

// Glyphs advance 20, so a limit of 100 holds five characters.
TEST(TextLayout, CjkLinesNeitherStartWithClosingMarksNorEndWithOpeningOnes)
{
    // In the first case five kana fill 100 and the full stop would open the next line, so お goes
    // down with it; the second line then leaves く to keep け company. In "あい「うえ」お" the bracket
    // would fit at 60 but may not end a line, and 」 may not start one, so う and え part. "あいhello"
    // is 90 and fits in 100, but its full stop would make 110, so the word and its mark move
    // together.
    const WrapCase cases[] = {
        {"full stop goes with the character before", "あいうえお。かきくけ", 100, {"あいうえ", "お。かき", "くけ"}},
        {"a lone full stop never makes the last line", "あいうえお。", 100, {"あいう", "えお。"}},
        {"zh full stop", "你好。", 40, {"你", "好。"}},
        {"zh commas and exclamations", "你好，世界。中文！", 60, {"你好，", "世界。", "中文！"}},
        {"ideographic comma", "あいうえ、お", 80, {"あいう", "え、お"}},
        {"small kana stay with their syllable", "きゃっきゃ", 60, {"きゃっ", "きゃ"}},
        {"long vowel mark", "スーパーマン", 40, {"スー", "パー", "マン"}},
        {"opening bracket goes with what follows", "あい「うえ」お", 60, {"あい", "「う", "え」お"}},
        {"zh brackets", "中文（世界）好", 80, {"中文（世", "界）好"}},
        {"Latin inside CJK stays whole", "あいhello世界", 80, {"あい", "hello", "世界"}},
        {"Latin takes the closing mark along", "あいhello。", 100, {"あい", "hello。"}},
        {"a break is still allowed where no rule holds", "あいうえおかき", 100, {"あいうえお", "かき"}},
    };
    expectWraps(cases);
}

// Glyphs advance 20: a limit of 100 holds five characters.
TEST(TextLayout, CjkParagraphsBalanceAndKeepKatakanaWordsWhole)
{
    // Filling each line greedily would end the first case with "い。", which counts as a lone
    // character, so あ moves down to join it. "你好。" at 40 cannot do the same: all three together
    // need 60. "スーパー" is 80 wide and fits a line by itself, so it is not cut to fill the space
    // after あい.
    const WrapCase cases[] = {
        {"a lone kana and its stop take one more down",
         "あいうえおかきくけあい。",
         100,
         {"あいうえお", "かきくけ", "あい。"}},
        {"a lone hanzi and its stop", "你好世界中文日本語。", 80, {"你好世界", "中文日", "本語。"}},
        {"a lone character without a stop", "あいうえおか", 100, {"あいうえ", "おか"}},
        {"two lines that cannot balance stay", "你好。", 40, {"你", "好。"}},
        {"every paragraph on its own", "あいうえおか\nきく", 100, {"あいうえ", "おか", "きく"}},
        {"a katakana word moves whole", "あいスーパー", 80, {"あい", "スーパー"}},
        {"small kana inside a katakana word", "あいジャンパー", 100, {"あい", "ジャンパー"}},
        {"katakana words break between each other", "スーパー・マン", 100, {"スーパー・", "マン"}},
        {"a katakana word wider than the line is still cut", "スーパーマンスーパー", 100, {"スーパーマ", "ンスーパー"}},
        {"Latin paragraphs keep a short last word", "aa bb cc", 50, {"aa bb", "cc"}},
    };
    expectWraps(cases);
}

TEST(TextLayout, SpacesVanishAtSoftBreaksOnly)
{
    // The run of spaces at a wrap takes no room on either line...
    const TextLayout soft = layout("aa    bb", wrapAt(30));
    EXPECT_EQ(linesOf(soft), (std::vector<std::string>{"aa", "bb"}));
    EXPECT_EQ(lineStarts(soft), (std::vector<float>{0, 0}));
    EXPECT_EQ(soft.size.width, 20); // trailing spaces never count

    // ...but an indent after a hard break is kept.
    const TextLayout hard = layout("a\n  b");
    // Two spaces of 5 put the b at 10.
    EXPECT_EQ(lineStarts(hard), (std::vector<float>{0, 10}));

    // Empty paragraphs are lines too.
    EXPECT_EQ(layout("ab\n\ncd").lineCount, 3);
    EXPECT_EQ(layout("ab\n\ncd").size.height, 60);
}

TEST(TextLayout, AppliesKerningToPlacementAndWidth)
{
    // The pair pulls V 3 to the left: it starts at 10 - 3 = 7 and the line ends at 17. Kerning
    // depends on the order, so "VA" keeps its full 20.
    const TextLayout kerned = layout("AV");
    ASSERT_EQ(kerned.glyphs.size(), 2u);
    EXPECT_EQ(kerned.glyphs[1].local.origin.x, 7);
    EXPECT_EQ(kerned.size.width, 17);
    EXPECT_EQ(layout("VA").size.width, 20);
}

TEST(TextLayout, AlignsLinesAndSizesTheContent)
{
    // Lines of 40 and 20 points; line height 20, spacing 4.
    const struct {
        const char* name;
        TextHAlignment h;
        float boxWidth;
        std::vector<float> starts;
        Size size;
    } cases[] = {
        {"left", TextHAlignment::Left, 0, {0, 0}, {40, 44}},
        {"centre within the widest line", TextHAlignment::Center, 0, {0, 10}, {40, 44}},
        {"right within the widest line", TextHAlignment::Right, 0, {0, 20}, {40, 44}},
        {"centre within a fixed width", TextHAlignment::Center, 100, {30, 40}, {100, 44}},
        {"right within a fixed width", TextHAlignment::Right, 100, {60, 80}, {100, 44}},
    };
    for (const auto& c : cases) {
        TextLayoutOptions options;
        options.hAlignment = c.h;
        options.boxWidth = c.boxWidth;
        options.lineSpacing = 4;
        const TextLayout l = layout("aaaa\naa", options);
        EXPECT_EQ(lineStarts(l), c.starts) << c.name;
        EXPECT_EQ(l.size, c.size) << c.name;
        EXPECT_EQ(l.lineCount, 2) << c.name;
        // Glyph tops: the first line's top at the content's top, the next 24 lower.
        EXPECT_EQ(l.glyphs.front().local.getMaxY(), 44 - 2) << c.name;
        // Taking front and back as first and last line relies on glyphs being stored line by line.
        // The 2 is the gap between a line's top and its glyphs.
        EXPECT_EQ(l.glyphs.back().local.getMaxY(), 44 - 24 - 2) << c.name;
    }
}

TEST(TextLayout, PlacesTheBlockInAFixedHeight)
{
    const struct {
        TextVAlignment v;
        float firstLineTop;
    } cases[] = {{TextVAlignment::Top, 100}, {TextVAlignment::Center, 72}, {TextVAlignment::Bottom, 44}};
    // The block is 44 high, which leaves 56 of the 100 free: none of it above for Top, 28 for
    // Center, all 56 for Bottom.
    for (const auto& c : cases) {
        TextLayoutOptions options;
        options.boxHeight = 100;
        options.vAlignment = c.v;
        options.lineSpacing = 4;
        const TextLayout l = layout("a\na", options);
        EXPECT_EQ(l.size.height, 100);
        EXPECT_EQ(l.glyphs.front().local.getMaxY(), c.firstLineTop - 2) << static_cast<int>(c.v);
    }
}

TEST(TextLayout, WrappedCentredTextCentresEachLine)
{
    // The info-box case: a fixed width, centred, wrapping.
    TextLayoutOptions options;
    // No maxLineWidth is set: the box width alone must make the text wrap. "aaa bb" takes 55, and
    // the next word does not fit in the 5 left.
    options.boxWidth = 60;
    options.hAlignment = TextHAlignment::Center;
    const TextLayout l = layout("aaa bb cccc", options);
    EXPECT_EQ(linesOf(l), (std::vector<std::string>{"aaa bb", "cccc"}));
    EXPECT_EQ(lineStarts(l), (std::vector<float>{3, 10})); // 55 wide: (60 - 55) / 2 rounded; 40 wide: 10
}

TEST(TextLayout, EmptyAndUnknownCharacters)
{
    // Empty text has no line at all, unlike an empty paragraph between two hard breaks, which
    // counts as one.
    const TextLayout empty = layout("");
    EXPECT_EQ(empty.lineCount, 0);
    EXPECT_EQ(empty.size, Size(0, 0));
    EXPECT_TRUE(empty.glyphs.empty());

    const TextLayout unknown = layout("a?b");
    EXPECT_EQ(unknown.missingGlyphs, 1);
    EXPECT_EQ(unknown.firstMissing, U'?');
    EXPECT_EQ(unknown.size.width, 20); // the unknown one takes no room
    EXPECT_EQ(linesOf(unknown), (std::vector<std::string>{"ab"}));
}
