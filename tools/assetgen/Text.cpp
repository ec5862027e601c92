/*
 * Turns UTF-8 captions into positioned glyphs and paints them as filled cairo paths. Text is split
 * at newlines, and each line is laid out by picking a face per character, adding kerning and
 * advancing a pen. The resulting glyphs carry only face and glyph indices, which are looked up
 * again in a per-thread font set when their outlines are appended to the path. Outlines and
 * advances are cached there in font units and multiplied by a pixel scale at each use, so one
 * cache entry serves all sizes. Measuring and drawing share the same layout, so shrinking to a
 * maximum width can rely on the measured result.
 */
#include "Text.h"

#include "GameData.h"
#include "engine/base/Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace AssetGen {

namespace {

// The order must match the Face constants below, which index this table and the array of opened
// faces.
const char* const FontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};
constexpr int FaceRegular = 0;
constexpr int FaceBold = 1;
constexpr int FaceCjk = 2;
constexpr int FaceCount = 3;

// Cubic uses all three points of a PathOp, the end point last; Move and Line use only the first,
// and the rest stay zero.
enum class Op : unsigned char { Move, Line, Cubic };
struct PathOp {
    Op op;
    double x[3];
    double y[3];
};
using GlyphOutline = std::vector<PathOp>;

// Passed through FreeType's user pointer. The last point is kept because FreeType hands a callback
// only the new points, while onConic also needs where the curve starts.
struct DecomposeState {
    GlyphOutline* out;
    double lastX;
    double lastY;
};

int onMove(const FT_Vector* to, void* user)
{
    auto* s = static_cast<DecomposeState*>(user);
    s->out->push_back({Op::Move, {double(to->x), 0, 0}, {double(to->y), 0, 0}});
    s->lastX = double(to->x);
    s->lastY = double(to->y);
    // Zero tells FreeType to go on; a nonzero result from a callback would stop the decomposition.
    return 0;
}

int onLine(const FT_Vector* to, void* user)
{
    auto* s = static_cast<DecomposeState*>(user);
    s->out->push_back({Op::Line, {double(to->x), 0, 0}, {double(to->y), 0, 0}});
    s->lastX = double(to->x);
    s->lastY = double(to->y);
    return 0;
}

int onConic(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* s = static_cast<DecomposeState*>(user);
    // A quadratic curve is the cubic whose controls lie 2/3 of the way to
    // the quadratic control point.
    double cx = double(control->x), cy = double(control->y);
    double tx = double(to->x), ty = double(to->y);
    // For example, a start at 0, a control at 300 and an end at 600 give cubic controls at 200 and
    // 400.
    s->out->push_back({Op::Cubic,
                       {s->lastX + 2.0 / 3.0 * (cx - s->lastX), tx + 2.0 / 3.0 * (cx - tx), tx},
                       {s->lastY + 2.0 / 3.0 * (cy - s->lastY), ty + 2.0 / 3.0 * (cy - ty), ty}});
    s->lastX = tx;
    s->lastY = ty;
    return 0;
}

int onCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* s = static_cast<DecomposeState*>(user);
    s->out->push_back(
        {Op::Cubic, {double(c1->x), double(c2->x), double(to->x)}, {double(c1->y), double(c2->y), double(to->y)}});
    s->lastX = double(to->x);
    s->lastY = double(to->y);
    return 0;
}

// One per thread: FreeType faces must not be shared between threads.
class FontSet {
public:
    // Ends the process if the library or a font fails to open, so the other functions can use a
    // face without checking it for null.
    FontSet()
    {
        if (FT_Init_FreeType(&m_Library) != 0) {
            std::fprintf(stderr, "assetgen: FreeType does not start\n");
            std::exit(1);
        }
        for (int i = 0; i < FaceCount; ++i) {
            if (FT_New_Face(m_Library, FontFiles[i], 0, &m_Faces[i]) != 0) {
                std::fprintf(stderr, "assetgen: cannot open the font [%s]\n", FontFiles[i]);
                std::exit(1);
            }
        }
    }
    ~FontSet()
    {
        // Faces go before the library, because FT_Done_FreeType also destroys the faces it still
        // owns and their handles would then be dangling.
        for (auto* face : m_Faces)
            FT_Done_Face(face);
        FT_Done_FreeType(m_Library);
    }
    // A copy would hold the same FreeType handles and release them a second time.
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    FT_Face face(int index) const { return m_Faces[index]; }

