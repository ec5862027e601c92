/*
 * Wraps cairo in small drawing helpers that go from measuring a drawing, through paths and fills,
 * to a finished PNG. paintSurface runs a callback on a temporary Canvas and passes the resulting
 * surface to the caller, who can give it to writePng. The fitting functions first run a callback
 * into a recording surface, read how far its ink reaches, then replay it scaled. Shape functions
 * only add to the context's current path, while fillStroke, gradientStroke and the panel and
 * button painters consume that path and leave their last colour as the source. Callers must
 * therefore build a path first and paint it next.
 */
#include "Paint.h"

#include "Util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace AssetGen {

namespace {
constexpr double Pi = 3.14159265358979323846;
// Returns one 8-bit channel as 0 to 1: shift 16 is red, 8 green and 0 blue. The mask drops any
// higher bits, so 0xFF8000 at shift 8 gives 128 / 255, about 0.5.
double channel(unsigned rgb, int shift)
{
    return double((rgb >> shift) & 0xFF) / 255.0;
}
} // namespace

Canvas::Canvas(int width, int height)
    : m_Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), m_Cr(cairo_create(m_Surface))
{
    cairo_set_line_join(m_Cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(m_Cr, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas()
{
    cairo_destroy(m_Cr);
    if (m_Surface)
        cairo_surface_destroy(m_Surface);
}

// The caller gets the reference that the destructor would have dropped and must destroy the
// surface. Clearing m_Surface makes the destructor skip it, while m_Cr keeps its own reference
// until it is destroyed. The flush completes pending drawing before the pixels are read elsewhere.
cairo_surface_t* Canvas::take()
{
    cairo_surface_flush(m_Surface);
    cairo_surface_t* surface = m_Surface;
    m_Surface = nullptr;
    return surface;
}

cairo_surface_t* paintSurface(int width, int height, const Draw& draw)
{
    Canvas canvas(width, height);
    cairo_save(canvas.cr());
    draw(canvas.cr());
    cairo_restore(canvas.cr());
    return canvas.take();
}

namespace {

// Runs draw on an unbounded recording surface and reports the box its ink covers, stroke widths
// included. Joins and caps are set as in Canvas, so the measured strokes match painted ones. The
// caller owns the returned recording.
cairo_surface_t* record(const Draw& draw, double& x, double& y, double& w, double& h)
{
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* rc = cairo_create(recording);
    cairo_set_line_join(rc, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(rc, CAIRO_LINE_CAP_ROUND);
    draw(rc);
    cairo_destroy(rc);
    cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
    return recording;
}

// Starts at 1 and only shrinks, so small drawings are not enlarged. Ink reaching 60 left of the
// anchor with 30 of room gives 30 / 60 = 0.5. A side the ink does not reach sets no limit, so an
// empty drawing keeps scale 1.
double scaleFor(double x, double y, double w, double h, double left, double right, double up, double down)
{
    double scale = 1.0;
    if (x < 0)
        scale = std::min(scale, left / -x);
    if (x + w > 0)
        scale = std::min(scale, right / (x + w));
    // Ink below the room under the anchor (feet drawn a little low) lifts
    // the drawing, so the lowest ink sits on the anchor's line.
    if (scale * (y + h) > down)
        scale = std::min(scale, (up + down) / h);
    // The room above counts on its own only when no lift is needed. With up 90, down 10 and ink
    // from -80 to 20, the height of 100 just fits at scale 1; drawScaled then lifts it by 10, to
    // -90 to 10.
    if (scale * (y + h) <= down && y < 0)
        scale = std::min(scale, up / -y);
    return scale;
}

} // namespace

double fitScale(double left, double right, double up, double down, const Draw& draw)
{
    double x = 0, y = 0, w = 0, h = 0;
    cairo_surface_t* recording = record(draw, x, y, w, h);
    cairo_surface_destroy(recording);
    return scaleFor(x, y, w, h, left, right, up, down);
}

void drawScaled(cairo_t* cr, double scale, double down, const Draw& draw)
{
    double x = 0, y = 0, w = 0, h = 0;
    cairo_surface_t* recording = record(draw, x, y, w, h);
    double lift = std::min(0.0, down - scale * (y + h));
    cairo_save(cr);
    cairo_translate(cr, 0, lift);
    cairo_scale(cr, scale, scale);
    // The recording is replayed through the scaled matrix as drawing commands, so edges stay
    // sharp. The restore afterwards also brings back the caller's source.
    cairo_set_source_surface(cr, recording, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(recording);
}

// draw runs twice, once here to measure and once inside drawScaled, so it must produce the same
// ink each time.
void drawFitted(cairo_t* cr, double left, double right, double up, double down, const Draw& draw)
{
    double x = 0, y = 0, w = 0, h = 0;
    cairo_surface_t* recording = record(draw, x, y, w, h);
    cairo_surface_destroy(recording);
    drawScaled(cr, scaleFor(x, y, w, h, left, right, up, down), down, draw);
}

bool writePng(const std::string& path, cairo_surface_t* surface)
{
    if (!makeParentDirs(path))
        return false;
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "assetgen: cannot write [%s]\n", path.c_str());
        return false;
    }
    return true;
}

void color(cairo_t* cr, unsigned rgb, double alpha)
{
    cairo_set_source_rgba(cr, channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), alpha);
}

// Blends each channel linearly and rounds it: black to white at t = 0.25 gives 63.75, so 64 and
// 0x404040. Keep t within 0 to 1, since the result is not clamped and would spill into
// neighbouring channels.
unsigned mix(unsigned a, unsigned b, double t)
{
    unsigned out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double v = channel(a, shift) * (1 - t) + channel(b, shift) * t;
        out |= unsigned(std::lround(v * 255.0)) << shift;
    }
    return out;
}

unsigned lighter(unsigned rgb, double amount)
{
    return mix(rgb, 0xFFFFFF, amount);
}
unsigned darker(unsigned rgb, double amount)
{
    return mix(rgb, 0x000000, amount);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Limits the radius to half the shorter side, so opposite corners meet but do not overlap; a
    // large r gives a pill. cairo joins the four arcs with the straight edges.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -Pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, Pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, Pi / 2, Pi);
    cairo_arc(cr, x + r, y + r, r, Pi, 3 * Pi / 2);
    cairo_close_path(cr);
}

// Scales a unit circle, then restores the matrix before anyone strokes the path, so the outline
// keeps an even width. Both radii must be nonzero, because cairo rejects a zero scale.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation)
{
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Starts straight up and alternates outer and inner corners. Five points give ten corners,
        // 36 degrees apart.
        double angle = rotation - Pi / 2 + Pi * i / points;
        double r = i % 2 == 0 ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
        else
            cairo_line_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double size)
{
    double s = size / 2;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.95);
    cairo_curve_to(cr, cx - s * 1.25, cy + s * 0.1, cx - s * 1.05, cy - s * 0.95, cx, cy - s * 0.45);
    cairo_curve_to(cr, cx + s * 1.05, cy - s * 0.95, cx + s * 1.25, cy + s * 0.1, cx, cy + s * 0.95);
    cairo_close_path(cr);
}

