// Buttons, boxes, icons and captions of the play scene and the menus. Sizes
// follow the positions the layouts give: cards 150 apart with stars at
// W - 193 + 49 i, buff slots 130 by 156 apart, boxes holding titles at 927.
#include "Art.h"
#include "Text.h"
#include "Util.h"

#include <cmath>
#include <cstdio>

namespace AssetGen {

namespace {

// Used as radians for cairo. Angles grow from the positive x axis towards positive y, and y points
// down here, so Pi to 2 * Pi is the upper half of a circle and a positive rotation turns clockwise
// on the picture.
constexpr double Pi = 3.14159265358979323846;
// The named colours are 0xRRGGBB with no alpha byte. TextStyle takes 0xRRGGBBAA instead, so a
// colour from this list has to pass through rgba() before it goes into a caption.
constexpr unsigned Ink = 0x2A1E2E;
constexpr unsigned Gold = 0xF7C531;
constexpr unsigned Blue = 0x3E7BE0;
constexpr unsigned Green = 0x4CB85A;
constexpr unsigned Red = 0xE0504A;
constexpr unsigned Purple = 0x8A5AD8;
constexpr unsigned Navy = 0x243456;

// Outline and shadow grow with the letters but never drop below 2 pixels, so small captions keep a
// visible edge. Size 52 gets an outline of 52 / 12 = 4.33, while size 26 gets a shadow of 2
// because 26 / 14 is only 1.86. The default outline is Ink with a full alpha byte. Callers change
// fill or outline on the returned copy.
TextStyle caption(double size, unsigned outline = 0x2A1E2EFF)
{
    TextStyle style;
    style.size = size;
    style.weight = FontWeight::Bold;
    style.fill = 0xFFFFFFFF;
    style.outline = outline;
    style.outlineWidth = std::max(2.0, size / 12);
    style.shadowDy = std::max(2.0, size / 14);
    return style;
}

// Moves the three colour bytes up and sets alpha to 255: 0x3E7BE0 becomes 0x3E7BE0FF. A value that
// already carries alpha must not be passed, since the shift would push its red byte out.
unsigned rgba(unsigned rgb)
{
    return (rgb << 8) | 0xFF;
}

// Painted back to front: a dark disc set lower by a tenth of the radius, which shows as the coin's
// thick lower rim, then the face, an inner ring and a star. Each path has to be used up before the
// next arc, because cairo_arc draws a line from any current point that is left over.
void coinShape(cairo_t* cr, double cx, double cy, double r)
{
    cairo_arc(cr, cx, cy + r * 0.1, r, 0, 2 * Pi);
    color(cr, 0xB07A10);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * Pi);
    gradientStroke(cr, cy - r, cy + r, 0xFFE680, 0xF0A820, 0x8A5A10, std::max(2.0, r * 0.1));
    cairo_arc(cr, cx, cy, r * 0.68, 0, 2 * Pi);
    color(cr, 0xD08A10, 0.8);
    cairo_set_line_width(cr, std::max(1.5, r * 0.08));
    cairo_stroke(cr);
    starPath(cr, cx, cy, r * 0.42, r * 0.18, 5);
    color(cr, 0xFFF4B0);
    cairo_fill(cr);
}

// Draws the same outline for a won and a missing star, so the two pictures can be swapped without
// a jump. The tint counts only when the star is on; the off state uses fixed greys. The small pale
// star at the upper left is the shine, kept in both states but much fainter when off.
void bigStar(cairo_t* cr, double cx, double cy, double r, bool on, unsigned tint = Gold)
{
    starPath(cr, cx, cy + r * 0.08, r, r * 0.48, 5);
    color(cr, on ? darker(tint, 0.35) : 0x2A2A38);
    cairo_fill(cr);
    starPath(cr, cx, cy, r, r * 0.48, 5);
    if (on)
        gradientStroke(cr, cy - r, cy + r, lighter(tint, 0.5), tint, darker(tint, 0.5), std::max(2.0, r * 0.08));
    else
        gradientStroke(cr, cy - r, cy + r, 0x8A8A9A, 0x5A5A6A, 0x2A2A38, std::max(2.0, r * 0.08));
    starPath(cr, cx - r * 0.1, cy - r * 0.15, r * 0.35, r * 0.16, 5);
    color(cr, 0xFFFFFF, on ? 0.45 : 0.15);
    cairo_fill(cr);
}

// One open line stroked twice: wide in Ink, then narrower in the fill colour. The difference in
// width is the border, (0.3 - 0.18) / 2 = 0.06 of s on each side, so about 3 pixels at s = 52.
void checkMark(cairo_t* cr, double cx, double cy, double s, unsigned fill)
{
    cairo_move_to(cr, cx - s * 0.45, cy);
    cairo_line_to(cr, cx - s * 0.12, cy + s * 0.32);
    cairo_line_to(cr, cx + s * 0.5, cy - s * 0.38);
    color(cr, Ink);
    cairo_set_line_width(cr, s * 0.3);
    // The preserving stroke keeps the path for the second, narrower pass; a plain stroke would
    // clear it and the coloured line would not appear.
    cairo_stroke_preserve(cr);
    color(cr, fill);
    cairo_set_line_width(cr, s * 0.18);
    cairo_stroke(cr);
}

// The shackle comes first and the body second, because the body has to cover the shackle's open
// ends: they stop at cy - 0.1 s, just below the body's top edge at cy - 0.12 s.
void padlock(cairo_t* cr, double cx, double cy, double s, unsigned body)
{
    cairo_arc(cr, cx, cy - s * 0.1, s * 0.28, Pi, 2 * Pi);
    color(cr, Ink);
    cairo_set_line_width(cr, s * 0.16);
    cairo_stroke_preserve(cr);
    color(cr, 0xC8CED8);
    cairo_set_line_width(cr, s * 0.09);
    cairo_stroke(cr);
    roundRect(cr, cx - s * 0.42, cy - s * 0.12, s * 0.84, s * 0.62, s * 0.12);
    gradientStroke(cr, cy - s * 0.12, cy + s * 0.5, lighter(body, 0.3), body, Ink, 3);
    cairo_arc(cr, cx, cy + s * 0.12, s * 0.08, 0, 2 * Pi);
    cairo_move_to(cr, cx, cy + s * 0.12);
    cairo_line_to(cr, cx, cy + s * 0.3);
    color(cr, Ink);
    cairo_set_line_width(cr, s * 0.07);
    cairo_stroke(cr);
}

// Sixteen arcs of Pi / 8 each go once round the circle, alternating between r and 0.78 r, which
// gives eight teeth. The flanks are not drawn explicitly: cairo_arc joins its start to the
// previous point with a straight line.
void gearIcon(cairo_t* cr, double cx, double cy, double r)
{
    // A current point left from earlier drawing would be joined to the first tooth, so the path
    // starts empty.
    cairo_new_path(cr);
    for (int i = 0; i < 16; ++i) {
        double a0 = i * Pi / 8, rr = i % 2 == 0 ? r : r * 0.78;
        cairo_arc(cr, cx, cy, rr, a0 - Pi / 16, a0 + Pi / 16);
    }
    cairo_close_path(cr);
    // Without a new sub path the closing point of the rim would be joined to the hole by a line,
    // which would then be stroked too.
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, r * 0.35, 2 * Pi, 0);
    // Even-odd filling leaves the inner circle open, so the button shows through the hub. The rule
    // belongs to the context and not to the path, so it is set back afterwards; later shapes with
    // overlapping parts, such as the cross in gamepadIcon, would otherwise get holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fillStroke(cr, 0xFFFFFF, Ink, 2.5);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void trophyIcon(cairo_t* cr, double cx, double cy, double r)
{
    cairo_move_to(cr, cx - r * 0.55, cy - r * 0.6);
    cairo_line_to(cr, cx + r * 0.55, cy - r * 0.6);
    cairo_curve_to(cr, cx + r * 0.55, cy + r * 0.1, cx + r * 0.2, cy + r * 0.2, cx + r * 0.1, cy + r * 0.3);
    cairo_line_to(cr, cx - r * 0.1, cy + r * 0.3);
    cairo_curve_to(cr, cx - r * 0.2, cy + r * 0.2, cx - r * 0.55, cy + r * 0.1, cx - r * 0.55, cy - r * 0.6);
    cairo_close_path(cr);
    fillStroke(cr, 0xFFE680, Ink, 2.5);
    // The step of 2 makes side take the values -1 and 1, so one body draws the left and the right
    // handle. The same loop is used for other mirrored pairs below.
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, cx + side * r * 0.6, cy - r * 0.3, r * 0.22, 0, 2 * Pi);
        color(cr, Ink);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    roundRect(cr, cx - r * 0.4, cy + r * 0.3, r * 0.8, r * 0.35, 3);
    fillStroke(cr, 0xFFFFFF, Ink, 2.5);
}