    // The returned reference stays valid while other glyphs are added, since std::map does not
    // move its elements. A glyph that fails to load or is not an outline is cached as an empty
    // list and draws nothing.
    const GlyphOutline& outline(int faceIndex, unsigned glyph)
    {
        // The face sits above the 32 bits of the glyph index, so face 2 with glyph 5 becomes
        // 0x200000005 and equal glyph numbers in different faces do not collide.
        auto key = (uint64_t(faceIndex) << 32) | glyph;
        auto found = m_Outlines.find(key);
        if (found != m_Outlines.end())
            return found->second;
        GlyphOutline& out = m_Outlines[key];
        FT_Face f = m_Faces[faceIndex];
        // FT_LOAD_NO_SCALE yields font units, so no pixel size has to be set on the face first.
        if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0 &&
            f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Funcs funcs{};
            funcs.move_to = onMove;
            funcs.line_to = onLine;
            funcs.conic_to = onConic;
            funcs.cubic_to = onCubic;
            DecomposeState state{&out, 0, 0};
            FT_Outline_Decompose(&f->glyph->outline, &funcs, &state);
        }
        return out;
    }

    // Advance in font units.
    double advance(int faceIndex, unsigned glyph)
    {
        auto key = (uint64_t(faceIndex) << 32) | glyph;
        auto found = m_Advances.find(key);
        if (found != m_Advances.end())
            return found->second;
        FT_Face f = m_Faces[faceIndex];
        double value = 0;
        if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0)
            value = double(f->glyph->advance.x);
        m_Advances[key] = value;
        return value;
    }

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Faces[FaceCount] = {};
    std::map<uint64_t, GlyphOutline> m_Outlines;
    std::map<uint64_t, double> m_Advances;
};

FontSet& fonts()
{
    // Built on a thread's first use and destroyed when that thread ends, so references into it
    // must not be handed to another thread.
    thread_local FontSet set;
    return set;
}

// Pixels per font unit: at size 32, a face with 2048 units per em gives 1/64.
double unitScale(int face, double size)
{
    return size / double(fonts().face(face)->units_per_EM);
}

int primaryFace(FontWeight weight)
{
    return weight == FontWeight::Bold ? FaceBold : FaceRegular;
}

void setColor(cairo_t* cr, unsigned rgba)
{
    cairo_set_source_rgba(cr, ((rgba >> 24) & 0xFF) / 255.0, ((rgba >> 16) & 0xFF) / 255.0,
                          ((rgba >> 8) & 0xFF) / 255.0, (rgba & 0xFF) / 255.0);
}

// Yields at least one line: empty text gives one empty line, and a trailing newline adds an empty
// last line that still counts towards the height.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

bool hasGlyph(char32_t code, FontWeight weight)
{
    return FT_Get_Char_Index(fonts().face(primaryFace(weight)), code) != 0 ||
           FT_Get_Char_Index(fonts().face(FaceCjk), code) != 0;
}

TextLine layoutLine(const std::u32string& text, double size, FontWeight weight)
{
    TextLine line;
    line.ascent = fontAscent(size, weight);
    line.descent = fontDescent(size, weight);
    double pen = 0;
    for (char32_t code : text) {
        int face = primaryFace(weight);
        unsigned glyph = FT_Get_Char_Index(fonts().face(face), code);
        // Glyph 0 means the face lacks the character. If the CJK face lacks it too, glyph 0 of the
        // primary face is kept, so its missing-glyph shape takes the place.
        if (glyph == 0) {
            unsigned cjk = FT_Get_Char_Index(fonts().face(FaceCjk), code);
            if (cjk != 0) {
                face = FaceCjk;
                glyph = cjk;
            }
        }
        PlacedGlyph placed{face, glyph, code, pen, fonts().advance(face, glyph) * unitScale(face, size)};
        // Kerning moves this glyph and, through the pen, everything after it. The first glyph has
        // no left neighbour.
        if (!line.glyphs.empty())
            placed.x += kerning(line.glyphs.back(), placed, size);
        pen = placed.x + placed.advance;
        line.glyphs.push_back(placed);
    }
    line.width = pen;
    return line;
}

TextLine layoutLine(const std::string& utf8, double size, FontWeight weight)
{
    return layoutLine(engine::utf8ToUtf32(utf8), size, weight);
}

double kerning(const PlacedGlyph& left, const PlacedGlyph& right, double size)
{
    if (left.face != right.face)
        return 0;
    FT_Face f = fonts().face(left.face);
    if (!FT_HAS_KERNING(f))
        return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(f, left.glyph, right.glyph, FT_KERNING_UNSCALED, &delta) != 0)
        return 0;
    return double(delta.x) * unitScale(left.face, size);
}

double fontAscent(double size, FontWeight weight)
{
    FT_Face f = fonts().face(primaryFace(weight));
    return double(f->ascender) * unitScale(primaryFace(weight), size);
}

double fontDescent(double size, FontWeight weight)
{
    FT_Face f = fonts().face(primaryFace(weight));
    // FreeType gives the descender as a negative number below the baseline; the sign is flipped so
    // that ascent plus descent is the line height.
    return -double(f->descender) * unitScale(primaryFace(weight), size);
}

