#include "engine/label/TextLayout.h"

#include "engine/base/Utf8.h"
#include "engine/label/BMFont.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool isBreakSpace(char32_t c)
{
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// Fonts cut down to a few glyphs often lack the space; words stay apart anyway.
int glyphAdvance(const BMFont& font, char32_t c)
{
    if (const BMFontGlyph* g = font.findGlyph(c)) {
        return g->xAdvance;
    }
    return isBreakSpace(c) ? std::max(1, font.getLineHeight() / 4) : 0;
}

// Closing punctuation, the long-vowel mark and the small kana: Japanese and
// Chinese typesetting never starts a line with one of these.
bool mayNotStartLine(char32_t c)
{
    static constexpr std::u32string_view Closing = U"、。，．・：；？！）」』】〕〉》〗〙〟｝］＞”’ー～…‥ゝゞヽヾ々〻"
                                                   U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
                                                   U",.!?:;)]}%";
    return Closing.find(c) != std::u32string_view::npos || (c >= 0x31F0 && c <= 0x31FF);
}

// Opening brackets and quotes never end a line.
bool mayNotEndLine(char32_t c)
{
    static constexpr std::u32string_view Opening = U"「『（【〔〈《〖〘〝｛［＜“‘([{";
    return Opening.find(c) != std::u32string_view::npos;
}

// Katakana, with the long-vowel mark and the half-width forms: a word such as
// "モンスター" is read whole, so it breaks only where a line cannot hold it.
bool isKatakana(char32_t c)
{
    return (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

// Breaks a word wider than the line may still take: the CJK rules without
// the katakana word.
bool mayBreakLoosely(char32_t before, char32_t after)
{
    return (isCjkCodepoint(before) || isCjkCodepoint(after)) && !mayNotStartLine(after) && !mayNotEndLine(before);
}

// Where no space separates them: CJK text breaks between any two characters
// unless that would start a line with a closing mark or end one with an
// opening one, or cut a katakana word; Latin words never break.
bool mayBreakBetween(char32_t before, char32_t after)
{
    return mayBreakLoosely(before, after) && !(isKatakana(before) && isKatakana(after));
}

// A line's characters are a stretch of the buffer's; both lists keep their
// room from call to call, so laying out text allocates nothing once warm.
struct Line {
    size_t begin = 0;
    size_t length = 0;
    float width = 0.0f; // without trailing spaces
};

struct LineBuffer {
    std::vector<Line> lines;
    std::u32string chars;

    std::u32string_view charsOf(const Line& line) const
    {
        return std::u32string_view(chars).substr(line.begin, line.length);
    }
};

class LineBreaker {
public:
    LineBreaker(const BMFont& font, float limit, LineBuffer& buffer) : m_Font(font), m_Limit(limit), m_Buffer(buffer)
    {
        m_Buffer.lines.clear();
        m_Buffer.chars.clear();
    }

    // Appends one word with the spaces before it, breaking first when the pair would overflow.
    void addWord(std::u32string_view spaces, std::u32string_view word)
    {
        if (word.empty()) {
            return; // trailing spaces take no room
        }
        if (m_Limit > 0.0f && m_HasVisible && m_RawWidth + measure(spaces, word) > m_Limit) {
            breakLine(true);
        }
        if (!m_HasVisible && m_SoftBroken) {
            spaces = {}; // a soft break eats the spaces it happened at
        }
        if (m_Limit > 0.0f && m_RawWidth + measure(spaces, word) > m_Limit) {
            // Too wide for a line of its own: cut where CJK allows, else between any two characters.
            append(spaces);
            size_t start = 0;
            for (size_t k = 1; k <= word.size(); ++k) {
                if (k == word.size() || mayBreakLoosely(word[k - 1], word[k])) {
                    addPiece(word.substr(start, k - start));
                    start = k;
                }
            }
            return;
        }
        append(spaces);
        appendVisible(word);
    }

    void endParagraph() { breakLine(false); }

private:
    void addPiece(std::u32string_view piece)
    {
        if (m_HasVisible && m_RawWidth + measure({}, piece) > m_Limit) {
            breakLine(true);
        }
        if (m_RawWidth + measure({}, piece) <= m_Limit) {
            appendVisible(piece);
            return;
        }
        for (char32_t c : piece) {
            const std::u32string_view one(&c, 1);
            if (m_HasVisible && m_RawWidth + measure({}, one) > m_Limit) {
                breakLine(true);
            }
            appendVisible(one);
        }
    }

    // Width that `spaces` then `word` add to the current line, kerning included.
    float measure(std::u32string_view spaces, std::u32string_view word) const
    {
        float w = 0.0f;
        char32_t prev = m_Current.length == 0 ? 0 : m_Buffer.chars.back();
        for (std::u32string_view part : {spaces, word}) {
            for (char32_t c : part) {
                if (prev != 0) {
                    w += static_cast<float>(m_Font.getKerning(prev, c));
                }
                w += static_cast<float>(glyphAdvance(m_Font, c));
                prev = c;
            }
        }
        return w;
    }

    void append(std::u32string_view chars)
    {
        m_RawWidth += measure({}, chars);
        m_Buffer.chars.append(chars);
        m_Current.length += chars.size();
    }

    void appendVisible(std::u32string_view chars)
    {
        append(chars);
        m_Current.width = m_RawWidth;
        m_HasVisible = true;
    }

    void breakLine(bool soft)
    {
        m_Buffer.lines.push_back(m_Current);
        m_Current = Line{m_Buffer.chars.size(), 0, 0.0f};
        m_RawWidth = 0.0f;
        m_HasVisible = false;
        m_SoftBroken = soft;
    }

    const BMFont& m_Font;
    float m_Limit;
    Line m_Current;
    float m_RawWidth = 0.0f; // trailing spaces included
    bool m_HasVisible = false;
    bool m_SoftBroken = false;
    LineBuffer& m_Buffer;
};

// Marks that lean on the character before them.
bool isPunctuation(char32_t c)
{
    static constexpr std::u32string_view Marks = U"、。，．・：；？！）」』】〕〉》〗〙〟｝］＞”’～…‥,.!?:;)]}%";
    return Marks.find(c) != std::u32string_view::npos;
}

// A CJK line holding a single character, with or without its closing
// marks ("す。"): the reader's eye falls on it alone.
bool isLoneCjkLine(std::u32string_view line)
{
    int characters = 0;
    bool cjk = false;
    for (char32_t c : line) {
        if (isBreakSpace(c)) {
            continue;
        }
        cjk = cjk || isCjkCodepoint(c);
        characters += isPunctuation(c) ? 0 : 1;
    }
    return cjk && characters <= 1;
}

void addParagraph(LineBreaker& breaker, std::u32string_view paragraph)
{
    size_t j = 0;
    while (j < paragraph.size()) {
        const size_t spaceStart = j;
        while (j < paragraph.size() && isBreakSpace(paragraph[j])) {
            ++j;
        }
        const std::u32string_view spaces = paragraph.substr(spaceStart, j - spaceStart);
        const size_t wordStart = j;
        if (j < paragraph.size()) {
            ++j;
            while (j < paragraph.size() && !isBreakSpace(paragraph[j]) &&
                   !mayBreakBetween(paragraph[j - 1], paragraph[j])) {
                ++j;
            }
        }
        breaker.addWord(spaces, paragraph.substr(wordStart, j - wordStart));
    }
    breaker.endParagraph();
}

float widthOf(const BMFont& font, std::u32string_view chars)
{
    float w = 0.0f;
    char32_t prev = 0;
    for (char32_t c : chars) {
        if (prev != 0) {
            w += static_cast<float>(font.getKerning(prev, c));
        }
        w += static_cast<float>(glyphAdvance(font, c));
        prev = c;
    }
    return w;
}

// Moves the last break of a paragraph back by as little as makes its last
// line more than a lone character, where the line before keeps more than one.
bool pullDownIntoLastLine(const BMFont& font, float limit, LineBuffer& buffer)
{
    const size_t n = buffer.lines.size();
    Line& before = buffer.lines[n - 2];
    Line& last = buffer.lines[n - 1];
    if (before.length < 2 || before.begin + before.length != last.begin) {
        return false;
    }
    const std::u32string_view chars =
        std::u32string_view(buffer.chars).substr(before.begin, before.length + last.length);
    for (size_t k = before.length - 1; k >= 1; --k) {
        if (isBreakSpace(chars[k - 1]) || isBreakSpace(chars[k]) || !mayBreakBetween(chars[k - 1], chars[k])) {
            continue;
        }
        const std::u32string_view kept = chars.substr(0, k);
        const std::u32string_view moved = chars.substr(k);
        if (isLoneCjkLine(kept) || widthOf(font, moved) > limit) {
            return false;
        }
        if (!isLoneCjkLine(moved)) {
            before.length = k;
            before.width = widthOf(font, kept);
            last.begin = before.begin + k;
            last.length = moved.size();
            last.width = widthOf(font, moved);
            return true;
        }
    }
    return false;
}

// A wrapped CJK paragraph whose last line would be a lone character takes
// characters down from the line before, where that line can spare them.
void addBalancedParagraph(const BMFont& font, LineBreaker& breaker, std::u32string_view paragraph, float limit,
                          LineBuffer& buffer)
{
    const size_t firstLine = buffer.lines.size();
    addParagraph(breaker, paragraph);
    if (limit <= 0.0f || buffer.lines.size() - firstLine < 2 || !isLoneCjkLine(buffer.charsOf(buffer.lines.back()))) {
        return;
    }
    pullDownIntoLastLine(font, limit, buffer);
}

// Splits each paragraph into (spaces, word) pairs: a word is what lies
// between two places where a line may break.
// Into `buffer`, which keeps its room from call to call.
void breakLines(const BMFont& font, std::u32string_view text, float limit, LineBuffer& buffer)
{
    LineBreaker breaker(font, limit, buffer);
    size_t i = 0;
    while (true) {
        const size_t end = std::min(text.find(U'\n', i), text.size());
        addBalancedParagraph(font, breaker, text.substr(i, end - i), limit, buffer);
        if (end >= text.size()) {
            break;
        }
        i = end + 1;
    }
}

} // namespace

TextLayout layoutText(const BMFont& font, std::u32string_view text, const TextLayoutOptions& options)
{
    TextLayout layout;
    layoutText(font, text, options, layout);
    return layout;
}

void layoutText(const BMFont& font, std::u32string_view text, const TextLayoutOptions& options, TextLayout& layout)
{
    layout.glyphs.clear();
    layout.size = Size();
    layout.lineCount = 0;
    layout.missingGlyphs = 0;
    layout.firstMissing = 0;
    if (text.empty()) {
        layout.size = {std::max(0.0f, options.boxWidth), std::max(0.0f, options.boxHeight)};
        return;
    }

    const float limit = options.boxWidth > 0.0f ? options.boxWidth : options.maxLineWidth;
    // Kept between calls: a label that changes its text every frame allocates nothing.
    thread_local LineBuffer buffer;
    breakLines(font, text, limit, buffer);
    const std::vector<Line>& lines = buffer.lines;

    float widest = 0.0f;
    for (const Line& line : lines) {
        widest = std::max(widest, line.width);
    }
    const auto lineCount = static_cast<int>(lines.size());
    const auto lineHeight = static_cast<float>(font.getLineHeight());
    const float textHeight =
        static_cast<float>(lineCount) * lineHeight + static_cast<float>(lineCount - 1) * options.lineSpacing;
    const float boxWidth = options.boxWidth > 0.0f ? options.boxWidth : widest;
    const float boxHeight = options.boxHeight > 0.0f ? options.boxHeight : std::max(0.0f, textHeight);

    float blockTop = boxHeight;
    if (options.vAlignment == TextVAlignment::Center) {
        blockTop = std::round(boxHeight - (boxHeight - textHeight) * 0.5f);
    } else if (options.vAlignment == TextVAlignment::Bottom) {
        blockTop = textHeight;
    }

    for (int i = 0; i < lineCount; ++i) {
        const Line& line = lines[static_cast<size_t>(i)];
        float x = 0.0f;
        if (options.hAlignment == TextHAlignment::Center) {
            x = std::round((boxWidth - line.width) * 0.5f); // whole pixels keep glyphs sharp
        } else if (options.hAlignment == TextHAlignment::Right) {
            x = boxWidth - line.width;
        }
        const float top = blockTop - static_cast<float>(i) * (lineHeight + options.lineSpacing);
        char32_t prev = 0;
        for (char32_t c : buffer.charsOf(line)) {
            if (prev != 0) {
                x += static_cast<float>(font.getKerning(prev, c));
            }
            prev = c;
            const BMFontGlyph* g = font.findGlyph(c);
            if (!g) {
                x += static_cast<float>(glyphAdvance(font, c));
                if (!isBreakSpace(c) && layout.missingGlyphs++ == 0) {
                    layout.firstMissing = c;
                }
                continue;
            }
            if (g->width > 0 && g->height > 0) {
                PlacedGlyph placed;
                placed.local = Rect(x + static_cast<float>(g->xOffset),
                                    top - static_cast<float>(g->yOffset) - static_cast<float>(g->height),
                                    static_cast<float>(g->width), static_cast<float>(g->height));
                placed.source = Rect(static_cast<float>(g->x), static_cast<float>(g->y), static_cast<float>(g->width),
                                     static_cast<float>(g->height));
                placed.page = g->page;
                layout.glyphs.push_back(placed);
            }
            x += static_cast<float>(g->xAdvance);
        }
    }

    layout.size = {boxWidth, boxHeight};
    layout.lineCount = lineCount;
}

} // namespace engine