void houseIcon(cairo_t* cr, double cx, double cy, double r)
{
    cairo_move_to(cr, cx - r * 0.7, cy - r * 0.05);
    cairo_line_to(cr, cx, cy - r * 0.7);
    cairo_line_to(cr, cx + r * 0.7, cy - r * 0.05);
    cairo_line_to(cr, cx + r * 0.5, cy - r * 0.05);
    cairo_line_to(cr, cx + r * 0.5, cy + r * 0.6);
    cairo_line_to(cr, cx - r * 0.5, cy + r * 0.6);
    cairo_line_to(cr, cx - r * 0.5, cy - r * 0.05);
    cairo_close_path(cr);
    fillStroke(cr, 0xFFFFFF, Ink, 2.5);
    roundRect(cr, cx - r * 0.15, cy + r * 0.15, r * 0.3, r * 0.45, 3);
    color(cr, Red);
    cairo_fill(cr);
}

// The animal faces left: body first, then the shell over it, the spiral on the shell, and two
// feelers that share one foot and spread at the tips.
void snailIcon(cairo_t* cr, double cx, double cy, double r)
{
    roundRect(cr, cx - r * 0.75, cy + r * 0.15, r * 1.4, r * 0.3, r * 0.15);
    fillStroke(cr, 0xB8F0A0, Ink, 2.5);
    cairo_arc(cr, cx + 0.05 * r, cy - r * 0.05, r * 0.45, 0, 2 * Pi);
    fillStroke(cr, 0xF2A04A, Ink, 2.5);
    cairo_move_to(cr, cx + 0.05 * r, cy - r * 0.05);
    // The spiral is 29 short lines, 0.35 radians apart, with the radius growing in step with i. It
    // ends after 10.15 radians, about 1.6 turns, at 0.367 r, which stays inside the shell's radius
    // of 0.45 r.
    for (int i = 1; i < 30; ++i) {
        double a = i * 0.35, rr = r * 0.38 * i / 30.0;
        cairo_line_to(cr, cx + 0.05 * r + std::cos(a) * rr, cy - r * 0.05 + std::sin(a) * rr);
    }
    color(cr, Ink);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int k = 0; k < 2; ++k) {
        cairo_move_to(cr, cx - r * 0.6, cy + r * 0.15);
        cairo_line_to(cr, cx - r * (0.7 + 0.12 * k), cy - r * 0.35);
    }
    color(cr, Ink);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

void cannonIcon(cairo_t* cr, double cx, double cy, double r)
{
    // Barrel and muzzle ring are drawn level around the origin and turned together by -0.5
    // radians, which lifts the right end. The restore must come before the wheel and the muzzle
    // flash, whose positions are given in unturned coordinates.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.5);
    roundRect(cr, -r * 0.7, -r * 0.28, r * 1.4, r * 0.56, r * 0.25);
    gradientStroke(cr, -r * 0.28, r * 0.28, 0x7A7A8A, 0x33333E, Ink, 3);
    roundRect(cr, r * 0.55, -r * 0.34, r * 0.22, r * 0.68, 4);
    fillStroke(cr, 0x55555F, Ink, 2.5);
    cairo_restore(cr);
    cairo_arc(cr, cx - r * 0.25, cy + r * 0.45, r * 0.32, 0, 2 * Pi);
    fillStroke(cr, 0x9A6A3A, Ink, 3);
    cairo_arc(cr, cx - r * 0.25, cy + r * 0.45, r * 0.1, 0, 2 * Pi);
    color(cr, Ink);
    cairo_fill(cr);
    starPath(cr, cx + r * 0.72, cy - r * 0.62, r * 0.28, r * 0.12, 7);
    fillStroke(cr, 0xFFE15A, 0xFF7A1A, 2);
}

