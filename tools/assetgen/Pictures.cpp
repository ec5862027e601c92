// Plain picture files: the splash, titles, setting and tip pages, digit
// strips, arrows and the ending.
#include "Art.h"
#include "Text.h"
#include "Util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace AssetGen {

namespace {

// cairo_arc takes its angles in radians, so 2 * Pi closes a full circle.
constexpr double Pi = 3.14159265358979323846;
// The dark outline shared by the pointing hand, the laurel leaves and the chevrons of the next
// button. It is a six-digit 0xRRGGBB value for color() and fillStroke(), unlike the eight-digit
// colours that go into a TextStyle.
constexpr unsigned Ink = 0x2A1E2E;

// Derives outline and shadow from the letter size, so small and large captions keep the same look.
// Both have a floor of 2: size 84 gives an outline of about 7.6 and a shadow offset of 6, while
// size 24 gives about 2.2 and, since 24 / 14 is under the floor, 2. The callers pass fill and
// outline with eight digits, ending in FF; a six-digit colour from the shape helpers would put its
// bytes in the wrong places.
TextStyle bold(double size, unsigned fill, unsigned outline)
{
    TextStyle style;
    style.size = size;
    style.fill = fill;
    style.outline = outline;
    style.outlineWidth = std::max(2.0, size / 11);
    style.shadowDy = std::max(2.0, size / 14);
    return style;
}

// Character maps: the digits 0 to 9 left to right, one per cell.
Art digitStrip(int cellW, int cellH, unsigned top, unsigned bottom, unsigned outline)
{
    // The canvas is exactly ten cells wide, so digit d starts at d * cellW and a reader can cut it
    // out by its value alone. Each digit is centred in its cell by its own width, since a 1 may be
    // narrower than an 8. For a cell of 48 by 67 the size is about 61.6 and the baseline lies near
    // y 55.7. The lambda copies its captures because it runs after this function has returned.
    return {cellW * 10, cellH, [=](cairo_t* cr) {
                for (int d = 0; d < 10; ++d) {
                    std::string text(1, char('0' + d));
                    double size = cellH * 0.92;
                    TextLine line = layoutLine(text, size, FontWeight::Bold);
                    double x = d * cellW + (cellW - line.width) / 2;
                    double baseline = cellH * 0.5 + size * 0.36;
                    cairo_new_path(cr);
                    appendLinePath(cr, line, size, x, baseline);
                    cairo_path_t* path = cairo_copy_path(cr);
                    cairo_set_line_width(cr, std::max(3.0, cellH / 9.0));
                    color(cr, outline);
                    // The stroke comes before the fill and keeps the path. Half of its width falls
                    // inside the letter, where the gradient then covers it, so the digit keeps its
                    // full shape and only the outer half stays visible: about 3.7 px for a cell 67
                    // high.
                    cairo_stroke_preserve(cr);
                    // The gradient spans 0.72 of the size, from the baseline up. The baseline sits
                    // half of that, 0.36, below the cell's middle, so the coloured band is centred
                    // in the cell.
                    verticalGradient(cr, baseline - size * 0.72, baseline, top, bottom);
                    cairo_fill(cr);
                    cairo_append_path(cr, path);
                    cairo_path_destroy(path);
                    cairo_new_path(cr);
                }
            }};
}

// Which opponent each monster tip shows, in the order the game introduces
// them.
const char* const MonsterTipStems[20] = {
    "m1_deebay1", "m0_villager1", "m1_deebay3", "m8_bomb1", "m3_ghost1",     "m2_shape1",  "m9_giant1",
    "m4_shadow1", "m6_fire1",     "m1_deebay2", "m5_jump1", "m10_villager3", "m4_shadow2", "m3_ghost2",
    "m6_fire2",   "m3_ghost3",    "m5_jump2",   "m5_jump3", "m6_fire3",      "m9_boss5",
};

// Draws a pointing hand whose fingertip touches (x, y), with s as the scale. Two rings around that
// point, of radius 0.35 s and 0.57 s, fade outwards from 0.7 to 0.4 opacity. The finger hangs from
// the point down to 0.7 s and the palm from 0.45 s to 1.0 s, so with s = 60 the hand reaches 60 px
// below the tapped spot. The palm is painted last to cover the finger's lower end.
void tapHand(cairo_t* cr, double x, double y, double s)
{
    for (int i = 0; i < 2; ++i) {
        cairo_arc(cr, x, y, s * (0.35 + 0.22 * i), 0, 2 * Pi);
        color(cr, 0xFFFFFF, 0.7 - 0.3 * i);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    roundRect(cr, x - s * 0.12, y, s * 0.24, s * 0.7, s * 0.12);
    fillStroke(cr, 0xFFE0C8, Ink, 2.5);
    roundRect(cr, x - s * 0.22, y + s * 0.45, s * 0.52, s * 0.55, s * 0.18);
    fillStroke(cr, 0xFFE0C8, Ink, 2.5);
}

// An opponent drawn whole into the box: its look's size leaves out what
// sticks out of the body (a crown, a lit bomb, horns, ears), so the figure is
// drawn once aside, measured by its ink and fitted, standing on the box's
// bottom edge.
void fitOpponentInBox(cairo_t* cr, const std::string& stem, double x, double y, double w, double h, int frame)
{
    // Without given extents the recording surface is unbounded, so parts that reach outside the w
    // by h box are recorded and measured too instead of being cut off.
    cairo_surface_t* figure = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* aside = cairo_create(figure);
    drawOpponentInBox(aside, stem, 0, 0, w, h, frame);
    cairo_destroy(aside);
    double ix = 0, iy = 0, iw = 0, ih = 0;
    cairo_recording_surface_ink_extents(figure, &ix, &iy, &iw, &ih);
    // A figure that left no ink has a width or height of zero. Skipping it avoids the divisions
    // below and leaves the target untouched; the surface is still destroyed at the end.
    if (iw > 0 && ih > 0) {
        // The limit of 1.0 means a figure is shrunk but not enlarged. For a box of 90 by 100 and
        // ink of 120 by 110, the ratios are 0.75 and about 0.91, so 0.75 is used for both
        // directions and the proportions stay.
        const double scale = std::min({1.0, w / iw, h / ih});
        cairo_save(cr);
        cairo_translate(cr, x + w / 2, y + h);
        cairo_scale(cr, scale, scale);
        // Cairo applies the transform set last to the drawing first: the ink's bottom centre moves
        // to the origin, the figure shrinks around it, and that point then goes to the bottom
        // centre of the box. With the steps in another order the feet would drift off the bottom
        // edge whenever the scale is below 1.
        cairo_translate(cr, -(ix + iw / 2), -(iy + ih));
        cairo_set_source_surface(cr, figure, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(figure);
}

// The outline is centred on a rectangle 3 px in from the edge and is 4 px wide, so it covers the
// pixels from 1 to 5. Callers that draw inside it count on that inner edge at 5.
void tipFrame(cairo_t* cr, double w, double h, unsigned top, unsigned bottom)
{
    roundRect(cr, 3, 3, w - 6, h - 6, 20);
    verticalGradient(cr, 0, h, top, bottom);
    cairo_fill_preserve(cr);
    color(cr, 0x243456);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

// Draws control tip n on a shared background of frame and road; 1 to 4 pick a scene and any other
// number gets the combo scene. The coordinates inside the scenes are fixed for the 440 by 150
// canvas that pictureArt passes, so a new size would need them moved by hand.
void drawControlTip(cairo_t* cr, int n, double w, double h)
{
    tipFrame(cr, w, h, 0x8AD0FF, 0xE8F6FF);
    cairo_save(cr);
    // The clip begins where the frame's 4 px outline ends, with the corner radius reduced from 20
    // to 18 to match, so the road and the figures cannot paint over the border. The restore at the
    // end lifts it again.
    roundRect(cr, 5, 5, w - 10, h - 10, 18);
    cairo_clip(cr);
    // The road as seen in play, small.
    cairo_move_to(cr, w / 2 - 40, 20);
    cairo_line_to(cr, w / 2 + 40, 20);
    cairo_line_to(cr, w / 2 + 170, h);
    cairo_line_to(cr, w / 2 - 170, h);
    cairo_close_path(cr);
    color(cr, 0xE3C48A);
    cairo_fill(cr);
    switch (n) {
    case 1: // tap a side to attack on it
        fitOpponentInBox(cr, "m1_deebay1", 110, 20, 90, 100, 2);
        drawHeroInBox(cr, "valkan_attack_left.png", 170, 30, 110, 118);
        tapHand(cr, 70, 70, 60);
        break;
    case 2: // swipe to push
        fitOpponentInBox(cr, "m0_villager1", 120, 18, 80, 110, 2);
        drawHeroInBox(cr, "valkan_push_left.png", 170, 30, 110, 118);
        // The swipe starts under the fingertip on the right and runs left, towards the opponent.
        // The shaft stops at x 300 and the triangle carries on to its tip at 290. The white set
        // for the shaft is still the source when the triangle is filled.
        cairo_move_to(cr, 380, 80);
        cairo_line_to(cr, 300, 80);
        color(cr, 0xFFFFFF);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        cairo_move_to(cr, 290, 80);
        cairo_line_to(cr, 312, 62);
        cairo_line_to(cr, 312, 98);
        cairo_close_path(cr);
        cairo_fill(cr);
        tapHand(cr, 390, 70, 60);
        break;
    case 3: { // the number over an opponent
        fitOpponentInBox(cr, "m9_giant1", 170, 36, 100, 110, 2);
        TextStyle number = bold(40, 0xFFFFFFFF, 0x8A1020FF);
        drawText(cr, "3", 220, 28, number);
        break;
    }
    case 4: // hearts
        // Two red hearts at x 150 and 220, then a grey one at 290, so the row reads as one life
        // lost out of three. The gradient runs from 47 to 103, which is the centre 75 with half
        // the size of 56 on either side.
        for (int i = 0; i < 2; ++i) {
            heartPath(cr, 150 + i * 70, 75, 56);
            gradientStroke(cr, 47, 103, 0xFF7A8A, 0xD8283A, 0x6A1020, 3.5);
        }
        heartPath(cr, 290, 75, 56);
        fillStroke(cr, 0x9A9AAA, 0x3A3A48, 3.5);
        break;
    default: { // the combo
        TextStyle combo = bold(44, 0xFFD23AFF, 0x7A2A00FF);
        drawText(cr, "12 COMBO", 220, 60, combo);
        for (int i = 0; i < 3; ++i)
            fitOpponentInBox(cr, "m1_deebay1", 90 + i * 100, 90, 60, 55, 2);
        break;
    }
    }
    cairo_restore(cr);
}

void drawMonsterTip(cairo_t* cr, int n, double w, double h)
{
    tipFrame(cr, w, h, 0xFFE8B0, 0xFFF8E8);
    // Tips count from 1 and the table from 0, so tip 1 shows the first stem and tip 20 the last.
    // The remainder makes tip 21 start over with the first. n must be at least 1.
    const char* stem = MonsterTipStems[(n - 1) % 20];
    softEllipse(cr, w / 2, h - 16, 90, 12, 0x000000, 0.25);
    // Inside the frame's border, feet on the shadow.
    fitOpponentInBox(cr, stem, w / 2 - 110, 10, 220, h - 20, 2);
    // Sparkles run down both sides and lean inwards: at x 40, 52 and 64 on the left, and at 400,
    // 388 and 376 on the right for a width of 440. The right column sits a little lower and is
    // spaced 28 instead of 30, which keeps the two from mirroring exactly.
    for (int i = 0; i < 3; ++i) {
        starPath(cr, 40 + i * 12, 30 + i * 30, 8, 3, 4);
        starPath(cr, w - 40 - i * 12, 40 + i * 28, 8, 3, 4);
    }
    color(cr, 0xF7C531);
    cairo_fill(cr);
}

// Heights make the ending's scroll end with the last picture centred:
// 330 + 10 x 120 + 240 / 2 + the gaps (0, 510, 9 x 204, 476) = 5040 + 568.
int endingHeight(int k)
{
    return k == 1 ? 330 : k == 12 ? 240 : 120;
}

// Draws part k of the ending, for k from 1 to 12: the closing scene, ten credit cards and the
// thanks. h has to be endingHeight(k), as the scene places its ground and sun by it.
void drawEnding(cairo_t* cr, int k, double w, double h)
{
    static const char* const Credits[][2] = {
        {"KESTOMAR", "a knight's road"},
        {"Game design", "The Kestomar team"},
        {"Programming", "The Kestomar team"},
        {"Art", "Drawn in code"},
        {"Music", "Synthesised at build time"},
        {"Sound", "Synthesised at build time"},
        {"Fonts", "DejaVu, WenQuanYi Micro Hei"},
        {"Testing", "Every villager on the road"},
        {"Special thanks", "Green Meadow and Sky Temple"},
        {"And you", "for walking the road"},
    };
    if (k == 1) {
        // The hero home again, at sunset.
        roundRect(cr, 40, 10, w - 80, h - 20, 30);
        verticalGradient(cr, 10, h - 10, 0xF07A4A, 0xFFD08A);
        cairo_fill(cr);
        cairo_arc(cr, w / 2, h * 0.55, 60, 0, 2 * Pi);
        color(cr, 0xFFF0B0);
        cairo_fill(cr);
        // The hill is one closed shape: up from the bottom left corner, along a sine sampled every
        // 20 px, and down to the bottom right. It is painted after the sun so that it hides the
        // sun's lower edge, and before the figures, whose boxes end together at y 310.
        cairo_move_to(cr, 40, h - 10);
        for (int x = 40; x <= int(w) - 40; x += 20)
            cairo_line_to(cr, x, h * 0.7 - std::sin(x * 0.02) * 20);
        cairo_line_to(cr, w - 40, h - 10);
        cairo_close_path(cr);
        color(cr, 0x5FA24A);
        cairo_fill(cr);
        drawHeroInBox(cr, "valkan_victory.png", w / 2 - 90, 60, 180, 250);
        drawOpponentInBox(cr, "m0_villager1", 90, 180, 90, 130, 2);
        drawOpponentInBox(cr, "m10_villager3", w - 200, 180, 110, 130, 2);
        return;
    }
    if (k == 12) {
        drawText(cr, "THANK YOU\nFOR PLAYING", w / 2, h / 2, bold(64, 0xFFE680FF, 0x6A3A10FF), w - 40);
        return;
    }
    // Parts 1 and 12 have returned by now, so k runs from 2 to 11 and reads rows 0 to 9. A card
    // added to the table needs a higher number for the closing part here, in the test above and in
    // endingHeight.
    const auto& c = Credits[k - 2];
    drawText(cr, c[0], w / 2, 36, bold(30, 0xFFD23AFF, 0x3A2010FF), w - 60);
    drawText(cr, c[1], w / 2, 86, bold(40, 0xFFFFFFFF, 0x243456FF), w - 60);
}

void drawCredits(cairo_t* cr, bool second, double w, double h)
{
    panel(cr, 4, 4, w - 8, h - 8, 30, 0xFFF8E8, 0xF4E0B8, 0x6A4A2A, 4);
    if (!second) {
        drawText(cr, "KESTOMAR", w / 2, 70, bold(56, 0xFFD23AFF, 0x6A3A10FF), w - 60);
        drawHeroInBox(cr, "valkan_stand_0.png", w / 2 - 100, 110, 200, 220);
        // Headings and their answers alternate, and the loop tells them apart by parity: even
        // entries are small and brown, odd ones larger and dark blue. The lines stand 44 px apart,
        // from y 370 to 502.
        const char* lines[] = {"Design and code", "The Kestomar team", "Art and sound", "Drawn and played by code"};
        for (int i = 0; i < 4; ++i)
            drawText(cr, lines[i], w / 2, 370 + i * 44,
                     bold(i % 2 ? 30 : 24, i % 2 ? 0x243456FF : 0x8A5A2AFF, 0xFFFFFFFF), w - 60);
    } else {
        drawText(cr, "THANK YOU", w / 2, 70, bold(52, 0xFFD23AFF, 0x6A3A10FF), w - 60);
        // Six opponents fill a grid of three columns and two rows: the remainder by 3 gives the
        // column and the quotient the row. Entry 5 goes to column 2, row 1, so its box starts at x
        // 330, y 290 and ends at 460 by 450, above the closing line of text.
        const char* stems[] = {"m1_deebay1", "m3_ghost1", "m5_jump1", "m6_fire1", "m8_bomb1", "m0_villager1"};
        for (int i = 0; i < 6; ++i)
            drawOpponentInBox(cr, stems[i], 40 + (i % 3) * 145, 120 + (i / 3) * 170, 130, 160, 2);
        drawText(cr, "Seen the ending? Tap to watch it again", w / 2, h - 60, bold(24, 0x243456FF, 0xFFFFFFFF), w - 60);
    }
}

} // namespace

// Maps a resource path to its canvas size and a function that draws it later. Since that function
// outlives this call, the lambdas copy what they need, such as pressed or number, and hold no
// reference to path. Exact names are tested first, then the names built per language, then the
// numbered series. A new picture needs a branch of its own, with a size that fits the coordinates
// used in it.
Art pictureArt(const std::string& path)
{
    int number = 0;
    if (path == "res/start/splash.png")
        return {640, 1136, [](cairo_t* cr) {
                    Art sky = sceneryArt("area_1_sky.png", 1);
                    sky.draw(cr);
                    Art road = sceneryArt("area_1_road.png", 1);
                    cairo_save(cr);
                    // Moves the road down by 179 px, so that its row 957 meets the bottom edge of
                    // the 1136 px splash. The sky is painted first and shows above it. The save
                    // and restore keep the shift away from the figures and the text.
                    cairo_translate(cr, 0, 1136 - 957);
                    road.draw(cr);
                    cairo_restore(cr);
                    drawHeroInBox(cr, "valkan_stand_0.png", 150, 600, 340, 360);
                    drawOpponentInBox(cr, "m1_deebay1", 240, 300, 70, 80, 2);
                    drawOpponentInBox(cr, "m3_ghost1", 330, 280, 60, 70, 1);
                    drawText(cr, "KESTOMAR", 320, 150, bold(104, 0xFFE680FF, 0x6A2A10FF), 600);
                    drawText(cr, "a knight's road", 320, 240, bold(36, 0xFFFFFFFF, 0x243456FF), 600);
                }};
    if (path == "res/game/game_over.png")
        return {540, 140,
                [](cairo_t* cr) { drawText(cr, "GAME OVER", 270, 70, bold(84, 0xC8D0E0FF, 0x3A1020FF), 520); }};
    if (path == "res/victory/victory.png")
        return {560, 170, [](cairo_t* cr) {
                    for (int side = -1; side <= 1; side += 2)
                        for (int i = 0; i < 5; ++i) {
                            // Five leaves per side follow a flat arc, with a running from 0.6 to
                            // 1.88 radians. On the right the first leaf lies near x 486, y 89 and
                            // the last near x 204, y 112. As the cosine turns negative at the end,
                            // the two branches cross below the middle. The word is drawn
                            // afterwards, over them.
                            double a = 0.6 + i * 0.32;
                            ellipse(cr, 280 + side * std::cos(a) * 250, 95 + std::sin(a) * 60 - 40, 16, 9);
                            fillStroke(cr, 0x6CC04A, Ink, 2.5);
                        }
                    drawText(cr, "VICTORY!", 280, 85, bold(92, 0xFFE680FF, 0x6A3A10FF), 480);
                }};
    // The plain and the pressed button share one branch, so their canvas and chevrons cannot drift
    // apart. button() hands over the height of the label, and the chevrons are placed by it, so
    // they move with the button's face.
    if (path == "res/tip/btn_next.png" || path == "res/tip/btn_next_press.png") {
        bool pressed = path == "res/tip/btn_next_press.png";
        return {200, 90, [pressed](cairo_t* cr) {
                    button(cr, 200, 90, 0x4CB85A, pressed, [&](double y) {
                        for (int i = 0; i < 2; ++i) {
                            double x = 88 + i * 28;
                            cairo_move_to(cr, x - 10, y - 16);
                            cairo_line_to(cr, x + 10, y);
                            cairo_line_to(cr, x - 10, y + 16);
                        }
                        // Both chevrons are in the path at this point. The 12 px dark stroke keeps
                        // it, and the 6 px white one runs along the same lines, which leaves a
                        // dark rim of 3 px on each side.
                        color(cr, Ink);
                        cairo_set_line_width(cr, 12);
                        cairo_stroke_preserve(cr);
                        color(cr, 0xFFFFFF);
                        cairo_set_line_width(cr, 6);
                        cairo_stroke(cr);
                    });
                }};
    }
    if (path == "res/setting/box_credits.png" || path == "res/setting/box_credits_2.png") {
        bool second = path == "res/setting/box_credits_2.png";
        return {500, 560, [second](cairo_t* cr) { drawCredits(cr, second, 500, 560); }};
    }
    if (path == "res/setting/box_info.png")
        return {500, 270, [](cairo_t* cr) { panel(cr, 4, 4, 492, 262, 24, 0x1A2640, 0x121C30, 0x4A6A9A, 3); }};
    if (path == "res/setting/box_setting.png")
        return {600, 1000, [](cairo_t* cr) {
                    softRectShadow(cr, 6, 6, 588, 988, 40, 0.35);
                    panel(cr, 6, 6, 588, 988, 40, 0x34507A, 0x1E2E4E, 0x0E1628, 5);
                    // The title's ribbon, around y 927 from the bottom.
                    roundRect(cr, 130, 1000 - 927 - 40, 340, 80, 30);
                    // White at a tenth of full opacity only lightens the panel beneath. The band
                    // runs from y 33 to 113, centred 73 px below the top, which is 927 px above
                    // the bottom of the 1000 px picture.
                    color(cr, 0xFFFFFF, 0.1);
                    cairo_fill(cr);
                }};
    if (path == "res/setting/box_settinglist.png" || path == "res/setting/box_settinglist_press.png") {
        bool pressed = path == "res/setting/box_settinglist_press.png";
        return {480, 120, [pressed](cairo_t* cr) {
                    // Pressing shifts the panel down by 4 px inside an unchanged canvas, so the
                    // two images can be swapped in place. The lowest edge is then 6 + 4 + 104 =
                    // 114, which leaves room for the border within 120.
                    double dy = pressed ? 4 : 0;
                    panel(cr, 6, 6 + dy, 468, 104, 28, pressed ? 0x5A82C0 : 0x6A96D8, pressed ? 0x34507A : 0x3E6AAE,
                          0x0E1628, 4);
                }};
    }
    if (path == "res/setting/btn_small.png" || path == "res/setting/btn_small_press.png") {
        bool pressed = path == "res/setting/btn_small_press.png";
        return {200, 90, [pressed](cairo_t* cr) {
                    button(cr, 200, 90, 0x4CB85A, pressed,
                           [&](double y) { drawText(cr, "OK", 100, y, bold(38, 0xFFFFFFFF, 0x1E5A24FF)); });
                }};
    }
    if (path == "res/setting/icon_o.png")
        return {90, 64, [](cairo_t* cr) {
                    // The radii leave room for the stroke: half of its 6 px added to 40 and 26
                    // gives 43 and 29, within the half sizes of 45 and 32.
                    ellipse(cr, 45, 32, 40, 26);
                    color(cr, 0xFFD23A);
                    cairo_set_line_width(cr, 6);
                    cairo_stroke(cr);
                }};
    if (path == "res/setting/on.png" || path == "res/setting/off.png") {
        bool on = path == "res/setting/on.png";
        return {72, 48, [on](cairo_t* cr) {
                    drawText(cr, on ? "ON" : "OFF", 36, 24, bold(28, on ? 0xB8FFA0FF : 0xFFB0A8FF, 0x1A2436FF), 68);
                }};
    }
    // A prefix test, so one branch serves the arrows of both directions and states. The rest of
    // the name decides: "arraw_l" makes it point left, anything else right, and "_press" gives the
    // darker, lowered form. The spelling must stay in step with the file names asked for.
    if (path.rfind("res/stagelist/arraw_", 0) == 0) {
        bool left = path.find("arraw_l") != std::string::npos;
        bool pressed = path.find("_press") != std::string::npos;
        return {70, 90, [left, pressed](cairo_t* cr) {
                    double dy = pressed ? 3 : 0;
                    unsigned fill = pressed ? 0xE0A020 : 0xFFD23A;
                    // The left and right shapes mirror each other around x 35, the middle of the
                    // 70 px canvas: the tip is at 8 or 62 and the base at 58 or 12.
                    cairo_move_to(cr, left ? 8 : 62, 45 + dy);
                    cairo_line_to(cr, left ? 58 : 12, 8 + dy);
                    cairo_line_to(cr, left ? 58 : 12, 82 + dy);
                    cairo_close_path(cr);
                    fillStroke(cr, fill, 0x6A3A10, 4);
                }};
    }
    if (path == "res/stagelist/coin_large.png")
        return {56, 56, [](cairo_t* cr) {
                    // A darker disc of the same radius, 3 px lower, shows as a crescent under the
                    // face and gives the coin its thickness. The face's gradient covers its full
                    // height, 27 - 24 = 3 to 27 + 24 = 51.
                    cairo_arc(cr, 28, 30, 24, 0, 2 * Pi);
                    color(cr, 0xB07A10);
                    cairo_fill(cr);
                    cairo_arc(cr, 28, 27, 24, 0, 2 * Pi);
                    gradientStroke(cr, 3, 51, 0xFFE680, 0xF0A820, 0x8A5A10, 3);
                    starPath(cr, 28, 27, 11, 5, 5);
                    color(cr, 0xFFF4B0);
                    cairo_fill(cr);
                }};
    if (path == "res/stagelist/coin_num.png")
        return digitStrip(29, 40, 0xFFF4B0, 0xF0A820, 0x5A3A10);
    if (path == "res/valkan/combo_num.png")
        return digitStrip(48, 67, 0xFFE680, 0xFF8A2A, 0x7A2A00);
    if (path == "res/npc/mob_blood_num.png")
        return digitStrip(48, 67, 0xFFFFFF, 0xFF8A8A, 0x8A1020);
    if (path == "res/stagelist/point_arrow.png")
        return {96, 96, [](cairo_t* cr) {
                    // Points up and to the right, at the speed button.
                    cairo_translate(cr, 48, 48);
                    // The arrow is outlined pointing right, centred on the origin. With y pointing
                    // down, a negative angle turns it anticlockwise, so its tip at (40, 0) ends up
                    // near (76, 20) on the canvas. The translation has to come first, or the turn
                    // would swing the arrow around the canvas corner.
                    cairo_rotate(cr, -Pi / 4);
                    cairo_move_to(cr, 40, 0);
                    cairo_line_to(cr, 4, -28);
                    cairo_line_to(cr, 4, -12);
                    cairo_line_to(cr, -40, -12);
                    cairo_line_to(cr, -40, 12);
                    cairo_line_to(cr, 4, 12);
                    cairo_line_to(cr, 4, 28);
                    cairo_close_path(cr);
                    fillStroke(cr, 0xFFD23A, 0x6A3A10, 4);
                }};
    // Tries each pair of language and mode until the built name equals path, so a language added
    // to Languages gets its two banners without a change here.
    for (const auto& language : Languages) {
        for (const char* kind : {"easymode", "speedmode"}) {
            if (path != "res/stagelist/" + language + "/unlock_" + kind + ".png")
                continue;
            bool easy = std::strcmp(kind, "easymode") == 0;
            // The texts are fetched now, under the keys kind and kind + "_hint", for example
            // "speedmode_hint". The lambda takes copies of them, because these locals are gone by
            // the time it draws.
            std::string title = word(kind, language), hint = word(std::string(kind) + "_hint", language);
            return {580, 240, [title, hint, easy](cairo_t* cr) {
                        softRectShadow(cr, 10, 10, 560, 220, 40, 0.35);
                        panel(cr, 10, 10, 560, 220, 40, easy ? 0x8AE07A : 0xFF9A6A, easy ? 0x3E9A4A : 0xD8503A,
                              0x1A2436, 5);
                        cairo_arc(cr, 90, 120, 60, 0, 2 * Pi);
                        fillStroke(cr, 0xFFFFFF, 0x1A2436, 4);
                        if (easy) {
                            // The longer "0.75x" gets a much smaller size than "2x", as both must
                            // fit the same disc, 120 px across.
                            drawText(cr, "0.75x", 90, 120, bold(30, 0x3E9A4AFF, 0xFFFFFFFF), 100);
                        } else {
                            drawText(cr, "2x", 90, 120, bold(56, 0xD8503AFF, 0xFFFFFFFF), 100);
                        }
                        drawText(cr, title, 360, 95, bold(40, 0xFFFFFFFF, 0x1A2436FF), 380);
                        drawText(cr, hint, 360, 165, bold(28, 0xFFF4C8FF, 0x1A2436FF), 380);
                    }};
        }
    }
    // sscanf returns 1 once the number after the fixed prefix has been read. A path with another
    // prefix fails before that and leaves number alone, so the three series can share the
    // variable. The same number sets the canvas height and the height passed to drawEnding, which
    // keeps the two equal.
    if (std::sscanf(path.c_str(), "res/ending/ending_%d.png", &number) == 1)
        return {640, endingHeight(number),
                [number](cairo_t* cr) { drawEnding(cr, number, 640, endingHeight(number)); }};
    if (std::sscanf(path.c_str(), "res/tip/tips_base_%d.png", &number) == 1)
        return {440, 150, [number](cairo_t* cr) { drawControlTip(cr, number, 440, 150); }};
    if (std::sscanf(path.c_str(), "res/tip/tips_monster_%d.png", &number) == 1)
        return {440, 150, [number](cairo_t* cr) { drawMonsterTip(cr, number, 440, 150); }};
    // Reached by a path that no branch above knows. The caller gets an empty Art and the message
    // names the path, so a misspelt or new resource name shows up in the generator's output.
    std::fprintf(stderr, "assetgen: no picture for [%s]\n", path.c_str());
    return {};
}

} // namespace AssetGen
