#pragma once
// Text set with the system's fonts: DejaVu for Latin, WenQuanYi Micro Hei
// for what DejaVu lacks (Chinese, Japanese). Glyph outlines come straight
// from FreeType and are filled by cairo, so pictures and bitmap fonts share
// one rasteriser and nothing depends on a font configuration.
#include <cairo.h>

#include <string>
#include <vector>

namespace AssetGen {

enum class FontWeight { Regular, Bold };

struct PlacedGlyph {
    int face = 0;       // index in the thread's font set
    unsigned glyph = 0; // glyph index in that face
    char32_t code = 0;
    double x = 0;       // pen position in pixels, from the start of the line
    double advance = 0; // in pixels
};

struct TextLine {
    std::vector<PlacedGlyph> glyphs;
    double width = 0;
    double ascent = 0;  // above the baseline, pixels
    double descent = 0; // below the baseline, pixels (positive)
};

// Lays out one line (no wrapping) at a pixel size.
TextLine layoutLine(const std::u32string& text, double size, FontWeight weight);
TextLine layoutLine(const std::string& utf8, double size, FontWeight weight);

// Appends the outlines of a laid-out line to the current path, the pen
// starting at (x, baseline).
void appendLinePath(cairo_t* cr, const TextLine& line, double size, double x, double baseline);

// The outline of one glyph at a size, the pen at (x, baseline).
void appendGlyphPath(cairo_t* cr, int face, unsigned glyph, double size, double x, double baseline);

// Kerning between two glyphs in pixels (0 when they come from different faces).
double kerning(const PlacedGlyph& left, const PlacedGlyph& right, double size);

// The font's line metrics in pixels for a size.
double fontAscent(double size, FontWeight weight);
double fontDescent(double size, FontWeight weight);

// A caption as drawn on buttons and titles: filled, outlined and shadowed.
struct TextStyle {
    double size = 32;
    FontWeight weight = FontWeight::Bold;
    unsigned fill = 0xFFFFFFFF;    // 0xRRGGBBAA
    unsigned outline = 0x00000000; // transparent: none
    double outlineWidth = 0;
    double shadowDy = 0; // drop shadow offset, 0: none
    unsigned shadow = 0x00000066;
};

// Draws text centred on (cx, cy), one line per '\n'; shrinks the size so
// that the widest line fits maxWidth when maxWidth > 0.
void drawText(cairo_t* cr, const std::string& utf8, double cx, double cy, TextStyle style, double maxWidth = 0);

// Width and height the call above would cover at that style (before shrinking).
void measureText(const std::string& utf8, const TextStyle& style, double& width, double& height);

// True when some face of the set has a glyph for the code point.
bool hasGlyph(char32_t code, FontWeight weight);

} // namespace AssetGen