// r is half the width, while half the height is 0.7 r, so the screen is wider than the other
// icons: r = 20 gives 40 by 28 pixels.
void playIcon(cairo_t* cr, double cx, double cy, double r)
{
    roundRect(cr, cx - r, cy - r * 0.7, r * 2, r * 1.4, r * 0.3);
    fillStroke(cr, 0xFFFFFF, Ink, 2.5);
    cairo_move_to(cr, cx - r * 0.3, cy - r * 0.4);
    cairo_line_to(cr, cx + r * 0.45, cy);
    cairo_line_to(cr, cx - r * 0.3, cy + r * 0.4);
    cairo_close_path(cr);
    color(cr, Red);
    cairo_fill(cr);
}

void gamepadIcon(cairo_t* cr, double cx, double cy, double r)
{
    roundRect(cr, cx - r, cy - r * 0.55, r * 2, r * 1.1, r * 0.5);
    fillStroke(cr, 0xFFFFFF, Ink, 2.5);
    // The two bars of the cross share the centre (cx - 0.45 r, cy) and are filled as one path.
    // Their overlap stays solid only under the winding fill rule.
    cairo_rectangle(cr, cx - r * 0.7, cy - r * 0.08, r * 0.5, r * 0.16);
    cairo_rectangle(cr, cx - r * 0.53, cy - r * 0.25, r * 0.16, r * 0.5);
    color(cr, Ink);
    cairo_fill(cr);
    cairo_arc(cr, cx + r * 0.45, cy - r * 0.12, r * 0.12, 0, 2 * Pi);
    color(cr, Green);
    cairo_fill(cr);
    cairo_arc(cr, cx + r * 0.7, cy + r * 0.12, r * 0.12, 0, 2 * Pi);
    color(cr, Red);
    cairo_fill(cr);
}

// Only builds the path; the caller has to fill or stroke it. dir mirrors the x offsets, so with
// left set the tip lies at cx - w / 2 and the shaft ends at cx + w / 2.
void arrowShape(cairo_t* cr, double cx, double cy, double w, double h, bool left)
{
    double dir = left ? -1 : 1;
    cairo_move_to(cr, cx + dir * w / 2, cy);
    cairo_line_to(cr, cx - dir * w * 0.1, cy - h / 2);
    cairo_line_to(cr, cx - dir * w * 0.1, cy - h * 0.2);
    cairo_line_to(cr, cx - dir * w / 2, cy - h * 0.2);
    cairo_line_to(cr, cx - dir * w / 2, cy + h * 0.2);
    cairo_line_to(cr, cx - dir * w * 0.1, cy + h * 0.2);
    cairo_line_to(cr, cx - dir * w * 0.1, cy + h / 2);
    cairo_close_path(cr);
}

// The sword is laid out upright around the origin, with its tip at (0, -0.95 r), and the turn of
// Pi / 4 brings that tip to the upper right. The saved state keeps the move and the turn away from
// whatever the caller draws next.
void swordIcon(cairo_t* cr, double cx, double cy, double r, unsigned blade, bool glow)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, Pi / 4);
    // Painted before the blade so that the light lies behind it.
    if (glow)
        softEllipse(cr, 0, -r * 0.2, r * 0.5, r * 1.0, 0x7FD8FF, 0.6);
    cairo_move_to(cr, -r * 0.12, r * 0.35);
    cairo_line_to(cr, -r * 0.12, -r * 0.75);
    cairo_line_to(cr, 0, -r * 0.95);
    cairo_line_to(cr, r * 0.12, -r * 0.75);
    cairo_line_to(cr, r * 0.12, r * 0.35);
    cairo_close_path(cr);
    gradientStroke(cr, -r, r * 0.35, 0xFFFFFF, blade, Ink, 2.5);
    roundRect(cr, -r * 0.38, r * 0.32, r * 0.76, r * 0.14, 3);
    fillStroke(cr, Gold, Ink, 2);
    roundRect(cr, -r * 0.08, r * 0.45, r * 0.16, r * 0.4, 3);
    fillStroke(cr, 0x6A3A20, Ink, 2);
    cairo_restore(cr);
}

// The outline runs from the top point down the right side and back up the left with mirrored
// control points, so a change to one half has to be repeated in the other. With stars = 0 the
// shield stays plain.
void shieldIcon(cairo_t* cr, double cx, double cy, double r, unsigned fill, int stars)
{
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + r * 0.5, cy - r * 0.75, cx + r * 0.8, cy - r * 0.8, cx + r * 0.85, cy - r * 0.75);
    cairo_curve_to(cr, cx + r * 0.9, cy + r * 0.1, cx + r * 0.5, cy + r * 0.7, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.5, cy + r * 0.7, cx - r * 0.9, cy + r * 0.1, cx - r * 0.85, cy - r * 0.75);
    cairo_curve_to(cr, cx - r * 0.8, cy - r * 0.8, cx - r * 0.5, cy - r * 0.75, cx, cy - r);
    cairo_close_path(cr);
    gradientStroke(cr, cy - r, cy + r, lighter(fill, 0.35), fill, Ink, 3);
    for (int i = 0; i < stars; ++i) {
        // Centres the row on cx whatever the count: three stars at r = 38 sit at -19, 0 and +19,
        // two at -9.5 and +9.5. The divisor must stay 2.0, since integer division would push a row
        // of two to the right.
        double x = cx + (i - (stars - 1) / 2.0) * r * 0.5;
        starPath(cr, x, cy - r * 0.05, r * 0.26, r * 0.11, 5);
        fillStroke(cr, 0xFFE680, 0x8A5A10, 1.5);
    }
}