void fillStroke(cairo_t* cr, unsigned fill, unsigned stroke, double width, double alpha)
{
    color(cr, fill, alpha);
    // The outline is centred on the path's edge, so half of its width covers the fill. A width of
    // 0 leaves the fill alone.
    if (width > 0) {
        cairo_fill_preserve(cr);
        color(cr, stroke, alpha);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

void verticalGradient(cairo_t* cr, double y0, double y1, unsigned top, unsigned bottom, double alpha)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, channel(top, 16), channel(top, 8), channel(top, 0), alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, channel(bottom, 16), channel(bottom, 8), channel(bottom, 0), alpha);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so ours can go at once. Beyond y0 and y1
    // the end colours continue.
    cairo_pattern_destroy(pattern);
}

void gradientStroke(cairo_t* cr, double y0, double y1, unsigned top, unsigned bottom, unsigned stroke, double width)
{
    verticalGradient(cr, y0, y1, top, bottom);
    cairo_fill_preserve(cr);
    color(cr, stroke);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void softEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, unsigned rgb, double alpha)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 0.55, channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), alpha * 0.8);
    cairo_pattern_add_color_stop_rgba(pattern, 1, channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), 0);
    cairo_set_source(cr, pattern);
    // The arc extends whatever path is pending, so call this with an empty path.
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

