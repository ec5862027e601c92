/*
 * Draws a set of characters onto one texture page and writes it as PNG with a text .fnt beside it.
 * One vector of Glyph passes through all stages: measuring sets cell sizes and offsets, packGlyphs
 * sets page positions through pointers, and painting and the text output read both. A page that
 * would be too tall or a file that cannot be written ends in false, while characters without a
 * glyph are merely collected in result.missing.
 */
#include "BitmapFont.h"

#include "GameData.h"
#include "Util.h"
#include "engine/base/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace AssetGen {

namespace {

// A width of 0 marks a glyph without ink, such as a space: it keeps its advance and its line in
// the .fnt, but nothing is painted.
struct Glyph {
    char32_t code = 0;
    PlacedGlyph placed;
    int x = 0, y = 0, width = 0, height = 0;
    // The offsets run from the pen to the cell's left edge and from the top of the line to the
    // cell's top edge.
    int xoffset = 0, yoffset = 0, xadvance = 0;
    double originX = 0, originY = 0; // pen position inside the cell
};

// The colour is 0xRRGGBBAA. The default shadow 0x00000070 is black with alpha 112 / 255, about
// 0.44.
void setColor(cairo_t* cr, unsigned rgba)
{
    cairo_set_source_rgba(cr, ((rgba >> 24) & 0xFF) / 255.0, ((rgba >> 16) & 0xFF) / 255.0,
                          ((rgba >> 8) & 0xFF) / 255.0, (rgba & 0xFF) / 255.0);
}

// Shelf packing of the glyph cells, tallest first; returns the page height.
int packGlyphs(std::vector<Glyph*>& glyphs, int width)
{
    // Cells of like height share a shelf, which wastes little space. The code point breaks ties,
    // so the same input gives the same page each time.
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph* a, const Glyph* b) {
        if (a->height != b->height)
            return a->height > b->height;
        return a->code < b->code;
    });
    int x = 1, y = 1, shelf = 0;
    for (Glyph* g : glyphs) {
        // The cell and a one pixel gap must both fit. On a page 256 wide with x at 200, a cell of
        // 55 still fits, while one of 56 starts a new shelf.
        if (x + g->width + 1 > width) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->width + 1;
        shelf = std::max(shelf, g->height);
    }
    return y + shelf + 1;
}

} // namespace

