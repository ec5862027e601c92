// Every Japanese and Chinese string of the data laid out with the game's own
// tip font at the tip box width and narrower: no line may begin with a
// closing mark or small kana, none may end with an opening bracket, no Latin
// word may be cut, nor a katakana word that fits a line; at the tip box's
// width no text ends on a line of one character and its marks.
#include "engine/base/Utf8.h"
#include "engine/label/BMFont.h"
#include "engine/label/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::u32string_view NoLineStart =
    U"、。，．・：；？！）」』】〕〉》ー～…ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ,.!?:;)";
const std::u32string_view NoLineEnd = U"「『（【〔〈《([";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// key -> text of a string list; the texts hold no quoted commas.
std::vector<std::pair<std::string, std::u32string>> strings(const std::string& lang)
{
    std::vector<std::pair<std::string, std::u32string>> out;
    std::istringstream in(readFile(std::string(KESTOMAR_DATA_DIR) + "/data/" + lang + "/string_list.csv"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t comma = line.find(',');
        if (comma != std::string::npos)
            out.emplace_back(line.substr(0, comma), engine::utf8ToUtf32(line.substr(comma + 1)));
    }
    return out;
}

bool isKatakana(char32_t c)
{
    return (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC;
}

bool isMark(char32_t c)
{
    return std::u32string_view(U"、。，．・：；？！）」』】〕〉》～…,.!?:;)").find(c) != std::u32string_view::npos;
}

bool isLatinLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

// The characters of each laid-out line, read back from the glyphs' page cells.
std::vector<std::u32string> linesOf(const engine::BMFont& font, const std::u32string& text,
                                    const engine::TextLayout& layout)
{
    std::map<std::tuple<int, float, float>, char32_t> byCell;
    for (char32_t c : text)
        if (const engine::BMFontGlyph* g = font.findGlyph(c); g && g->width > 0)
            byCell[{g->page, float(g->x), float(g->y)}] = c;
    // A glyph's top plus its offset is the top of its line.
    std::map<long, std::vector<std::pair<float, char32_t>>, std::greater<>> rows;
    for (const engine::PlacedGlyph& g : layout.glyphs) {
        const char32_t c = byCell.at({g.page, g.source.origin.x, g.source.origin.y});
        const long top = std::lround(g.local.getMaxY() + float(font.findGlyph(c)->yOffset));
        rows[top].emplace_back(g.local.origin.x, c);
    }
    std::vector<std::u32string> lines;
    for (auto& [top, glyphs] : rows) {
        std::stable_sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::u32string line;
        for (const auto& [x, c] : glyphs)
            line += c;
        lines.push_back(line);
    }
    return lines;
}

// Where in `text` the break after `lines[i]` fell, or npos when a space or
// a line feed lay there.
size_t breakAt(const std::u32string& text, const std::vector<std::u32string>& lines, size_t i)
{
    size_t pos = 0;
    for (size_t n = 0; n <= i; ++n)
        for (char32_t c : lines[n])
            pos = text.find(c, pos) + 1;
    return text.find(lines[i + 1].front(), pos) == pos ? pos : std::u32string::npos;
}

// Whether the break after `lines[i]` fell inside a Latin word of `text`.
bool splitsWord(const std::u32string& text, const std::vector<std::u32string>& lines, size_t i)
{
    const size_t pos = breakAt(text, lines, i);
    return pos != std::u32string::npos && isLatinLetter(text[pos - 1]) && isLatinLetter(text[pos]);
}

// Whether the break after `lines[i]` cut a katakana word that would fit a line whole.
bool splitsKatakana(const engine::BMFont& font, const std::u32string& text, const std::vector<std::u32string>& lines,
                    size_t i, float width)
{
    const size_t pos = breakAt(text, lines, i);
    if (pos == std::u32string::npos || !isKatakana(text[pos - 1]) || !isKatakana(text[pos]))
        return false;
    size_t from = pos, to = pos;
    while (from > 0 && isKatakana(text[from - 1]))
        --from;
    while (to < text.size() && isKatakana(text[to]))
        ++to;
    // with the marks that cannot start the next line
    while (to < text.size() && isMark(text[to]))
        ++to;
    float run = 0;
    for (size_t k = from; k < to; ++k)
        run += float(font.findGlyph(text[k]) ? font.findGlyph(text[k])->xAdvance : 0);
    return run <= width;
}

// A last line of one character, with or without its closing marks.
bool isLone(const std::u32string& line)
{
    return std::count_if(line.begin(), line.end(), [](char32_t c) { return !isMark(c); }) <= 1;
}

std::string utf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

TEST(TipTextBreak, EveryCjkStringBreaksByTheRules)
{
    // The tip box, and narrower boxes so that more break points are tried.
    const float widths[] = {443, 320, 250, 170};
    for (const char* lang : {"ja", "zh"}) {
        const std::string path = std::string(KESTOMAR_BUILD_DIR) + "/res/font/" + lang + "/font_tips.fnt";
        const auto font = engine::BMFont::parse(readFile(path), path);
        ASSERT_TRUE(font) << path;
        const auto texts = strings(lang);
        ASSERT_GT(
            std::count_if(texts.begin(), texts.end(), [](const auto& t) { return t.first.rfind("tips_", 0) == 0; }), 20)
            << lang;
        for (const auto& [key, text] : texts) {
            for (float width : widths) {
                engine::TextLayoutOptions options;
                options.maxLineWidth = width;
                const auto lines = linesOf(*font, text, engine::layoutText(*font, text, options));
                for (size_t i = 0; i < lines.size(); ++i) {
                    const std::u32string& line = lines[i];
                    ASSERT_FALSE(line.empty());
                    const std::string where = std::string(lang) + " " + key + " at " + std::to_string(int(width)) +
                                              ", line " + std::to_string(i + 1) + ": " + utf8(line);
                    if (i > 0) {
                        EXPECT_EQ(NoLineStart.find(line.front()), std::u32string_view::npos) << where;
                    }
                    if (i + 1 < lines.size()) {
                        EXPECT_EQ(NoLineEnd.find(line.back()), std::u32string_view::npos) << where;
                        EXPECT_FALSE(splitsWord(text, lines, i)) << where << " / " << utf8(lines[i + 1]);
                        EXPECT_FALSE(splitsKatakana(*font, text, lines, i, width))
                            << where << " / " << utf8(lines[i + 1]);
                    } else if (width == widths[0] && lines.size() > 1) {
                        EXPECT_FALSE(isLone(line)) << where << ": a lone last line";
                    }
                }
            }
        }
    }
}

} // namespace