void bombIcon(cairo_t* cr, double cx, double cy, double r)
{
    cairo_arc(cr, cx, cy + r * 0.1, r * 0.62, 0, 2 * Pi);
    gradientStroke(cr, cy - r * 0.5, cy + r * 0.7, 0x5A5A66, 0x22222A, Ink, 3);
    cairo_move_to(cr, cx + r * 0.3, cy - r * 0.45);
    cairo_curve_to(cr, cx + r * 0.45, cy - r * 0.8, cx + r * 0.7, cy - r * 0.7, cx + r * 0.75, cy - r * 0.9);
    color(cr, 0x8A6A3A);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    starPath(cr, cx + r * 0.75, cy - r * 0.9, r * 0.2, r * 0.08, 6);
    fillStroke(cr, 0xFFE15A, 0xFF7A1A, 1.5);
}

// The layers go glass, sand, then the two wooden bars, which come last so that they cover the
// glass edges at top and bottom.
void hourglassIcon(cairo_t* cr, double cx, double cy, double r)
{
    cairo_move_to(cr, cx - r * 0.5, cy - r * 0.75);
    cairo_line_to(cr, cx + r * 0.5, cy - r * 0.75);
    cairo_line_to(cr, cx + r * 0.08, cy);
    cairo_line_to(cr, cx + r * 0.5, cy + r * 0.75);
    cairo_line_to(cr, cx - r * 0.5, cy + r * 0.75);
    cairo_line_to(cr, cx - r * 0.08, cy);
    cairo_close_path(cr);
    fillStroke(cr, 0xE8F4FF, Ink, 2.5);
    cairo_move_to(cr, cx - r * 0.3, cy + r * 0.7);
    cairo_line_to(cr, cx, cy + r * 0.3);
    cairo_line_to(cr, cx + r * 0.3, cy + r * 0.7);
    cairo_close_path(cr);
    color(cr, Gold);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        roundRect(cr, cx - r * 0.62, cy + side * r * 0.75 - r * 0.08, r * 1.24, r * 0.16, 3);
        fillStroke(cr, 0x9A6A3A, Ink, 2);
    }
}

void stopwatchIcon(cairo_t* cr, double cx, double cy, double r)
{
    roundRect(cr, cx - r * 0.15, cy - r * 1.05, r * 0.3, r * 0.22, 3);
    fillStroke(cr, 0xC8CED8, Ink, 2.5);
    cairo_arc(cr, cx, cy, r * 0.82, 0, 2 * Pi);
    fillStroke(cr, 0xFFFFFF, Ink, 3.5);
    cairo_arc(cr, cx, cy, r * 0.62, 0, 2 * Pi);
    color(cr, 0x7FC8FF, 0.35);
    cairo_fill(cr);
    // Both hands start at the centre as separate sub paths, so a single stroke draws them with the
    // same width and colour.
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - r * 0.55);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * 0.38, cy + r * 0.18);
    color(cr, Ink);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

// The word is looked up here, when the picture is requested, and not when it is drawn. The letters
// take 0.36 of the height and an outline darkened from the button's own colour: a button 340 by
// 104 gets size 37.4 and passes 300 as the room for the text.
Art wordButton(const std::string& key, const std::string& language, int w, int h, unsigned base, bool pressed)
{
    std::string text = word(key, language);
    // The outer function outlives this call, so it holds copies. The inner one holds references to
    // those copies and to cr, so button() has to run it before it returns. It draws at the labelY
    // it is handed, not at a fixed height, so the label goes where button() puts it. The other
    // button builders follow the same pattern.
    return {w, h, [text, w, h, base, pressed](cairo_t* cr) {
                button(cr, w, h, base, pressed, [&](double labelY) {
                    drawText(cr, text, w / 2.0, labelY, caption(h * 0.36, rgba(darker(base, 0.6))), w - 40);
                });
            }};
}

// The icon function receives the context, a centre and a radius, and draws with nothing else, so
// any of the icons above fits. It gets 0.62 of the radius that roundButton hands over, which
// leaves a rim of the button free around it.
Art iconButton(int size, unsigned base, bool pressed, std::function<void(cairo_t*, double, double, double)> icon)
{
    return {size, size, [size, base, pressed, icon](cairo_t* cr) {
                roundButton(cr, size, base, pressed,
                            [&](double cx, double cy, double r) { icon(cr, cx, cy, r * 0.62); });
            }};
}

// Here the icon's radius comes from the height alone, 0.3 h, so a wider button does not enlarge
// it: 110 high gives 33, 100 high gives 30.
Art wideIconButton(int w, int h, unsigned base, bool pressed,
                   std::function<void(cairo_t*, double, double, double)> icon)
{
    return {w, h, [w, h, base, pressed, icon](cairo_t* cr) {
                button(cr, w, h, base, pressed, [&](double labelY) { icon(cr, w / 2.0, labelY, h * 0.3); });
            }};
}

// Centres the text in a picture of fixed size. The width given to drawText is 12 less than the
// picture, 6 pixels at each side, which long translations have to fit.
Art textPicture(const std::string& text, TextStyle style, int w, int h)
{
    return {w, h, [text, style, w, h](cairo_t* cr) { drawText(cr, text, w / 2.0, h / 2.0, style, w - 12); }};
}

// A caption sized to its text: the combo word follows the number, so it
// keeps no margin the number would have to jump.
Art fittedCaption(const std::string& text, TextStyle style, int h)
{
    // The width follows from the measured text, rounded up, plus 4 pixels at each side: a text
    // 181.3 wide gives 182 + 8 = 190. Measuring and drawing must use the same style, or the
    // picture and its letters no longer match. No width limit is passed when drawing, since the
    // picture was made to fit.
    double tw = 0, th = 0;
    measureText(text, style, tw, th);
    int w = int(std::ceil(tw)) + 8;
    return {w, h, [text, style, w, h](cairo_t* cr) { drawText(cr, text, w / 2.0, h / 2.0, style); }};
}

