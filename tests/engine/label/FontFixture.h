#pragma once

#include "engine/base/Types.h"

#include <string>
#include <vector>

// A tiny bitmap font whose numbers are easy to reason about: Latin glyphs
// advance 10 and fill an 8 x 16 cell 2 below the line top; the space
// advances 5; CJK glyphs advance 20 and fill 18 x 18 at the line top. Line
// height 20. "AV" kerns by -3. Each glyph has its own cell on the page, so
// a cell's x tells which character was placed.
namespace fontfixture {

inline constexpr const char* Latin = "abcdefghijklmnopqrstuvwxyzAVHW0123456789";
inline constexpr const char32_t* Cjk = U"你好世界日本語中文。あいうえおかきくけゃっスーパマン「」、，！（）ジャ・";
inline constexpr int PageWidth = 512;
inline constexpr int PageHeight = 64;

struct Cell {
    char32_t id;
    engine::Rect rect; // on the page, origin top-left
};

inline std::vector<Cell> cells()
{
    std::vector<Cell> out;
    int x = 0;
    for (const char* c = Latin; *c; ++c, x += 10) {
        out.push_back({static_cast<char32_t>(*c), engine::Rect(static_cast<float>(x), 0, 8, 16)});
    }
    x = 0;
    int y = 24;
    for (const char32_t* c = Cjk; *c; ++c, x += 20) {
        if (x + 18 > PageWidth) {
            x = 0;
            y += 20;
        }
        out.push_back({*c, engine::Rect(static_cast<float>(x), static_cast<float>(y), 18, 18)});
    }
    return out;
}

// The .fnt text; `pageFile` is the page image written beside it.
inline std::string fnt(const std::string& pageFile = "page.png")
{
    std::string text = "info face=\"Fixture Sans\" size=-20 bold=0 italic=0 padding=0,0,0,0 spacing=1,1\n"
                       "common lineHeight=20 base=16 scaleW=512 scaleH=64 pages=1 packed=0\n"
                       "page id=0 file=\"" +
                       pageFile +
                       "\"\n"
                       "chars count=0\n"
                       "char id=32 x=0 y=60 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n";
    for (const Cell& cell : cells()) {
        const bool cjk = cell.id > 0x7F;
        text += "char id=" + std::to_string(static_cast<unsigned>(cell.id)) +
                " x=" + std::to_string(static_cast<int>(cell.rect.origin.x)) +
                " y=" + std::to_string(static_cast<int>(cell.rect.origin.y)) +
                " width=" + std::to_string(static_cast<int>(cell.rect.size.width)) +
                " height=" + std::to_string(static_cast<int>(cell.rect.size.height)) +
                " xoffset=0 yoffset=" + (cjk ? "0" : "2") + " xadvance=" + (cjk ? "20" : "10") + " page=0 chnl=15\n";
    }
    text += "kernings count=1\nkerning first=65 second=86 amount=-3\n";
    return text;
}

// The page: each glyph cell opaque white, the rest transparent. (x, y) from the top row.
inline engine::Color4B pagePixel(int x, int y)
{
    for (const Cell& cell : cells()) {
        if (cell.rect.containsPoint(engine::Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))) {
            return {255, 255, 255, 255};
        }
    }
    return {0, 0, 0, 0};
}

} // namespace fontfixture