void appendGlyphPath(cairo_t* cr, int face, unsigned glyph, double size, double x, double baseline)
{
    const GlyphOutline& outline = fonts().outline(face, glyph);
    double s = unitScale(face, size);
    for (const PathOp& op : outline) {
        switch (op.op) {
        case Op::Move:
            // Closes the previous contour so its stroke joins at the start point. Without a
            // current point this does nothing.
            cairo_close_path(cr);
            // Font y grows upwards and cairo's downwards, hence the subtraction: y 1024 at scale
            // 1/64 lands 16 pixels above the baseline.
            cairo_move_to(cr, x + op.x[0] * s, baseline - op.y[0] * s);
            break;
        case Op::Line:
            cairo_line_to(cr, x + op.x[0] * s, baseline - op.y[0] * s);
            break;
        case Op::Cubic:
            cairo_curve_to(cr, x + op.x[0] * s, baseline - op.y[0] * s, x + op.x[1] * s, baseline - op.y[1] * s,
                           x + op.x[2] * s, baseline - op.y[2] * s);
            break;
        }
    }
    cairo_close_path(cr);
}

void appendLinePath(cairo_t* cr, const TextLine& line, double size, double x, double baseline)
{
    for (const auto& g : line.glyphs)
        appendGlyphPath(cr, g.face, g.glyph, size, x + g.x, baseline);
}

void measureText(const std::string& utf8, const TextStyle& style, double& width, double& height)
{
    auto lines = splitLines(utf8);
    width = 0;
    for (const auto& text : lines)
        width = std::max(width, layoutLine(text, style.size, style.weight).width);
    double lineHeight = (fontAscent(style.size, style.weight) + fontDescent(style.size, style.weight));
    height = lineHeight * double(lines.size());
    width += 2 * style.outlineWidth;
    // Two lines of height 40 with outline width 2 and shadow offset 3 come to 80 + 4 + 3 = 87.
    height += 2 * style.outlineWidth + std::abs(style.shadowDy);
}

void drawText(cairo_t* cr, const std::string& utf8, double cx, double cy, TextStyle style, double maxWidth)
{
    auto lines = splitLines(utf8);
    if (maxWidth > 0) {
        double width = 0, height = 0;
        measureText(utf8, style, width, height);
        if (width > maxWidth) {
            // Text width and outline both scale linearly, so one step is enough: 400 wide against
            // a limit of 300 gives 0.75, turning size 32 into 24. The style is a by-value copy, so
            // the caller's is untouched.
            double shrink = maxWidth / width;
            style.size *= shrink;
            style.outlineWidth *= shrink;
        }
    }
    double ascent = fontAscent(style.size, style.weight);
    double descent = fontDescent(style.size, style.weight);
    double lineHeight = ascent + descent;
    // Centre on the cap height rather than the full line box, which looks
    // centred for Latin captions and is close for CJK.
    double capShift = style.size * 0.36;
    // Half of the extra lines' height is taken off so the block stays centred: three lines of
    // height 40 start 40 above where a single line would sit.
    double firstBaseline = cy + capShift - lineHeight * double(lines.size() - 1) / 2.0;

    cairo_save(cr);
    // The path is not part of the state cairo_save keeps, so whatever path the caller had is
    // discarded here.
    cairo_new_path(cr);
    for (size_t i = 0; i < lines.size(); ++i) {
        TextLine line = layoutLine(lines[i], style.size, style.weight);
        appendLinePath(cr, line, style.size, cx - line.width / 2.0, firstBaseline + lineHeight * double(i));
    }
    // Filling consumes the current path, so a copy is kept to draw the same shape for the shadow
    // and again for the text.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (style.shadowDy != 0) {
        cairo_save(cr);
        cairo_new_path(cr);
        // The copy holds user-space coordinates, so translating before appending it is what shifts
        // the shadow.
        cairo_translate(cr, 0, style.shadowDy);
        cairo_append_path(cr, path);
        setColor(cr, style.shadow);
        if (style.outlineWidth > 0) {
            // A stroke is centred on the edge, so double the width leaves outlineWidth visible
            // outside the glyph.
            cairo_set_line_width(cr, style.outlineWidth * 2);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_new_path(cr);
        cairo_append_path(cr, path);
    }
    // A transparent outline is skipped here, though its width still thickens the shadow above.
    if (style.outlineWidth > 0 && (style.outline & 0xFF) != 0) {
        setColor(cr, style.outline);
        cairo_set_line_width(cr, style.outlineWidth * 2);
        cairo_stroke_preserve(cr);
    }
    // The fill comes last so that it covers the inner half of the outline stroke.
    setColor(cr, style.fill);
    cairo_fill(cr);
    cairo_path_destroy(path);
    cairo_restore(cr);
}

} // namespace AssetGen