bool writeBitmapFont(const std::string& root, const std::string& fntPath, const std::set<char32_t>& characters,
                     const FontLook& look, FontResult& result)
{
    // The outline reaches outlineWidth beyond the shape, and one more pixel leaves room for
    // smoothed edges. An outline of 2 gives a pad of 3.
    const double pad = std::ceil(look.outlineWidth) + 1;
    const double ascent = fontAscent(look.size, look.weight);
    const double descent = fontDescent(look.size, look.weight);
    const int base = int(std::lround(ascent + pad));
    const int lineHeight = int(std::lround(ascent + descent + 2 * pad));
    const int spacing = int(std::lround(look.outlineWidth));

    std::vector<Glyph> glyphs;
    // Nothing is drawn on this surface. Cairo needs a context to build and measure a path, and
    // path extents ignore the surface size.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    cairo_t* measure = cairo_create(scratch);
    for (char32_t code : characters) {
        TextLine line = layoutLine(std::u32string(1, code), look.size, look.weight);
        const PlacedGlyph& placed = line.glyphs.front();
        // Index 0 is a font's missing-glyph slot, so the character is reported and gets no entry.
        if (placed.glyph == 0) {
            engine::appendUtf8(code, result.missing);
            continue;
        }
        Glyph g;
        g.code = code;
        g.placed = placed;
        g.xadvance = int(std::lround(placed.advance)) + spacing;
        cairo_new_path(measure);
        appendGlyphPath(measure, placed.face, placed.glyph, look.size, 0, 0);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_path_extents(measure, &x1, &y1, &x2, &y2);
        // An empty path has zero extents and keeps the zero size.
        if (x2 > x1 && y2 > y1) {
            // Edges round outwards so that no ink is cut off. With x1 = 0.6 and a pad of 3, left
            // is floor(-2.4) = -3, which puts the pen 3 pixels inside the cell. Y grows downwards,
            // so top is negative for ink above the baseline.
            int left = int(std::floor(x1 - pad));
            int top = int(std::floor(y1 - pad));
            int right = int(std::ceil(x2 + pad));
            int bottom = int(std::ceil(y2 + pad + std::max(0.0, look.shadowDy)));
            g.width = right - left;
            g.height = bottom - top;
            g.xoffset = left;
            g.yoffset = base + top;
            g.originX = -left;
            g.originY = -top;
        }
        glyphs.push_back(g);
    }
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);

    // The pointers refer into glyphs, which must not grow from here on. Sorting them leaves glyphs
    // itself in code point order for the output.
    std::vector<Glyph*> order;
    long area = 0;
    for (auto& g : glyphs) {
        order.push_back(&g);
        area += long(g.width + 1) * long(g.height + 1);
    }
    int width = 256;
    // A quarter is added for space lost on the shelves. An area of 100000 asks for 125000 pixels:
    // 256 squared is too small, so the width becomes 512.
    while (width < 2048 && long(width) * long(width) < area * 5 / 4)
        width *= 2;
    int height = packGlyphs(order, width);
    // Rounds up to a multiple of 4, so 301 becomes 304.
    height = (height + 3) / 4 * 4;
    if (height > 2048) {
        std::fprintf(stderr, "assetgen: the glyphs of [%s] do not fit one page\n", fntPath.c_str());
        return false;
    }

    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(page);
    // Mitred joins could spike past the pad at sharp corners; round ones stay within the outline
    // width.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Glyph& g : glyphs) {
        if (g.width == 0)
            continue;
        double ox = g.x + g.originX, oy = g.y + g.originY;
        if (look.shadowDy != 0) {
            cairo_new_path(cr);
            appendGlyphPath(cr, g.placed.face, g.placed.glyph, look.size, ox, oy + look.shadowDy);
            setColor(cr, look.shadow);
            if (look.outlineWidth > 0) {
                cairo_set_line_width(cr, look.outlineWidth * 2);
                cairo_stroke_preserve(cr);
            }
            cairo_fill(cr);
        }
        cairo_new_path(cr);
        appendGlyphPath(cr, g.placed.face, g.placed.glyph, look.size, ox, oy);
        if (look.outlineWidth > 0) {
            setColor(cr, look.outline);
            // A stroke is centred on the path, so only half of it shows outside. The fill that
            // follows covers the inner half, which is why it must come last.
            cairo_set_line_width(cr, look.outlineWidth * 2);
            cairo_stroke_preserve(cr);
        }
        setColor(cr, look.fill);
        cairo_fill(cr);
    }
    cairo_destroy(cr);

    std::filesystem::path fnt(fntPath);
    std::string pngName = fnt.stem().string() + ".png";
    std::string pngPath = root + "/" + (fnt.parent_path() / pngName).generic_string();
    bool ok = makeParentDirs(pngPath) && cairo_surface_write_to_png(page, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(page);
    if (!ok) {
        std::fprintf(stderr, "assetgen: cannot write [%s]\n", pngPath.c_str());
        return false;
    }

    // Kerning pairs: Latin only, where the fonts have them; CJK faces carry
    // none worth the quadratic number of pairs.
    std::vector<std::string> kernings;
    char line[256];
    for (const Glyph& a : glyphs) {
        if (a.code >= 0x250)
            continue;
        for (const Glyph& b : glyphs) {
            if (b.code >= 0x250)
                continue;
            // Adjustments that round to zero are dropped: -0.4 gives no pair, -0.6 gives -1.
            int amount = int(std::lround(kerning(a.placed, b.placed, look.size)));
            if (amount == 0)
                continue;
            std::snprintf(line, sizeof line, "kerning first=%u second=%u amount=%d\n", unsigned(a.code),
                          unsigned(b.code), amount);
            kernings.emplace_back(line);
        }
    }

    std::string out;
    std::snprintf(line, sizeof line,
                  "info face=\"%s\" size=%d bold=%d italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                  "padding=0,0,0,0 spacing=1,1 outline=%d\n",
                  look.weight == FontWeight::Bold ? "DejaVu Sans Bold" : "DejaVu Sans", int(std::lround(look.size)),
                  look.weight == FontWeight::Bold ? 1 : 0, int(std::lround(look.outlineWidth)));
    out += line;
    std::snprintf(line, sizeof line,
                  "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 redChnl=0 "
                  "greenChnl=0 blueChnl=0\n",
                  lineHeight, base, width, height);
    out += line;
    out += "page id=0 file=\"" + pngName + "\"\n";
    out += "chars count=" + std::to_string(glyphs.size()) + "\n";
    // Glyphs without ink are written too, with position 0, so the number of lines matches the
    // count above.
    for (const Glyph& g : glyphs) {
        std::snprintf(line, sizeof line,
                      "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                      unsigned(g.code), g.width ? g.x : 0, g.width ? g.y : 0, g.width, g.height, g.xoffset, g.yoffset,
                      g.xadvance);
        out += line;
    }
    out += "kernings count=" + std::to_string(kernings.size()) + "\n";
    for (const auto& k : kernings)
        out += k;
    // The counts are set only once the page is written; after an earlier failure they keep the
    // caller's values, though missing may have grown.
    result.glyphs = int(glyphs.size());
    result.kernings = int(kernings.size());
    return writeFile(root + "/" + fntPath, out);
}

} // namespace AssetGen