// Both states use the same size, 400 by 56, and the same letters; only the colours differ, so
// switching a caption on does not move it.
Art starCaption(const std::string& key, const std::string& language, bool on)
{
    std::string text = word(key, language);
    TextStyle style = caption(34);
    if (on) {
        style.fill = 0xFFE680FF;
        style.outline = 0x6A3A10FF;
    } else {
        style.fill = 0x9A9AAAFF;
        style.outline = 0x2A2A38FF;
    }
    return textPicture(text, style, 400, 56);
}

} // namespace

// The number in the name selects the drawing. It stays 0 when the name does not begin with the
// expected prefix and a number, and 0 falls to the default case, a plain gold star; a new buff
// number without a case gets that star as well. Text after the number is ignored.
Art buffIconArt(const std::string& iconName)
{
    int number = 0;
    std::sscanf(iconName.c_str(), "buff_%d", &number);
    return {92, 92, [number](cairo_t* cr) {
                // The centre of the 92 pixel square, with a radius that leaves 8 pixels free on
                // each side.
                double c = 46, r = 38;
                switch (number) {
                case 1:
                    shieldIcon(cr, c, c, r, Blue, 1);
                    break;
                case 2:
                    // Shifted down and to the left to make room for the "+1" in the upper right
                    // corner.
                    swordIcon(cr, c - 4, c + 4, r, 0xC8D0E0, false);
                    drawText(cr, "+1", c + 22, c - 22, caption(26, 0x6A1010FF));
                    break;
                case 3:
                    swordIcon(cr, c, c, r, 0x7FD8FF, true);
                    break;
                case 4:
                    hourglassIcon(cr, c, c, r);
                    break;
                case 5:
                    bombIcon(cr, c, c + 4, r);
                    // A wavy line on each side of the bomb, mirrored through side. Each is stroked
                    // within its own pass.
                    for (int side = -1; side <= 1; side += 2) {
                        cairo_move_to(cr, c + side * r * 0.85, c - r * 0.3);
                        cairo_curve_to(cr, c + side * r * 1.0, c - r * 0.1, c + side * r * 0.8, c + r * 0.1,
                                       c + side * r * 0.95, c + r * 0.3);
                        color(cr, Ink);
                        cairo_set_line_width(cr, 3);
                        cairo_stroke(cr);
                    }
                    break;
                case 6:
                    shieldIcon(cr, c, c, r, Purple, 2);
                    break;
                case 7:
                    cannonIcon(cr, c, c, r);
                    break;
                case 8:
                    shieldIcon(cr, c, c, r, 0xE8A020, 3);
                    break;
                case 9:
                    drawOpponentInBox(cr, "m0_stand1", 8, 4, 76, 86, 1);
                    break;
                default:
                    starPath(cr, c, c, r, r * 0.45, 5);
                    fillStroke(cr, Gold, Ink, 3);
                }
            }};
}