void softRectShadow(cairo_t* cr, double x, double y, double w, double h, double r, double alpha)
{
    // Stacked translucent outlines approximate a blur cheaply.
    for (int i = 6; i >= 1; --i) {
        double grow = i * 1.5;
        roundRect(cr, x - grow, y - grow + 5, w + 2 * grow, h + 2 * grow, r + grow);
        // Six layers overlap in the middle and fewer towards the rim, which makes the fade. At
        // alpha 0.35 the middle reaches about 0.30, since translucent layers do not simply add up.
        color(cr, 0x000000, alpha / 6.0);
        cairo_fill(cr);
    }
}

void panel(cairo_t* cr, double x, double y, double w, double h, double r, unsigned top, unsigned bottom,
           unsigned border, double borderWidth)
{
    roundRect(cr, x, y, w, h, r);
    verticalGradient(cr, y, y + h, top, bottom);
    cairo_fill_preserve(cr);
    color(cr, border);
    cairo_set_line_width(cr, borderWidth);
    cairo_stroke(cr);
    // Keeps the rim clear of the border: with a border of 5 the inset is 5.5, so the 2 wide rim
    // starts 4.5 in, while the border ends 2.5 in.
    double inset = borderWidth * 0.5 + 3;
    roundRect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::max(2.0, r - inset));
    color(cr, 0xFFFFFF, 0.22);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void button(cairo_t* cr, double w, double h, unsigned base, bool pressed, const std::function<void(double)>& content)
{
    const double depth = 8;
    // Leaves room for the outline and for the side below the face. For 200 x 90 the face is 192 x
    // 74, from y 3 to 77, and the side ends at 85. Pressing moves the face down by 6 of the 8, so
    // a sliver of side still shows, and content gets y 46 instead of 40.
    double x = 4, y = 3, bw = w - 8, bh = h - 8 - depth;
    double r = bh / 2;
    double drop = pressed ? depth - 2 : 0;
    // Side (the button's thickness), then the face.
    roundRect(cr, x, y + depth, bw, bh, r);
    color(cr, darker(base, 0.45));
    cairo_fill(cr);
    unsigned face = pressed ? darker(base, 0.12) : base;
    roundRect(cr, x, y + drop, bw, bh, r);
    verticalGradient(cr, y + drop, y + drop + bh, lighter(face, 0.25), face);
    cairo_fill_preserve(cr);
    color(cr, darker(base, 0.55));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Gloss on the upper half.
    roundRect(cr, x + 10, y + drop + 5, bw - 20, bh * 0.38, bh * 0.19);
    color(cr, 0xFFFFFF, 0.28);
    cairo_fill(cr);
    content(y + drop + bh / 2);
}

void roundButton(cairo_t* cr, double size, unsigned base, bool pressed,
                 const std::function<void(double, double, double)>& icon)
{
    const double depth = 6;
    // Fits face, side and outline into the square: size 90 gives r 39 and a centre at y 42, and
    // the side ends at 87. The first arc below needs an empty path, as it would join a pending
    // one.
    double r = (size - depth - 6) / 2;
    double cx = size / 2, cy = 3 + r;
    double drop = pressed ? depth - 2 : 0;
    cairo_arc(cr, cx, cy + depth, r, 0, 2 * Pi);
    color(cr, darker(base, 0.45));
    cairo_fill(cr);
    unsigned face = pressed ? darker(base, 0.12) : base;
    cairo_arc(cr, cx, cy + drop, r, 0, 2 * Pi);
    verticalGradient(cr, cy + drop - r, cy + drop + r, lighter(face, 0.3), face);
    cairo_fill_preserve(cr);
    color(cr, darker(base, 0.55));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    ellipse(cr, cx, cy + drop - r * 0.45, r * 0.62, r * 0.32);
    color(cr, 0xFFFFFF, 0.25);
    cairo_fill(cr);
    icon(cx, cy + drop, r);
}

} // namespace AssetGen
