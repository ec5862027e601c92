#pragma once
// Bitmap fonts in the text BMFont format: one glyph page (PNG) and a .fnt
// with the metrics, advances and kerning pairs of every character.
#include "Text.h"

#include <set>
#include <string>

namespace AssetGen {

struct FontLook {
    double size = 32;
    FontWeight weight = FontWeight::Bold;
    unsigned fill = 0xFFFFFFFF;
    unsigned outline = 0x000000FF;
    double outlineWidth = 2;
    double shadowDy = 2;
    unsigned shadow = 0x00000070;
};

struct FontResult {
    int glyphs = 0;
    int kernings = 0;
    std::string missing; // code points no face could draw
};

// Writes <root>/<fntPath> and its page beside it (same name, .png).
bool writeBitmapFont(const std::string& root, const std::string& fntPath, const std::set<char32_t>& characters,
                     const FontLook& look, FontResult& result);

} // namespace AssetGen
