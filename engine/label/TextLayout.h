#pragma once

#include "engine/base/Types.h"

#include <string_view>
#include <vector>

namespace engine {

class BMFont;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextLayoutOptions {
    TextHAlignment hAlignment = TextHAlignment::Left;
    TextVAlignment vAlignment = TextVAlignment::Top;
    // Lines wrap to this width when > 0.
    float maxLineWidth = 0.0f;
    // A fixed box when > 0: lines wrap to its width and align inside it, and
    // the text block sits in its height by the vertical alignment.
    float boxWidth = 0.0f;
    float boxHeight = 0.0f;
    // Added between lines, on top of the font's line height; may be negative.
    float lineSpacing = 0.0f;
};

// One glyph to draw: its rectangle in label space (origin bottom-left) and
// its source rectangle on the page (pixels, origin top-left).
struct PlacedGlyph {
    Rect local;
    Rect source;
    int page = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    // The label's content size: the box where one is set, else the widest line by the lines' height.
    Size size;
    int lineCount = 0;
    // Characters the font does not hold; they take no room.
    int missingGlyphs = 0;
    char32_t firstMissing = 0;
};

// Breaks `text` into lines and places its glyphs. Lines break at '\n'; with
// a width limit also at spaces (which vanish at the break) and between two
// characters where either is CJK, except before a closing mark or small kana,
// after an opening bracket and inside a katakana word; a word wider than the
// limit on its own is cut between characters. A CJK paragraph whose last line
// would hold a single character takes characters down from the line before. Line width is the sum of advances and
// kerning without trailing spaces, which is what alignment centres.
TextLayout layoutText(const BMFont& font, std::u32string_view text, const TextLayoutOptions& options);
// The same into `out`, whose glyph list keeps its room: no allocation once it has its size.
void layoutText(const BMFont& font, std::u32string_view text, const TextLayoutOptions& options, TextLayout& out);

} // namespace engine