// Turns a file name into a size and a drawing function; nothing is painted here. The names are
// tested in order and the first match returns. The language matters only for pictures that look up
// a word, and that lookup happens now, so the drawing functions carry the finished text. They hold
// copies, because name and language are references that may be gone by the time they run.
Art interfaceArt(const std::string& name, const std::string& language)
{
    // ---- play scene, no words ----
    if (name == "life_line.png")
        return {640, 14, [](cairo_t* cr) {
                    // Twenty dashes, each 24 long in a step of 32. The first starts at 4 and the
                    // last ends at 636, so two strips set side by side keep the usual gap of 8
                    // across the seam.
                    for (int x = 0; x < 640; x += 32) {
                        roundRect(cr, x + 4, 3, 24, 8, 4);
                        color(cr, 0xFF5A5A, 0.9);
                        cairo_fill(cr);
                    }
                }};
    if (name == "btn_pause.png" || name == "btn_pause_press.png")
        return iconButton(84, Blue, name == "btn_pause_press.png", [](cairo_t* cr, double cx, double cy, double r) {
            for (int side = -1; side <= 1; side += 2) {
                // Each bar is 0.36 r wide and centred 0.32 r from the middle, which leaves a gap
                // of 0.28 r between them.
                roundRect(cr, cx + side * r * 0.32 - r * 0.18, cy - r * 0.6, r * 0.36, r * 1.2, r * 0.1);
                fillStroke(cr, 0xFFFFFF, Ink, 2.5);
            }
        });
    if (name == "icon_monster_count.png")
        return {92, 68, [](cairo_t* cr) { drawOpponentInBox(cr, "m1_deebay1", 6, 2, 80, 64, 2); }};
    if (name == "icon_timer.png")
        return {72, 76, [](cairo_t* cr) { stopwatchIcon(cr, 36, 42, 34); }};
    // In spite of the name the button shows the cannon, the same icon as buff 7; bombIcon is used
    // for buff 5.
    if (name == "btn_bomb.png")
        return iconButton(112, Red, false,
                          [](cairo_t* cr, double cx, double cy, double r) { cannonIcon(cr, cx, cy, r); });
    if (name == "valkan_heart_full.png")
        return {56, 52, [](cairo_t* cr) {
                    heartPath(cr, 28, 28, 46);
                    gradientStroke(cr, 4, 50, 0xFF7A8A, 0xD8283A, 0x6A1020, 3.5);
                    ellipse(cr, 18, 18, 7, 5);
                    color(cr, 0xFFFFFF, 0.7);
                    cairo_fill(cr);
                }};
    if (name == "dialog_box.png")
        return {150, 120, [](cairo_t* cr) {
                    // Round bubble above, tail down-left towards the hero's head.
                    ellipse(cr, 75, 40, 66, 36);
                    cairo_move_to(cr, 36, 62);
                    cairo_line_to(cr, 14, 112);
                    cairo_line_to(cr, 64, 72);
                    cairo_close_path(cr);
                    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                    fillStroke(cr, 0xFFFFFF, Ink, 4);
                    // A second white ellipse, 4 smaller in both radii, paints over the part of the
                    // tail's outline that lies inside the bubble, so the two read as one shape.
                    // The bubble's own outline reaches only 2 pixels inwards and so stays visible.
                    ellipse(cr, 75, 40, 62, 32);
                    color(cr, 0xFFFFFF);
                    cairo_fill(cr);
                }};
    if (name == "exclamation_mark.png")
        return {34, 64, [](cairo_t* cr) {
                    roundRect(cr, 7, 3, 20, 40, 10);
                    fillStroke(cr, Red, Ink, 3);
                    cairo_arc(cr, 17, 53, 8, 0, 2 * Pi);
                    fillStroke(cr, Red, Ink, 3);
                }};
    if (name == "shadow.png")
        return {140, 36, [](cairo_t* cr) { softEllipse(cr, 70, 18, 68, 16, 0x000000, 0.38); }};
    if (name == "slash.png")
        // The hit: a hot burst where the blade lands, two crossing streaks
        // through it, so a 0.2 s flash reads at once on any opponent.
        return {200, 200, [](cairo_t* cr) {
                    // The layers go from back to front: soft glow, large burst, pale inner burst,
                    // the two streaks, and a white core over their crossing.
                    softEllipse(cr, 100, 100, 96, 96, 0xFFB020, 0.55);
                    starPath(cr, 100, 100, 96, 34, 10, 0.15);
                    fillStroke(cr, 0xFFD23A, 0xFF6A10, 5);
                    starPath(cr, 100, 100, 62, 26, 10, -0.2);
                    color(cr, 0xFFF6C8);
                    cairo_fill(cr);
                    for (int k = 0; k < 2; ++k) {
                        cairo_save(cr);
                        cairo_translate(cr, 100, 100);
                        cairo_rotate(cr, k == 0 ? -0.75 : 0.75);
                        // Two curves between the same end points make a streak that tapers to
                        // nothing at both tips. Halfway along a curve lies at three quarters of
                        // its control height, here -12 and -3, so the streak is 9 pixels thick in
                        // the middle.
                        cairo_move_to(cr, -98, 0);
                        cairo_curve_to(cr, -30, -16, 30, -16, 98, 0);
                        cairo_curve_to(cr, 30, -4, -30, -4, -98, 0);
                        cairo_close_path(cr);
                        fillStroke(cr, 0xFFFFFF, 0xD04A10, 3);
                        cairo_restore(cr);
                    }
                    softEllipse(cr, 100, 100, 26, 26, 0xFFFFFF, 0.95);
                }};
    if (name == "cannon_blast.png")
        // The map cannon's shot over the whole road: a fireball ringed by
        // smoke and sparks, scaled up and faded out by the play scene.
        return {420, 420, [](cairo_t* cr) {
                    // Nine puffs 40 degrees apart. Neighbours are about 96 pixels from each other
                    // and 124 wide, so they overlap into a closed ring, and they reach 140 + 62 =
                    // 202 from the centre, inside the half width of 210. The fire is painted after
                    // them and covers their inner part.
                    for (int k = 0; k < 9; ++k) {
                        const double a = k * 2 * Pi / 9 + 0.3;
                        softEllipse(cr, 210 + std::cos(a) * 140, 210 + std::sin(a) * 140, 62, 62, 0x5A4A48, 0.55);
                    }
                    softEllipse(cr, 210, 210, 200, 200, 0xFF7A10, 0.6);
                    starPath(cr, 210, 210, 205, 110, 14, 0.1);
                    fillStroke(cr, 0xFF9A20, 0xC03A08, 6);
                    starPath(cr, 210, 210, 150, 90, 14, -0.15);
                    color(cr, 0xFFD23A);
                    cairo_fill(cr);
                    softEllipse(cr, 210, 210, 95, 95, 0xFFF8D8, 0.95);
                }};
    if (name == "coin.png")
        return {38, 38, [](cairo_t* cr) { coinShape(cr, 19, 18, 16); }};
    if (name == "img_bigstar_on.png" || name == "img_bigstar_off.png") {
        bool on = name == "img_bigstar_on.png";
        return {110, 106, [on](cairo_t* cr) { bigStar(cr, 55, 54, 50, on); }};
    }
    if (name == "line.png")
        return {460, 10, [](cairo_t* cr) {
                    // The line fades to transparent at both ends: all three stops have the same
                    // colour and only alpha changes, so no other tint appears on the way.
                    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 460, 0);
                    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.9, 0.5, 0);
                    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.9, 0.5, 1);
                    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.5, 0);
                    roundRect(cr, 0, 3, 460, 4, 2);
                    cairo_set_source(cr, p);
                    cairo_fill(cr);
                    // The context keeps its own reference to the source, so this releases only the
                    // one taken at creation; leaving it out would leak the pattern.
                    cairo_pattern_destroy(p);
                    starPath(cr, 230, 5, 5, 2, 4);
                    color(cr, 0xFFFFFF);
                    cairo_fill(cr);
                }};

    // ---- play scene words ----
    if (name == "combo.png") {
        TextStyle style = caption(52, 0x7A2A00FF);
        style.fill = 0xFFD23AFF;
        return fittedCaption(word("combo", language), style, 70);
    }
    if (name == "miss.png") {
        TextStyle style = caption(60, 0x3A1020FF);
        style.fill = 0xB8C4DCFF;
        return textPicture(word("miss", language), style, 240, 90);
    }
    if (name == "pause.png") {
        TextStyle style = caption(76, 0x243456FF);
        return textPicture(word("pause", language), style, 440, 110);
    }
    // Only the two listed names get this far, so any name other than the normal one means pressed.
    // The pairs below use the same test.
    if (name == "btn_recovery.png" || name == "btn_recovery_press.png")
        return wordButton("resume", language, 340, 104, Green, name != "btn_recovery.png");
    if (name == "btn_exit.png" || name == "btn_exit_press.png")
        return wordButton("exit", language, 340, 104, Red, name != "btn_exit.png");
    // The pressed name ends in an underscore before the extension, unlike the other buttons, and
    // has to be matched exactly like that.
    if (name == "btn_again.png" || name == "btn_again_press_.png")
        return wordButton("again", language, 340, 104, Blue, name != "btn_again.png");
    if (name == "btn_watchad_getbuff.png" || name == "btn_watchad_getbuff_press.png") {
        bool pressed = name != "btn_watchad_getbuff.png";
        std::string text = word("watchad", language);
        return {440, 110, [text, pressed](cairo_t* cr) {
                    button(cr, 440, 110, Purple, pressed, [&](double labelY) {
                        // The icon covers x from 32 to 72, and the text, centred at 250 with 320
                        // of room, starts no further left than 90, so a long translation does not
                        // run into the icon. wordButton is not used because it centres the word on
                        // the whole button.
                        playIcon(cr, 52, labelY, 20);
                        drawText(cr, text, 250, labelY, caption(32, rgba(darker(Purple, 0.6))), 320);
                    });
                }};
    }
    // The same key builds both file names and looks up the word, so its spelling has to agree with
    // the layouts and the word table at once.
    for (const char* key : {"clear", "nodamge", "fullcombo"}) {
        std::string off = std::string("img_") + key + ".png", on = std::string("img_") + key + "_on.png";
        if (name == off || name == on)
            return starCaption(key, language, name == on);
    }
    if (name == "img_win_remove_ad.png") {
        std::string text = word("remove_ad", language);
        return {520, 200, [text](cairo_t* cr) {
                    panel(cr, 10, 10, 500, 180, 30, 0xFFE680, 0xF0A820, 0x8A5A10, 5);
                    TextStyle style = caption(46, 0x6A3A10FF);
                    drawText(cr, text, 260, 100, style, 460);
                }};
    }

    // ---- start screen ----
    if (name == "start.png") {
        TextStyle style = caption(54, 0x243456FF);
        style.fill = 0xFFF4C8FF;
        return textPicture(word("start", language), style, 540, 90);
    }
    if (name == "btn_gpgs.png" || name == "btn_gpgs_press.png") {
        bool pressed = name == "btn_gpgs_press.png";
        std::string text = word("gpgs", language);
        return {320, 90, [text, pressed](cairo_t* cr) {
                    button(cr, 320, 90, Green, pressed, [&](double labelY) {
                        // The check box the check mark sits in, at (35, 44) from the bottom left.
                        double boxY = 90 - 44 + (labelY - 40);
                        // The box spans x from 16 to 54, so its centre is at 35. With labelY at 40
                        // its centre is 90 - 44 = 46 from the top, and it moves with the label
                        // when labelY changes. The mark itself is a separate picture,
                        // check_gpgs.png.
                        roundRect(cr, 16, boxY - 18, 38, 36, 8);
                        fillStroke(cr, 0xFFFFFF, Ink, 3);
                        gamepadIcon(cr, 88, labelY, 22);
                        drawText(cr, text, 210, labelY, caption(28, rgba(darker(Green, 0.6))), 180);
                    });
                }};
    }
    if (name == "check_gpgs.png")
        return {50, 46, [](cairo_t* cr) { checkMark(cr, 25, 24, 38, Green); }};

    // ---- stage list ----
    if (name == "bg.png")
        return {640, 1136, [](cairo_t* cr) {
                    cairo_rectangle(cr, 0, 0, 640, 1136);
                    verticalGradient(cr, 0, 1136, 0x5AB8F0, 0xC8EEFF);
                    cairo_fill(cr);
                    // Seeded from a fixed name and not from the clock, so the clouds do not depend
                    // on when the tool runs. Adding or reordering draws from rng would move the
                    // clouds that follow.
                    Rng rng(hashName("bg"));
                    for (int i = 0; i < 7; ++i) {
                        double cx = rng.range(0, 640), cy = rng.range(80, 600);
                        // Four circles 34 apart around cx, at -51, -17, 17 and 51, with every
                        // second one raised by 16. Each is filled by itself, so the overlaps come
                        // out denser than the edges.
                        for (int k = 0; k < 4; ++k) {
                            cairo_arc(cr, cx + (k - 1.5) * 34, cy - (k % 2) * 16, 32, 0, 2 * Pi);
                            color(cr, 0xFFFFFF, 0.7);
                            cairo_fill(cr);
                        }
                    }
                    // The hills go from far to near, each layer 130 lower and darker than the
                    // last, and each one covers the foot of the one before. The phase of 1.7 per
                    // layer keeps the crests from lining up.
                    for (int layer = 0; layer < 3; ++layer) {
                        unsigned c = mix(0x8CCB6A, 0x3E8A4A, layer / 2.0);
                        double base = 760 + layer * 130;
                        cairo_move_to(cr, 0, 1136);
                        // The step of 20 divides 640 evenly, so the ridge ends exactly at the
                        // right edge before the path drops to the corner.
                        for (int x = 0; x <= 640; x += 20)
                            cairo_line_to(cr, x, base - std::sin(x * 0.012 + layer * 1.7) * 60);
                        cairo_line_to(cr, 640, 1136);
                        cairo_close_path(cr);
                        color(cr, c);
                        cairo_fill(cr);
                    }
                }};
    if (name == "btn_setting.png" || name == "btn_setting_press.png")
        return iconButton(84, Navy, name != "btn_setting.png",
                          [](cairo_t* cr, double cx, double cy, double r) { gearIcon(cr, cx, cy, r); });
    if (name == "btn_rank.png" || name == "btn_rank_press.png")
        return iconButton(84, Navy, name != "btn_rank.png",
                          [](cairo_t* cr, double cx, double cy, double r) { trophyIcon(cr, cx, cy, r); });
    if (name == "btn_home.png" || name == "btn_home_press.png")
        return iconButton(84, Navy, name != "btn_home.png",
                          [](cairo_t* cr, double cx, double cy, double r) { houseIcon(cr, cx, cy, r); });
    // A prefix test, so one branch serves the normal and the pressed picture of each speed.
    if (name.rfind("btn_speed", 0) == 0) {
        bool pressed = name.find("_press") != std::string::npos;
        // The prefix is nine letters long, so index 9 is the character right after it:
        // btn_speed0.png gives '0'. '0' is the green snail and '1' the blue "1x"; any other
        // character becomes the red "2x".
        char mode = name[9];
        unsigned base = mode == '0' ? Green : mode == '1' ? Blue : Red;
        return iconButton(84, base, pressed, [mode](cairo_t* cr, double cx, double cy, double r) {
            if (mode == '0')
                snailIcon(cr, cx, cy, r);
            else
                drawText(cr, mode == '1' ? "1x" : "2x", cx, cy, caption(r * 1.15));
        });
    }
    if (name == "box_area.png")
        return {320, 92, [](cairo_t* cr) {
                    softRectShadow(cr, 8, 8, 304, 76, 30, 0.3);
                    panel(cr, 8, 8, 304, 76, 30, 0xFFB84A, 0xE87A2A, 0x6A3010, 4);
                }};
    if (name == "box_stage.png" || name == "box_stage_press.png") {
        bool pressed = name == "box_stage_press.png";
        return {560, 128, [pressed](cairo_t* cr) {
                    // A pressed card loses its shadow and sits 4 pixels lower, as if pushed in.
                    // The panel then ends at 6 + 4 + 112 = 122, still inside the height of 128.
                    // The badge and its sword must use the same dy to stay on the card.
                    if (!pressed)
                        softRectShadow(cr, 8, 6, 544, 112, 24, 0.3);
                    double dy = pressed ? 4 : 0;
                    panel(cr, 8, 6 + dy, 544, 112, 24, pressed ? 0xE8F0FF : 0xFFFFFF, pressed ? 0xA8C0E8 : 0xD8E6FA,
                          0x243456, 4);
                    // A round badge behind the stage name's start.
                    cairo_arc(cr, 44, 62 + dy, 26, 0, 2 * Pi);
                    gradientStroke(cr, 36 + dy, 88 + dy, 0x7ABEF0, 0x3E7BE0, 0x243456, 3);
                    swordIcon(cr, 44, 62 + dy, 20, 0xE8F0FF, false);
                }};
    }
    // Apart from the card, so that a card without stars shows no empty plate.
    if (name == "box_stars.png")
        return {200, 56, [](cairo_t* cr) {
                    roundRect(cr, 0, 0, 200, 56, 20);
                    color(cr, 0x243456, 0.12);
                    cairo_fill(cr);
                }};
    if (name == "lock.png")
        return {60, 72, [](cairo_t* cr) { padlock(cr, 30, 40, 56, 0xF2B431); }};
    // The three stars share one size, so they can replace each other in a slot; the 2x star
    // differs from the full one only by its orange tint.
    if (name == "star_empty.png" || name == "star_full.png" || name == "star_full_2x.png") {
        bool on = name != "star_empty.png";
        unsigned tint = name == "star_full_2x.png" ? 0xFF6A3A : Gold;
        return {46, 46, [on, tint](cairo_t* cr) { bigStar(cr, 23, 23, 21, on, tint); }};
    }
    if (name == "box_buff.png")
        return {602, 712, [](cairo_t* cr) {
                    softRectShadow(cr, 6, 6, 590, 700, 36, 0.35);
                    panel(cr, 6, 6, 590, 700, 36, 0x34507A, 0x1E2E4E, 0x0E1628, 5);
                }};
    // The title's plate, shown with the title only.
    if (name == "box_buff_title.png")
        return {362, 58, [](cairo_t* cr) {
                    roundRect(cr, 0, 0, 362, 58, 24);
                    color(cr, 0xFFFFFF, 0.1);
                    cairo_fill(cr);
                }};
    if (name == "box_bufficon.png")
        return {116, 116, [](cairo_t* cr) { panel(cr, 4, 4, 108, 108, 20, 0xFFFFFF, 0xC8D8F0, 0x243456, 4); }};
    if (name == "box_buffinfo.png")
        return {540, 280, [](cairo_t* cr) { panel(cr, 4, 4, 532, 272, 24, 0x1A2640, 0x121C30, 0x4A6A9A, 3); }};
    if (name == "btn_fight.png" || name == "btn_fight_press.png")
        return wideIconButton(280, 110, Red, name != "btn_fight.png", [](cairo_t* cr, double cx, double cy, double r) {
            swordIcon(cr, cx - r * 0.3, cy, r * 1.3, 0xE8F0FF, false);
            cairo_save(cr);
            // Moving by 2 cx and then flipping x maps each x to 2 cx - x, so the second sword is
            // the mirror image of the first around the button's centre. At cx = 140 and r = 33 the
            // first stands at 130.1 and the second at 149.9, with crossed blades.
            cairo_translate(cr, 2 * (cx + r * 0.0), 0);
            cairo_scale(cr, -1, 1);
            swordIcon(cr, cx - r * 0.3, cy, r * 1.3, 0xE8F0FF, false);
            cairo_restore(cr);
        });
    if (name == "btn_cancel.png" || name == "btn_cancel_press.png")
        return wideIconButton(180, 100, 0x7A8AA8, name != "btn_cancel.png",
                              [](cairo_t* cr, double cx, double cy, double r) {
                                  // With the button 100 high r is 30, which makes the arrow 72
                                  // wide and 54 high, pointing left.
                                  arrowShape(cr, cx, cy, r * 2.4, r * 1.8, true);
                                  fillStroke(cr, 0xFFFFFF, Ink, 3);
                              });
    // Has no word in it, only the icon near the left end, so the picture is the same for each
    // language. pressed is worked out in the capture itself, because name is a reference and must
    // not be read when the drawing runs.
    if (name == "btn_watch_ad.png" || name == "btn_watch_ad_press.png")
        return {320, 84, [pressed = name != "btn_watch_ad.png"](cairo_t* cr) {
                    button(cr, 320, 84, Purple, pressed, [&](double labelY) { playIcon(cr, 40, labelY, 14); });
                }};
    if (name == "check.png")
        return {72, 60, [](cairo_t* cr) { checkMark(cr, 36, 30, 52, Green); }};
    if (name == "lock_ad.png")
        return {76, 70, [](cairo_t* cr) {
                    // The padlock comes second so that it lies over the lower right part of the
                    // play sign.
                    playIcon(cr, 34, 32, 26);
                    padlock(cr, 56, 44, 30, 0xF2B431);
                }};

    // Reached when no name matched. The message names the missing picture and the caller gets an
    // empty Art, so it has to check for that before drawing.
    std::fprintf(stderr, "assetgen: no picture for [%s]\n", name.c_str());
    return {};
}

} // namespace AssetGen
