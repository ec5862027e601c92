// Opponents and the hero. Every body is drawn around its feet: the origin
// is the middle of the picture's bottom edge (the anchor the game uses),
// and y grows downwards, so the body lies at negative y.
#include "Art.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace AssetGen {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Outline colour shared by the figures. Colours in this file are 0xRRGGBB; opacity, where needed,
// is a separate argument.
constexpr unsigned Ink = 0x2A1E2E;

// Selects the drawing function in drawLook. Human and FatHuman share drawHuman and differ by a
// flag.
enum class Body { Blob, Human, FatHuman, Ghost, Shadow, Spring, Flame, Bomber, Giant, Dummy };

// The table in lookOf fills these fields by position, so a new field belongs at the end, or the
// rows must change with it. What a field does depends on the body: skin matters to the human
// bodies, monster to them as well, and crown to the ghost, spring and giant.
struct Look {
    Body body = Body::Blob;
    int width = 160;
    int height = 170;
    unsigned main = 0x7BC043;
    unsigned accent = 0xFFFFFF;
    unsigned skin = 0xF2C39B;
    unsigned eye = 0x2A1E2E;
    bool crown = false;
    bool monster = false; // a villager look with a monster's tells
    // Length of the walk cycle. It reaches the picture through legs(), which steps differently for
    // two and for three frames; it does not limit the frame number a caller passes.
    int frames = 3;
};

// Finds the look for a sheet stem: an exact match first, then a guess from a word in the name,
// then the default green blob. The first matching word wins, so a stem holding both "stand" and
// "ghost" becomes a dummy, and "m3_ghost9" takes the colours of "m3_ghost1".
Look lookOf(const std::string& stem)
{
    // Built once, on the first call. Fields left off the end of a row keep the defaults of Look,
    // so the blobs have three frames and no crown. A skin of 0 stands in rows whose body does not
    // read it.
    static const std::map<std::string, Look> looks = {
        {"m0_villager1", {Body::Human, 130, 190, 0x6FB24A, 0x7A5233, 0xF2C39B, Ink}},
        {"m10_villager3", {Body::FatHuman, 170, 190, 0xE8A33C, 0x8A5A2B, 0xEBB48C, Ink}},
        {"m2_shape1", {Body::Human, 130, 190, 0x6FB24A, 0x7A5233, 0xCDB3E6, 0xE0303A, false, true}},
        {"m1_deebay1", {Body::Blob, 160, 170, 0x7BC043, 0xFFF6D8}},
        {"m1_deebay2", {Body::Blob, 160, 170, 0x8E6FD8, 0xFFE9A8}},
        {"m1_deebay3", {Body::Blob, 160, 170, 0xE2574C, 0xFFE0C0}},
        {"m3_ghost1", {Body::Ghost, 150, 180, 0xE4F0FF, 0x9FB6E8, 0, Ink, false, false, 2}},
        {"m3_ghost2", {Body::Ghost, 150, 180, 0xD4F7DE, 0x86C9A0, 0, Ink, false, false, 2}},
        {"m3_ghost3", {Body::Ghost, 230, 270, 0xE7DAFF, 0xA58AE0, 0, 0x5A1F7A, true, false, 2}},
        {"m4_shadow1", {Body::Shadow, 150, 190, 0x3B2A55, 0x7D5FB0, 0, 0xFFE04A}},
        {"m4_shadow2", {Body::Shadow, 150, 190, 0x1F3B45, 0x4F8C99, 0, 0xFF5A4A}},
        {"m5_jump1", {Body::Spring, 150, 190, 0xF39C34, 0xFFE1A0, 0, Ink, false, false, 2}},
        {"m5_jump2", {Body::Spring, 150, 190, 0xE86AA6, 0xFFD0E6, 0, Ink, false, false, 2}},
        {"m5_jump3", {Body::Spring, 230, 270, 0x2BB3A6, 0xB8F2EA, 0, Ink, true, false, 2}},
        {"m6_fire1", {Body::Flame, 150, 180, 0xFF8A2A, 0xFFE15A}},
        {"m6_fire2", {Body::Flame, 150, 180, 0x3E8BFF, 0xB8E4FF}},
        {"m6_fire3", {Body::Flame, 150, 180, 0xB04AE0, 0xF2B8FF}},
        {"m8_bomb1", {Body::Bomber, 160, 190, 0x8DBA5A, 0x3A3A44, 0, Ink, false, false, 2}},
        {"m9_boss5", {Body::Giant, 260, 310, 0x8A1F2F, 0x2B1630, 0, 0xFFD23A, true, false, 2}},
        {"m9_boss1", {Body::Giant, 260, 310, 0x8A1F2F, 0x2B1630, 0, 0xFFD23A, true, false, 2}},
        {"m9_giant1", {Body::Giant, 250, 300, 0xA0703F, 0x5B3A1E, 0, Ink, false, false, 2}},
        {"m9_giant2", {Body::Giant, 250, 300, 0x8C96A0, 0x4E5660, 0, 0x7FE0FF, false, false, 2}},
        {"m9_giant3", {Body::Giant, 250, 300, 0x9ED8F0, 0x4C8FB5, 0, 0x1E3A6E, false, false, 2}},
        {"m0_stand1", {Body::Dummy, 120, 190, 0xC8914E, 0x8A5A2B, 0, Ink, false, false, 2}},
    };
    auto found = looks.find(stem);
    if (found != looks.end())
        return found->second;
    // A frame the data names outside the known sheets: guess from its name.
    Look look;
    // at() throws for a missing key, so the four rows used as fallbacks here and below have to
    // stay in the table under these names.
    if (stem.find("stand") != std::string::npos || stem.find("dummy") != std::string::npos)
        return looks.at("m0_stand1");
    if (stem.find("villager") != std::string::npos)
        return looks.at("m0_villager1");
    if (stem.find("ghost") != std::string::npos)
        return looks.at("m3_ghost1");
    if (stem.find("boss") != std::string::npos)
        return looks.at("m9_boss5");
    return look;
}

// Draws a pair of eyes around (cx, cy), with spacing measured between their centres. look moves
// the pupils sideways, positive to the right, by 0.3 of the radius per unit: with r 10 and look 1
// the pupil shifts by 3 and, being 5 wide to each side, still ends at 8, inside the white.
void eyes(cairo_t* cr, double cx, double cy, double spacing, double r, unsigned pupil, bool angry, double look = 0)
{
    for (int side = -1; side <= 1; side += 2) {
        double x = cx + side * spacing / 2;
        ellipse(cr, x, cy, r, r * 1.15);
        fillStroke(cr, 0xFFFFFF, Ink, 2.5);
        ellipse(cr, x + look * r * 0.3, cy + r * 0.15, r * 0.5, r * 0.6);
        color(cr, pupil);
        cairo_fill(cr);
        // The glint sits to the left in both eyes instead of being mirrored, so the light seems to
        // come from one side.
        cairo_arc(cr, x + look * r * 0.3 - r * 0.18, cy - r * 0.1, r * 0.17, 0, 2 * Pi);
        color(cr, 0xFFFFFF);
        cairo_fill(cr);
        if (angry) {
            cairo_move_to(cr, x - side * r * 1.1, cy - r * 1.5);
            cairo_line_to(cr, x + side * r * 0.9, cy - r * 0.9);
            color(cr, Ink);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
    }
}

// top is the tip of the middle point, not the rim: the crown grows downwards to top + 0.55 * w. A
// width of 80 therefore needs 44 pixels below top, and callers choose top so that the rim meets
// the head.
void crown(cairo_t* cr, double cx, double top, double w)
{
    double h = w * 0.55;
    cairo_move_to(cr, cx - w / 2, top + h);
    cairo_line_to(cr, cx - w / 2, top + h * 0.2);
    cairo_line_to(cr, cx - w / 4, top + h * 0.55);
    cairo_line_to(cr, cx, top);
    cairo_line_to(cr, cx + w / 4, top + h * 0.55);
    cairo_line_to(cr, cx + w / 2, top + h * 0.2);
    cairo_line_to(cr, cx + w / 2, top + h);
    cairo_close_path(cr);
    gradientStroke(cr, top, top + h, 0xFFE680, 0xF0A820, 0x8A5A10, 3);
    cairo_arc(cr, cx, top + h * 0.7, w * 0.07, 0, 2 * Pi);
    fillStroke(cr, 0xE0303A, 0x8A5A10, 1.5);
}

// Legs that step with the walk frame: 1 left forward, 2 together, 3 right.
void legs(cairo_t* cr, double spread, double length, double width, unsigned fill, int frame, int frames)
{
    // Just the sign of step is used, to pick the lifted leg, so 0.6 and 1 act alike. In a
    // three-frame walk frame 2 keeps both feet down; in a two-frame walk frame 1 lifts the left
    // leg and any other frame the right one.
    double step = frames >= 3 ? (frame == 1 ? -1 : frame == 3 ? 1 : 0) : (frame == 1 ? -0.6 : 0.6);
    for (int side = -1; side <= 1; side += 2) {
        double lift = side * step > 0 ? length * 0.18 : 0;
        double x = side * spread;
        // The top of the leg stays at -length - 4 while the lift shortens it from below, so the
        // hip does not move. With length 34 the lift is 6.12. Callers draw the legs before the
        // body, which then covers their upper ends.
        roundRect(cr, x - width / 2, -length - 4, width, length - lift, width / 2);
        fillStroke(cr, fill, Ink, 3);
        ellipse(cr, x + side * width * 0.15, -6 - lift, width * 0.75, width * 0.42);
        fillStroke(cr, darker(fill, 0.35), Ink, 3);
    }
}

// Painted from back to front: legs, horns, body, belly, face, arms. Horns, body, face and arms are
// placed from cy, so the bob carries them together, while the legs stay on the ground. The body is
// highest in frame 2, when both feet are down.
void drawBlob(cairo_t* cr, const Look& l, int frame)
{
    double w = l.width, h = l.height;
    legs(cr, w * 0.18, h * 0.2, w * 0.16, darker(l.main, 0.2), frame, l.frames);
    double bob = frame == 2 ? -4 : 0;
    double cy = -h * 0.52 + bob;
    // Horns behind the head.
    for (int side = -1; side <= 1; side += 2) {
        // side is a factor on x alone, so one path serves both horns as mirror images. The same
        // loop is used for other paired parts in this file.
        cairo_move_to(cr, side * w * 0.2, cy - h * 0.28);
        cairo_curve_to(cr, side * w * 0.28, cy - h * 0.45, side * w * 0.38, cy - h * 0.48, side * w * 0.42,
                       cy - h * 0.52);
        cairo_curve_to(cr, side * w * 0.34, cy - h * 0.38, side * w * 0.34, cy - h * 0.3, side * w * 0.3,
                       cy - h * 0.22);
        cairo_close_path(cr);
        fillStroke(cr, l.accent, Ink, 3);
    }
    // The ellipse spans -0.88 to -0.16 of the height before the bob. The legs reach up past 0.2 of
    // it, so the two overlap and no gap opens when the body rises by 4.
    ellipse(cr, 0, cy, w * 0.42, h * 0.36);
    gradientStroke(cr, cy - h * 0.36, cy + h * 0.36, lighter(l.main, 0.25), darker(l.main, 0.15), Ink, 4);
    ellipse(cr, 0, cy + h * 0.12, w * 0.26, h * 0.17);
    color(cr, lighter(l.main, 0.45), 0.8);
    cairo_fill(cr);
    eyes(cr, 0, cy - h * 0.1, w * 0.32, w * 0.1, Ink, true);
    // A grin with two fangs.
    cairo_move_to(cr, -w * 0.16, cy + h * 0.08);
    cairo_curve_to(cr, -w * 0.05, cy + h * 0.18, w * 0.05, cy + h * 0.18, w * 0.16, cy + h * 0.08);
    cairo_close_path(cr);
    fillStroke(cr, 0x6A1B2A, Ink, 3);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * w * 0.1, cy + h * 0.1);
        cairo_line_to(cr, side * w * 0.06, cy + h * 0.16);
        cairo_line_to(cr, side * w * 0.03, cy + h * 0.11);
        cairo_close_path(cr);
        fillStroke(cr, 0xFFFFFF, Ink, 1.5);
    }
    // Little arms that swing against the legs.
    double swing = frame == 1 ? 6 : frame == 3 ? -6 : 0;
    for (int side = -1; side <= 1; side += 2) {
        // side * swing sends the arms opposite ways: frame 1 raises the left by 6 and lowers the
        // right by 6, frame 3 does the reverse, and frame 2 holds them level.
        ellipse(cr, side * w * 0.43, cy + h * 0.08 + side * swing, w * 0.08, h * 0.1);
        fillStroke(cr, darker(l.main, 0.1), Ink, 3);
    }
}

// Draws the villagers and the monster posing as one. Arms, shirt and tail are sized from bodyW,
// but head and limbs from the picture's width, so fat changes the build without blowing up the
// head: bodyW is 136 of 170 for the fat look and 65 of 130 for the slim one.
void drawHuman(cairo_t* cr, const Look& l, int frame, bool fat)
{
    double w = l.width, h = l.height;
    double bodyW = fat ? w * 0.8 : w * 0.5;
    legs(cr, bodyW * 0.22, h * 0.3, w * (fat ? 0.16 : 0.14), l.accent, frame, l.frames);
    double bob = frame == 2 ? -3 : 0;
    // Arms, shirt and head hang from these two edges, so the bob has to go into both to move the
    // upper body as one piece.
    double top = -h * 0.68 + bob, bottom = -h * 0.26 + bob;
    // Arms, swinging.
    double swing = frame == 1 ? 8 : frame == 3 ? -8 : 0;
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        // The origin moves to the shoulder before the rotation, so the arm turns about its upper
        // end and the hand stays attached at 0.31 of the height. The angle is 0.34 to either side
        // in frame 1, 0.18 in frame 2 and 0.02 in frame 3.
        cairo_translate(cr, side * bodyW * 0.48, top + 14);
        cairo_rotate(cr, side * 0.18 + (side * swing) * 0.02);
        roundRect(cr, -w * 0.07, 0, w * 0.14, h * 0.3, w * 0.07);
        fillStroke(cr, darker(l.main, 0.12), Ink, 3);
        cairo_arc(cr, 0, h * 0.31, w * 0.065, 0, 2 * Pi);
        fillStroke(cr, l.skin, Ink, 2.5);
        cairo_restore(cr);
    }
    // Shirt, rounder for the fat villager, with an apron or a belt.
    if (fat) {
        // The belly sags: shifted down by 6 and made 8 taller each way, it runs from 2 above top
        // to 14 below bottom. The apron ends at bottom + 10 and so stays within it.
        ellipse(cr, 0, (top + bottom) / 2 + 6, bodyW / 2, (bottom - top) / 2 + 8);
    } else {
        roundRect(cr, -bodyW / 2, top, bodyW, bottom - top, 18);
    }
    gradientStroke(cr, top, bottom, lighter(l.main, 0.15), darker(l.main, 0.1), Ink, 3.5);
    if (fat) {
        roundRect(cr, -bodyW * 0.28, top + 22, bodyW * 0.56, bottom - top - 12, 14);
        fillStroke(cr, 0xFFF4E0, Ink, 2.5);
    } else {
        cairo_rectangle(cr, -bodyW / 2 + 2, bottom - 16, bodyW - 4, 9);
        color(cr, 0x5A3A22);
        cairo_fill(cr);
    }
    // Head.
    double headR = w * (fat ? 0.2 : 0.24);
    // The chin dips 0.15 of the head's radius into the shirt, about 4.7 pixels on the 130 wide
    // look. The head is drawn after the shirt, so no neck is needed.
    double headY = top - headR * 0.85;
    cairo_arc(cr, 0, headY, headR, 0, 2 * Pi);
    fillStroke(cr, l.skin, Ink, 3.5);
    // This branch is where a human body uses the eye colour of its look; plain villagers get Ink
    // pupils whatever their row says.
    if (l.monster) {
        // Almost a villager: pointed ears, red eyes and a sly grin.
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, side * headR * 0.9, headY - 4);
            cairo_line_to(cr, side * headR * 1.55, headY - headR * 0.75);
            cairo_line_to(cr, side * headR * 0.75, headY + headR * 0.3);
            cairo_close_path(cr);
            fillStroke(cr, l.skin, Ink, 3);
        }
        eyes(cr, 0, headY, headR * 0.8, headR * 0.24, l.eye, true);
        cairo_move_to(cr, -headR * 0.4, headY + headR * 0.45);
        cairo_line_to(cr, 0, headY + headR * 0.6);
        cairo_line_to(cr, headR * 0.4, headY + headR * 0.45);
        color(cr, Ink);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // And a tail peeking out.
        cairo_move_to(cr, bodyW * 0.3, bottom - 6);
        // The tail starts inside the shirt's outline and ends at x = bodyW, which is 65 on the 130
        // wide look: the very edge of its picture. The fitting in opponentArt has to make room for
        // the stroke there.
        cairo_curve_to(cr, bodyW * 0.9, bottom, bodyW * 0.8, bottom - 50, bodyW * 1.0, bottom - 60);
        color(cr, Ink);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    } else {
        eyes(cr, 0, headY, headR * 0.8, headR * 0.2, Ink, false);
        // With y growing downwards, angles between 0 and Pi lie below the centre, so this arc is a
        // smile.
        cairo_arc(cr, 0, headY + headR * 0.3, headR * 0.35, 0.15 * Pi, 0.85 * Pi);
        color(cr, Ink);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        for (int side = -1; side <= 1; side += 2) {
            ellipse(cr, side * headR * 0.55, headY + headR * 0.3, headR * 0.16, headR * 0.1);
            color(cr, 0xFF8A8A, 0.6);
            cairo_fill(cr);
        }
    }
    if (fat) {
        // A bald top with a little tuft.
        cairo_arc(cr, 0, headY - headR * 0.95, headR * 0.18, 0, 2 * Pi);
        fillStroke(cr, 0x6A4A2A, Ink, 2);
    } else {
        // Straw hat.
        ellipse(cr, 0, headY - headR * 0.55, headR * 1.55, headR * 0.32);
        fillStroke(cr, 0xF2D16B, Ink, 3);
        // The hat's top starts on the brim's centre line, and the hat comes after the face, so it
        // hides the upper part of the head.
        cairo_move_to(cr, -headR * 0.8, headY - headR * 0.55);
        cairo_curve_to(cr, -headR * 0.8, headY - headR * 1.6, headR * 0.8, headY - headR * 1.6, headR * 0.8,
                       headY - headR * 0.55);
        cairo_close_path(cr);
        fillStroke(cr, 0xF7DD84, Ink, 3);
        cairo_rectangle(cr, -headR * 0.78, headY - headR * 0.85, headR * 1.56, headR * 0.22);
        color(cr, 0xD0453A);
        cairo_fill(cr);
    }
}

// A dome with a waving hem and no legs. Body, eyes and crown are all placed from top, which
// already contains the lift and the room for a crown, so a change there moves the whole figure.
void drawGhost(cairo_t* cr, const Look& l, int frame)
{
    double w = l.width, h = l.height;
    // The hem's lowest wave touches the anchor: ghosts bob, but stand where
    // the game puts their feet.
    double lift = frame == 1 ? -5 : 0;
    // A crown pushes the head down to stay within the height. At width 230 that is 42.8 pixels,
    // while the crown rises 0.35 * r = 32.2 above the head.
    double top = -h * 0.95 + (l.crown ? w * 0.16 + 6 : 0) + lift, bottom = -12 + lift;
    double r = w * 0.4;
    // The path is copied further down, so leftovers from an earlier shape would end up in the
    // ghost's outline.
    cairo_new_path(cr);
    cairo_move_to(cr, -r, top + r);
    // From Pi to 2 * Pi the arc passes over the top from left to right and ends at (r, top + r),
    // where the right side goes down to the hem.
    cairo_arc(cr, 0, top + r, r, Pi, 2 * Pi);
    cairo_line_to(cr, r, bottom);
    // Wavy hem; the two frames wave opposite ways.
    int waves = 4;
    for (int i = 0; i < waves; ++i) {
        double x0 = r - 2 * r * i / waves, x1 = r - 2 * r * (i + 1) / waves;
        // Neighbouring waves alternate between hanging down and curling up, and adding frame swaps
        // them. A curve whose two control points are 18 down reaches three quarters of that, 13.5,
        // so in frame 2 the hem gets from -12 to 1.5, right at the feet.
        double dip = ((i + frame) % 2 == 0) ? 18 : -6;
        cairo_curve_to(cr, x0 - r / waves * 0.5, bottom + dip, x1 + r / waves * 0.5, bottom + dip, x1, bottom);
    }
    cairo_close_path(cr);
    // cairo_fill clears the path, so the rim is stroked from this copy. The copy belongs to this
    // function until cairo_path_destroy.
    cairo_path_t* body = cairo_copy_path(cr);
    verticalGradient(cr, top, bottom, 0xFFFFFF, l.main, 0.85);
    cairo_fill(cr);
    cairo_append_path(cr, body);
    color(cr, l.accent, 0.9);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_path_destroy(body);
    double eyeY = top + r * 0.95;
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, side * r * 0.35, eyeY, r * 0.14, r * 0.22);
        color(cr, l.eye);
        cairo_fill(cr);
    }
    ellipse(cr, 0, eyeY + r * 0.45, r * 0.16, r * 0.2);
    color(cr, l.eye, 0.85);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        // top already carries the lift; the extra term tilts the hands in frame 1, the left one
        // 2.5 lower and the right one 2.5 higher.
        ellipse(cr, side * r * 0.95, top + r * 1.5 + side * lift * 0.5, r * 0.22, r * 0.14);
        color(cr, lighter(l.main, 0.4), 0.85);
        cairo_fill_preserve(cr);
        color(cr, l.accent, 0.9);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    if (l.crown)
        crown(cr, 0, top - r * 0.35, r * 0.8);
}

// A cloak over walking legs. The dark face hole has to come after the cloak and before the eyes,
// or one of them would be covered.
void drawShadow(cairo_t* cr, const Look& l, int frame)
{
    double w = l.width, h = l.height;
    legs(cr, w * 0.14, h * 0.22, w * 0.13, darker(l.main, 0.2), frame, l.frames);
    double top = -h * 0.95, bottom = -h * 0.2;
    // A hooded silhouette with smoky edges.
    cairo_move_to(cr, 0, top);
    cairo_curve_to(cr, w * 0.42, top + h * 0.05, w * 0.45, bottom - h * 0.2, w * 0.42, bottom);
    for (int i = 0; i < 5; ++i) {
        // The hem is cut into five equal scallops from right to left, 25.2 pixels each at width
        // 150. The last ends at -0.42 * w, exactly where the left side of the cloak continues, so
        // changing the span means changing both ends.
        double x0 = w * 0.42 - w * 0.84 * i / 5, x1 = w * 0.42 - w * 0.84 * (i + 1) / 5;
        cairo_curve_to(cr, x0, bottom + 14, x1, bottom + 14, x1, bottom);
    }
    cairo_curve_to(cr, -w * 0.45, bottom - h * 0.2, -w * 0.42, top + h * 0.05, 0, top);
    cairo_close_path(cr);
    gradientStroke(cr, top, bottom, lighter(l.main, 0.2), darker(l.main, 0.3), 0x120A1A, 4);
    // Wisps.
    for (int i = 0; i < 3; ++i) {
        // The wisps drift with the walk, 3 pixels left in frame 1 and 3 right in frame 3. In the
        // next line i % 2 is taken first, which raises the middle wisp by 6.
        double x = (i - 1) * w * 0.3 + (frame - 2) * 3;
        ellipse(cr, x, top + h * 0.05 - i % 2 * 6, w * 0.06, h * 0.05);
        color(cr, l.accent, 0.5);
        cairo_fill(cr);
    }
    // The face hole of the hood with glowing eyes.
    ellipse(cr, 0, top + h * 0.3, w * 0.26, h * 0.17);
    color(cr, 0x0B0610);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        // The soft glow is laid down first and the small bright core on top, so the eye keeps a
        // sharp centre.
        softEllipse(cr, side * w * 0.1, top + h * 0.3, w * 0.1, w * 0.08, l.eye, 0.6);
        ellipse(cr, side * w * 0.1, top + h * 0.3, w * 0.045, w * 0.03);
        color(cr, lighter(l.eye, 0.5));
        cairo_fill(cr);
    }
    // A mirrored arrow on the chest tells it walks on the other side.
    cairo_move_to(cr, -w * 0.14, top + h * 0.55);
    cairo_line_to(cr, w * 0.14, top + h * 0.55);
    cairo_move_to(cr, w * 0.06, top + h * 0.5);
    cairo_line_to(cr, w * 0.14, top + h * 0.55);
    cairo_line_to(cr, w * 0.06, top + h * 0.6);
    cairo_move_to(cr, -w * 0.06, top + h * 0.5);
    cairo_line_to(cr, -w * 0.14, top + h * 0.55);
    cairo_line_to(cr, -w * 0.06, top + h * 0.6);
    // Shaft and both arrowheads are open pieces of one path, so this single stroke gives them the
    // same colour and width.
    color(cr, l.accent);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

// Frame 1 is the landing, other frames the stretch. The foot stays at -4 and the body stands on
// top of the coil, so at height 190 a coil of 30.4 instead of 64.6 lowers the head from about 173
// to 152 above the feet, although the body itself gets taller and wider.
void drawSpring(cairo_t* cr, const Look& l, int frame)
{
    double w = l.width, h = l.height;
    bool squashed = frame == 1;
    double coilH = squashed ? h * 0.16 : h * 0.34;
    // The spring.
    cairo_move_to(cr, 0, -4);
    int turns = 5;
    for (int i = 0; i <= turns * 2; ++i) {
        // Eleven points climb the coil in equal steps and switch sides each time. A squashed
        // spring has as many turns as a stretched one, just closer together: steps of 3.04 against
        // 6.46 at height 190.
        double y = -4 - coilH * i / (turns * 2);
        cairo_line_to(cr, (i % 2 ? 1 : -1) * w * 0.16, y);
    }
    color(cr, 0x5A5F6A);
    cairo_set_line_width(cr, 7);
    // The same path is stroked twice, 7 wide in dark and 3 wide in light, which leaves a rim of 2
    // on either side. The first stroke must preserve the path for the second.
    cairo_stroke_preserve(cr);
    color(cr, 0xC8CED8);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    ellipse(cr, 0, -6, w * 0.24, 8);
    fillStroke(cr, 0x5A5F6A, Ink, 2.5);
    double bodyH = squashed ? h * 0.62 : h * 0.55;
    double bodyW = squashed ? w * 0.46 : w * 0.38;
    double cy = -4 - coilH - bodyH / 2;
    ellipse(cr, 0, cy, bodyW, bodyH / 2);
    gradientStroke(cr, cy - bodyH / 2, cy + bodyH / 2, lighter(l.main, 0.3), darker(l.main, 0.1), Ink, 4);
    ellipse(cr, 0, cy + bodyH * 0.15, bodyW * 0.6, bodyH * 0.22);
    color(cr, l.accent, 0.85);
    cairo_fill(cr);
    // Long ears like a hare's.
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, side * bodyW * 0.45, cy - bodyH * 0.42);
        // Turning about the root of the ear tips it outwards, twice as far when squashed, so the
        // ears flop on landing.
        cairo_rotate(cr, side * (squashed ? 0.5 : 0.25));
        ellipse(cr, 0, -h * 0.1, w * 0.07, h * 0.12);
        fillStroke(cr, l.main, Ink, 3);
        ellipse(cr, 0, -h * 0.1, w * 0.035, h * 0.08);
        color(cr, l.accent);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    eyes(cr, 0, cy - bodyH * 0.12, bodyW * 0.8, w * 0.085, Ink, false, squashed ? 0 : 1);
    cairo_arc(cr, 0, cy + bodyH * 0.05, w * 0.07, 0, Pi);
    fillStroke(cr, 0x6A1B2A, Ink, 2.5);
    if (l.crown)
        crown(cr, 0, cy - bodyH / 2 - w * 0.3, w * 0.28);
}

// lean is -4, 0 or 4 for frames 1 to 3 and is added to the tips of the flame alone. The foot of
// the flame stays fixed above the legs, so the fire flickers without sliding.
void drawFlame(cairo_t* cr, const Look& l, int frame)
{
    double w = l.width, h = l.height;
    legs(cr, w * 0.15, h * 0.18, w * 0.12, darker(l.main, 0.25), frame, l.frames);
    double lean = (frame - 2) * 4;
    double base = -h * 0.16;
    cairo_move_to(cr, -w * 0.36, base);
    cairo_curve_to(cr, -w * 0.5, base - h * 0.35, -w * 0.2, base - h * 0.5, -w * 0.25 + lean, base - h * 0.78);
    cairo_curve_to(cr, -w * 0.05, base - h * 0.6, 0, base - h * 0.7, w * 0.08 + lean, base - h * 0.82);
    cairo_curve_to(cr, w * 0.15, base - h * 0.6, w * 0.3, base - h * 0.65, w * 0.3 + lean, base - h * 0.72);
    cairo_curve_to(cr, w * 0.5, base - h * 0.4, w * 0.48, base - h * 0.1, w * 0.36, base);
    cairo_curve_to(cr, w * 0.2, base + 10, -w * 0.2, base + 10, -w * 0.36, base);
    cairo_close_path(cr);
    // Unlike the other bodies, which shade their main colour, this one runs from the accent at the
    // tips to the main colour at the base.
    gradientStroke(cr, base - h * 0.8, base, l.accent, l.main, darker(l.main, 0.5), 4);
    // Inner flame.
    cairo_move_to(cr, -w * 0.2, base - 4);
    cairo_curve_to(cr, -w * 0.26, base - h * 0.25, -w * 0.05, base - h * 0.3, 0 + lean, base - h * 0.5);
    cairo_curve_to(cr, w * 0.08, base - h * 0.3, w * 0.28, base - h * 0.25, w * 0.2, base - 4);
    cairo_close_path(cr);
    color(cr, lighter(l.accent, 0.5), 0.9);
    cairo_fill(cr);
    // The eyes follow half of the lean, so the face moves 2 pixels where the tips move 4.
    eyes(cr, lean * 0.5, base - h * 0.3, w * 0.26, w * 0.085, Ink, true, 1);
    cairo_move_to(cr, -w * 0.08, base - h * 0.16);
    cairo_line_to(cr, w * 0.1, base - h * 0.16);
    color(cr, Ink);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Speed streaks of a runner.
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, -w * 0.46, base - h * (0.2 + 0.15 * i));
        cairo_line_to(cr, -w * 0.49 + 0, base - h * (0.2 + 0.15 * i) + 0.1);
        cairo_move_to(cr, w * 0.42, base - h * (0.25 + 0.15 * i));
        cairo_line_to(cr, w * 0.48, base - h * (0.25 + 0.15 * i));
    }
    color(cr, l.accent, 0.8);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// Built upwards: the head is placed from the body and the bomb from the head. Ears are drawn
// before the head and arms before the bomb, so their ends are hidden behind the shapes they join.
void drawBomber(cairo_t* cr, const Look& l, int frame)
{
    double w = l.width, h = l.height;
    legs(cr, w * 0.12, h * 0.2, w * 0.11, 0x6A4A2A, frame, l.frames);
    double bob = frame == 1 ? -3 : 0;
    // A small goblin...
    double bodyTop = -h * 0.55 + bob;
    roundRect(cr, -w * 0.18, bodyTop, w * 0.36, h * 0.36, 14);
    gradientStroke(cr, bodyTop, bodyTop + h * 0.36, 0xA5794A, 0x7A5233, Ink, 3);
    double headY = bodyTop - h * 0.1;
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * w * 0.12, headY - 4);
        cairo_line_to(cr, side * w * 0.34, headY - h * 0.12);
        cairo_line_to(cr, side * w * 0.14, headY + 10);
        cairo_close_path(cr);
        fillStroke(cr, l.main, Ink, 3);
    }
    cairo_arc(cr, 0, headY, w * 0.16, 0, 2 * Pi);
    fillStroke(cr, l.main, Ink, 3.5);
    eyes(cr, 0, headY - 2, w * 0.14, w * 0.05, Ink, true);
    cairo_arc(cr, 0, headY + w * 0.07, w * 0.05, 0, Pi);
    color(cr, Ink);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // ...holding a big bomb over its head, fuse lit.
    double bombR = w * 0.26;
    // bob is already in headY and is added once more, so in frame 1 the bomb rises by 6 while its
    // carrier rises by 3.
    double bombY = headY - w * 0.16 - bombR * 0.9 + bob;
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * w * 0.16, bodyTop + 12);
        cairo_line_to(cr, side * bombR * 0.85, bombY + bombR * 0.5);
        color(cr, Ink);
        cairo_set_line_width(cr, 11);
        cairo_stroke_preserve(cr);
        color(cr, l.main);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    }
    cairo_arc(cr, 0, bombY, bombR, 0, 2 * Pi);
    gradientStroke(cr, bombY - bombR, bombY + bombR, 0x5A5A66, 0x22222A, 0x0E0E12, 3.5);
    ellipse(cr, -bombR * 0.35, bombY - bombR * 0.4, bombR * 0.25, bombR * 0.15);
    color(cr, 0xFFFFFF, 0.45);
    cairo_fill(cr);
    roundRect(cr, bombR * 0.3, bombY - bombR * 1.08, bombR * 0.4, bombR * 0.3, 3);
    fillStroke(cr, 0x8A8A96, Ink, 2.5);
    cairo_move_to(cr, bombR * 0.5, bombY - bombR * 1.05);
    cairo_curve_to(cr, bombR * 0.6, bombY - bombR * 1.4, bombR * 0.9, bombY - bombR * 1.3, bombR * 0.95,
                   bombY - bombR * 1.5);
    color(cr, 0x8A6A3A);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Size and the last argument of the star both change with the frame, which makes the spark
    // flicker.
    double sparkR = frame == 1 ? 12 : 9;
    starPath(cr, bombR * 0.95, bombY - bombR * 1.5, sparkR, sparkR * 0.45, 6, frame * 0.3);
    fillStroke(cr, 0xFFE15A, 0xFF7A1A, 2);
}

// Serves the giants and, when the look has a crown, the demon lord. That one flag brings the cape,
// the sword in place of the club, dark horns, red pupils with a glow, and the crown itself.
void drawGiant(cairo_t* cr, const Look& l, int frame)
{
    double w = l.width, h = l.height;
    bool lord = l.crown;
    // Passes 3 and not the look's own frame count, so frame 2 stands on both feet; the two-frame
    // step would lift the right leg there.
    legs(cr, w * 0.17, h * 0.22, w * 0.16, darker(l.main, 0.3), frame, 3);
    double bob = frame == 1 ? -5 : 0;
    double top = -h * 0.78 + bob, bottom = -h * 0.2 + bob;
    if (lord) {
        // A cape behind the demon lord.
        cairo_move_to(cr, -w * 0.3, top + 10);
        cairo_line_to(cr, -w * 0.48, bottom + 14);
        cairo_line_to(cr, w * 0.48, bottom + 14);
        cairo_line_to(cr, w * 0.3, top + 10);
        cairo_close_path(cr);
        gradientStroke(cr, top, bottom, 0x3A1640, 0x1A0A20, 0x0E0610, 3);
    }
    // Arms: one holds a club (or a sword for the lord).
    for (int side = -1; side <= 1; side += 2) {
        double swing = side * (frame == 1 ? 6 : -6);
        ellipse(cr, side * w * 0.38, (top + bottom) / 2 + swing, w * 0.11, h * 0.2);
        fillStroke(cr, darker(l.main, 0.1), Ink, 3.5);
    }
    cairo_save(cr);
    // The weapon is drawn in its own space with the grip near the origin, so club and sword share
    // one hand position and angle. The turn of -0.5 leans it towards the body, and the torso,
    // painted afterwards, covers what passes behind it.
    cairo_translate(cr, w * 0.4, (top + bottom) / 2 + h * 0.14);
    cairo_rotate(cr, -0.5);
    if (lord) {
        roundRect(cr, -5, -h * 0.5, 10, h * 0.48, 3);
        gradientStroke(cr, -h * 0.5, 0, 0xF2F4FF, 0xA0A8C0, Ink, 2.5);
        roundRect(cr, -18, -6, 36, 8, 3);
        fillStroke(cr, 0xFFD23A, Ink, 2);
    } else {
        cairo_move_to(cr, -5, 0);
        cairo_line_to(cr, -14, -h * 0.42);
        cairo_curve_to(cr, -10, -h * 0.5, 10, -h * 0.5, 14, -h * 0.42);
        cairo_line_to(cr, 5, 0);
        cairo_close_path(cr);
        fillStroke(cr, 0x8A5A2B, Ink, 3);
    }
    cairo_restore(cr);
    roundRect(cr, -w * 0.33, top, w * 0.66, bottom - top, w * 0.2);
    gradientStroke(cr, top, bottom, lighter(l.main, 0.2), darker(l.main, 0.15), Ink, 4.5);
    // Belt.
    cairo_rectangle(cr, -w * 0.33 + 3, bottom - h * 0.12, w * 0.66 - 6, h * 0.05);
    color(cr, l.accent);
    cairo_fill(cr);
    roundRect(cr, -w * 0.05, bottom - h * 0.13, w * 0.1, h * 0.07, 4);
    fillStroke(cr, 0xFFD23A, Ink, 2);
    // The head's centre is barely above the shoulders, so its lower half lies over the chest and
    // stands in for a neck. It therefore has to be drawn after the torso.
    double headY = top - h * 0.02;
    cairo_arc(cr, 0, headY, w * 0.18, 0, 2 * Pi);
    fillStroke(cr, l.main, Ink, 4);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * w * 0.12, headY - w * 0.12);
        cairo_curve_to(cr, side * w * 0.2, headY - w * 0.3, side * w * 0.28, headY - w * 0.3, side * w * 0.3,
                       headY - w * 0.38);
        cairo_curve_to(cr, side * w * 0.22, headY - w * 0.18, side * w * 0.2, headY - w * 0.1, side * w * 0.17,
                       headY - w * 0.05);
        cairo_close_path(cr);
        fillStroke(cr, lord ? 0x2B1630 : 0xF4E8C8, Ink, 3);
    }
    eyes(cr, 0, headY - w * 0.02, w * 0.16, w * 0.055, lord ? 0xC0102A : Ink, true);
    if (lord) {
        // The glow in the look's eye colour is laid over finished eyes at low opacity, so it tints
        // them and leaves the pupils readable.
        for (int side = -1; side <= 1; side += 2)
            softEllipse(cr, side * w * 0.08, headY - w * 0.02, w * 0.07, w * 0.05, l.eye, 0.35);
        crown(cr, 0, headY - w * 0.3, w * 0.22);
    }
    cairo_move_to(cr, -w * 0.08, headY + w * 0.09);
    cairo_line_to(cr, w * 0.08, headY + w * 0.09);
    color(cr, Ink);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * w * 0.06, headY + w * 0.09);
        cairo_line_to(cr, side * w * 0.045, headY + w * 0.05);
        cairo_line_to(cr, side * w * 0.03, headY + w * 0.09);
        cairo_close_path(cr);
        fillStroke(cr, 0xFFFFFF, Ink, 1.5);
    }
}

// The base is drawn before the rotation and stays still, while post, body and head rock about the
// feet. At 0.05 radians a point 152 above the ground moves about 7.6 pixels to either side.
void drawDummy(cairo_t* cr, const Look& l, int frame)
{
    double w = l.width, h = l.height;
    double wobble = frame == 1 ? -0.05 : 0.05;
    // A training dummy on a post with a base.
    ellipse(cr, 0, -10, w * 0.36, 10);
    fillStroke(cr, 0x7A5233, Ink, 3);
    cairo_save(cr);
    cairo_rotate(cr, wobble);
    roundRect(cr, -8, -h * 0.55, 16, h * 0.52, 5);
    fillStroke(cr, l.accent, Ink, 3);
    double top = -h * 0.8, bottom = -h * 0.3;
    roundRect(cr, -w * 0.26, top, w * 0.52, bottom - top, 20);
    gradientStroke(cr, top, bottom, 0xE8C890, 0xC8914E, Ink, 3.5);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, -w * 0.26, top + 20 + i * 22);
        cairo_line_to(cr, w * 0.26, top + 26 + i * 22);
    }
    color(cr, 0x8A5A2B, 0.7);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    roundRect(cr, -w * 0.46, top + 20, w * 0.92, 14, 6);
    fillStroke(cr, l.main, Ink, 3);
    cairo_arc(cr, 0, top - w * 0.16, w * 0.2, 0, 2 * Pi);
    fillStroke(cr, 0xE8C890, Ink, 3.5);
    // A painted target on the face.
    cairo_arc(cr, 0, top - w * 0.16, w * 0.12, 0, 2 * Pi);
    color(cr, 0xD0453A);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_arc(cr, 0, top - w * 0.16, w * 0.04, 0, 2 * Pi);
    color(cr, 0xD0453A);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Expects the origin at the feet and frames counted from 1. The switch has no default, so a
// compiler with the usual warnings can point out a body that was added without a drawing.
void drawLook(cairo_t* cr, const Look& look, int frame)
{
    switch (look.body) {
    case Body::Blob:
        drawBlob(cr, look, frame);
        break;
    case Body::Human:
        drawHuman(cr, look, frame, false);
        break;
    case Body::FatHuman:
        drawHuman(cr, look, frame, true);
        break;
    case Body::Ghost:
        drawGhost(cr, look, frame);
        break;
    case Body::Shadow:
        drawShadow(cr, look, frame);
        break;
    case Body::Spring:
        drawSpring(cr, look, frame);
        break;
    case Body::Flame:
        drawFlame(cr, look, frame);
        break;
    case Body::Bomber:
        drawBomber(cr, look, frame);
        break;
    case Body::Giant:
        drawGiant(cr, look, frame);
        break;
    case Body::Dummy:
        drawDummy(cr, look, frame);
        break;
    }
}

// ---- The hero, seen from behind, feet at (FeetX, FeetY). ----

constexpr int HeroW = 320, HeroH = 336;
// The product is 40, the strip kept free below the feet.
constexpr double FeetY = 296; // 336 - 0.11904762 * 336
// Mirroring about 159 moves the feet from 156 to 162, which is 0.50625 of the width.
constexpr double FeetX = 156; // 0.4875 * 320; right-facing poses mirror about x 159

// A new pose needs a case in drawHeroPose, a row in heroArt and a place in the list in heroScale;
// without the last it would not be measured and could be cut off.
enum class Pose { Stand0, Stand1, Attack, Push, Victory, GameOver };

// The hand is at the origin and the blade points up, so callers place the sword by moving and
// turning the space. length is counted from the hand to the tip: with 140 the blade is 122 long
// and ends under the guard, which is painted over it.
void heroSword(cairo_t* cr, double length)
{
    roundRect(cr, -7, -length, 14, length - 18, 5);
    gradientStroke(cr, -length, 0, 0xFFFFFF, 0xB8C4DC, 0x2A3550, 3);
    cairo_move_to(cr, 0, -length + 8);
    cairo_line_to(cr, 0, -24);
    color(cr, 0x8A98B8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundRect(cr, -22, -22, 44, 10, 4);
    fillStroke(cr, 0xF2C14E, 0x6A4A10, 2.5);
    roundRect(cr, -5, -13, 10, 20, 3);
    fillStroke(cr, 0x6A3A20, Ink, 2);
}

// breathe shifts the upper body, positive downwards, while hips, boots and the height of the
// cape's hem stay put. A value of 3 therefore lowers shoulders and helmet by 3 without moving the
// feet.
void heroBody(cairo_t* cr, Pose pose, double breathe)
{
    double bodyTop = -190 + breathe, hip = -96;
    // Legs and boots.
    for (int side = -1; side <= 1; side += 2) {
        double spread = pose == Pose::Attack || pose == Pose::Push ? 30 : 20;
        // The leg ends 12 above the ground, hidden by the boot, which covers -34 to -2.
        roundRect(cr, side * spread - 14, hip, 28, -hip - 12, 12);
        fillStroke(cr, 0x3A4A7A, Ink, 3.5);
        roundRect(cr, side * spread - 17, -34, 34, 32, 10);
        fillStroke(cr, 0x6A3A20, Ink, 3.5);
    }
    // Cape over the back, the knight's colour.
    double sway = breathe * 1.5 + (pose == Pose::Attack ? 10 : pose == Pose::Push ? 16 : 0);
    cairo_move_to(cr, -48, bodyTop + 18);
    // sway is added to both lower corners with the same sign, so the hem shifts sideways instead
    // of widening. In a push it is 16, in the second standing pose 4.5.
    cairo_curve_to(cr, -70, -110, -78 + sway, -70, -66 + sway, -52);
    cairo_line_to(cr, 66 + sway, -52);
    cairo_curve_to(cr, 78 + sway, -70, 70, -110, 48, bodyTop + 18);
    cairo_close_path(cr);
    gradientStroke(cr, bodyTop, -52, 0xE04848, 0x9A2430, Ink, 3.5);
    cairo_move_to(cr, -20, bodyTop + 30);
    cairo_curve_to(cr, -26, -120, -24 + sway * 0.5, -80, -28 + sway, -56);
    cairo_move_to(cr, 22, bodyTop + 30);
    cairo_curve_to(cr, 26, -120, 24 + sway * 0.5, -80, 28 + sway, -56);
    color(cr, 0x7A1A24, 0.6);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Shoulder plates.
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, side * 46, bodyTop + 22, 22, 16);
        gradientStroke(cr, bodyTop + 6, bodyTop + 38, 0xE6ECF6, 0x9AA8C0, 0x2A3550, 3);
    }
    // Helmet with a plume.
    double headY = bodyTop - 16;
    cairo_move_to(cr, -6, headY - 36);
    // The plume's root lies under the helmet, which is drawn next, and its tip follows breathe for
    // a little life between the standing poses.
    cairo_curve_to(cr, 20, headY - 70, 50, headY - 52, 58 + breathe, headY - 30);
    cairo_curve_to(cr, 40, headY - 44, 20, headY - 44, 6, headY - 30);
    cairo_close_path(cr);
    fillStroke(cr, 0x3E7BE0, Ink, 3);
    cairo_arc(cr, 0, headY, 38, 0, 2 * Pi);
    gradientStroke(cr, headY - 38, headY + 38, 0xF4F7FC, 0x9AA8C0, 0x2A3550, 3.5);
    cairo_move_to(cr, 0, headY - 38);
    cairo_line_to(cr, 0, headY + 36);
    color(cr, 0x7A88A8);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    ellipse(cr, -12, headY - 14, 10, 6);
    color(cr, 0xFFFFFF, 0.7);
    cairo_fill(cr);
}

// Draws one pose around the feet. The result depends on the pose alone, and it has to stay so:
// heroScale runs this function once to measure it, and later drawings rely on that measure. The
// ground shadow counts as part of the picture.
void drawHeroPose(cairo_t* cr, Pose pose)
{
    softEllipse(cr, 0, -2, 80, 16, 0x000000, 0.25);
    double breathe = pose == Pose::Stand1 ? 3 : 0;
    switch (pose) {
    case Pose::Stand0:
    case Pose::Stand1: {
        heroBody(cr, pose, breathe);
        // Sword held upright on the right, shield on the left arm.
        cairo_save(cr);
        cairo_translate(cr, 70, -110 + breathe);
        heroSword(cr, 140);
        cairo_restore(cr);
        // The glove comes after the sword so that the fist closes over the grip. The attack and
        // victory poses keep the same order.
        cairo_arc(cr, 66, -106 + breathe, 13, 0, 2 * 3.14159265);
        fillStroke(cr, 0x9AA8C0, Ink, 3);
        cairo_save(cr);
        cairo_translate(cr, -72, -118 + breathe);
        roundRect(cr, -26, -34, 52, 70, 18);
        gradientStroke(cr, -34, 36, 0x5A90F0, 0x2A58B0, Ink, 3.5);
        starPath(cr, 0, 0, 16, 7, 5);
        fillStroke(cr, 0xF2C14E, 0x6A4A10, 2);
        cairo_restore(cr);
        break;
    }
    case Pose::Attack: {
        heroBody(cr, pose, 0);
        // The slash: a bright arc on the left side, the blade swung out.
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_arc(cr, 0, -140, 136, 3.3, 4.6);
        // Running the inner arc backwards closes the two arcs into a crescent. Angles just above
        // Pi point left and those near 4.7 point up, so the slash sweeps from the hero's left to
        // overhead.
        cairo_arc_negative(cr, 0, -120, 108, 4.5, 3.35);
        cairo_close_path(cr);
        cairo_pattern_t* glow = cairo_pattern_create_linear(-150, -140, -10, -260);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.95);
        cairo_pattern_add_color_stop_rgba(glow, 1, 0.6, 0.8, 1, 0.0);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        // The context holds its own reference after cairo_set_source, so this one is given back
        // here.
        cairo_pattern_destroy(glow);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, -56, -128);
        // -1.9 radians is about 109 degrees to the left, so the blade points left and slightly
        // down. With length 96 its tip comes to about x -147, still inside the 156 pixels left of
        // the feet.
        cairo_rotate(cr, -1.9);
        heroSword(cr, 96);
        cairo_restore(cr);
        ellipse(cr, -52, -126, 16, 14);
        fillStroke(cr, 0x9AA8C0, Ink, 3);
        break;
    }
    case Pose::Push: {
        heroBody(cr, pose, 0);
        // Shield thrust to the left with a gust.
        for (int i = 0; i < 3; ++i) {
            // The lowest gust line starts at -166, beyond the 156 pixels the picture has on this
            // side, so the pose depends on heroScale shrinking it.
            cairo_move_to(cr, -150 - i * 8, -150 + i * 26);
            cairo_curve_to(cr, -130, -160 + i * 26, -120, -140 + i * 26, -105, -148 + i * 26);
        }
        color(cr, 0xFFFFFF, 0.85);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, -92, -126);
        roundRect(cr, -30, -44, 56, 88, 20);
        gradientStroke(cr, -44, 44, 0x6AA0FF, 0x2A58B0, Ink, 4);
        starPath(cr, -2, 0, 18, 8, 5);
        fillStroke(cr, 0xF2C14E, 0x6A4A10, 2);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, 72, -104);
        cairo_rotate(cr, 0.5);
        heroSword(cr, 130);
        cairo_restore(cr);
        break;
    }
    case Pose::Victory: {
        // A negative value stretches the hero upwards by 4.
        heroBody(cr, pose, -4);
        cairo_save(cr);
        cairo_translate(cr, 44, -196);
        cairo_rotate(cr, 0.12);
        heroSword(cr, 86);
        cairo_restore(cr);
        for (int i = 0; i < 5; ++i) {
            double angle = -1.2 + i * 0.35;
            // Five sparks on a flat ellipse, 90 wide and 16 high in radius, run from about (81,
            // -265) down to (136, -247), over and to the right of the raised blade.
            starPath(cr, 48 + std::cos(angle) * 90, -250 + std::sin(angle) * 16, 9, 4, 4);
            fillStroke(cr, 0xFFF0A0, 0xF0A820, 1.5);
        }
        cairo_arc(cr, 44, -198, 13, 0, 2 * 3.14159265);
        fillStroke(cr, 0x9AA8C0, Ink, 3);
        break;
    }
    case Pose::GameOver: {
        // Down on one knee, helmet low, the sword dropped beside him.
        cairo_save(cr);
        cairo_translate(cr, 40, -8);
        cairo_rotate(cr, 1.5);
        // Turned by 1.5 radians the sword lies almost flat, with its tip near x 180. That is past
        // the 156 pixels heroScale allows to the right, so this pose also holds the common scale
        // below 1. The body drawn next covers the hilt where they overlap.
        heroSword(cr, 140);
        cairo_restore(cr);
        cairo_save(cr);
        // Squeezing about the feet lowers the helmet's centre from -194 to about -151 and leaves
        // the boots on the ground. The restore comes before the puffs, which would otherwise turn
        // into flat ovals.
        cairo_scale(cr, 1.0, 0.78);
        heroBody(cr, pose, 12);
        cairo_restore(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, -70 + i * 24, -200 - i * 14, 7 + i * 2, 0, 2 * 3.14159265);
            color(cr, 0x8AA0C8, 0.6);
            cairo_fill(cr);
        }
        break;
    }
    }
}

// One scale for every pose, the largest that keeps each inside its picture
// in both the drawn and the mirrored form: poses switch every few frames,
// and the hero must not change size.
double heroScale()
{
    // Measured on first use and kept, as it means running the six poses. Starting from 1.0, it can
    // shrink the hero but not enlarge him. The room is 154 left, 156 right, 294 above and 38
    // below; the right side is counted from the mirrored feet at 162, which is less than the drawn
    // form has, so one number suits both.
    static const double scale = [] {
        double smallest = 1.0;
        for (Pose pose : {Pose::Stand0, Pose::Stand1, Pose::Attack, Pose::Push, Pose::Victory, Pose::GameOver})
            smallest = std::min(smallest, fitScale(FeetX - 2, HeroW - (2 * 159.0 - FeetX) - 2, FeetY - 2,
                                                   HeroH - FeetY - 2, [pose](cairo_t* c) { drawHeroPose(c, pose); }));
        return smallest;
    }();
    return scale;
}

} // namespace

// Returns the picture's size with a function that draws it later, so look and frame are captured
// by value: the locals are gone by then.
Art opponentArt(const std::string& stem, int frame)
{
    Look look = lookOf(stem);
    return {look.width, look.height, [look, frame](cairo_t* cr) {
                double half = look.width / 2.0;
                cairo_translate(cr, half, look.height - 2.0);
                // The origin is 2 above the bottom edge. For a 160 by 170 look that leaves 78 to
                // each side, 166 above and 2 below, a margin of 2 except at the very bottom.
                drawFitted(cr, half - 2, half - 2, look.height - 4, 2, [&](cairo_t* c) { drawLook(c, look, frame); });
            }};
}

// Scales the look's nominal size into a box and centres it. A 130 by 190 look in a 100 by 100 box
// gets min(0.77, 0.53), so the height decides. No fitting happens here, so strokes that pass the
// nominal size can pass the box too.
void drawOpponentInBox(cairo_t* cr, const std::string& stem, double x, double y, double w, double h, int frame)
{
    Look look = lookOf(stem);
    double scale = std::min(w / look.width, h / look.height);
    cairo_save(cr);
    // The origin is the feet, not a corner, so the vertical offset goes up from the box's lower
    // edge by half of the unused height.
    cairo_translate(cr, x + w / 2, y + h - (h - look.height * scale) / 2);
    cairo_scale(cr, scale, scale);
    drawLook(cr, look, frame);
    cairo_restore(cr);
}

// Looks a picture up by its full name, extension included. An unknown name yields an Art without a
// drawing, which must not be drawn.
Art heroArt(const std::string& frame)
{
    struct Entry {
        const char* name;
        Pose pose;
        bool mirrored;
    };
    // Left and right names share a pose; the right-hand picture is the left one mirrored, so both
    // change together.
    static const Entry entries[] = {
        {"valkan_stand_0.png", Pose::Stand0, false},     {"valkan_stand_1.png", Pose::Stand1, false},
        {"valkan_attack_left.png", Pose::Attack, false}, {"valkan_attack_right.png", Pose::Attack, true},
        {"valkan_push_left.png", Pose::Push, false},     {"valkan_push_right.png", Pose::Push, true},
        {"valkan_victory.png", Pose::Victory, false},    {"valkan_game_over.png", Pose::GameOver, false},
    };
    for (const auto& e : entries) {
        if (frame != e.name)
            continue;
        Pose pose = e.pose;
        bool mirrored = e.mirrored;
        return {HeroW, HeroH, [pose, mirrored](cairo_t* cr) {
                    if (mirrored) {
                        // About x 159, so the feet land on anchor x 0.50625.
                        cairo_translate(cr, 2 * 159.0, 0);
                        // Together with the shift this maps x to 318 - x, so 156 becomes 162. The
                        // shift must come first, since after the flip it would move the picture
                        // the other way.
                        cairo_scale(cr, -1, 1);
                    }
                    // Room on each side of the feet that holds in both the
                    // drawn and the mirrored picture.
                    cairo_translate(cr, FeetX, FeetY);
                    drawScaled(cr, heroScale(), HeroH - FeetY - 2, [pose](cairo_t* c) { drawHeroPose(c, pose); });
                }};
    }
    return {};
}

// pose must be a name from heroArt's table. The whole 320 by 336 picture is centred, including the
// strip under the feet, so the hero stands a little above the bottom of the box.
void drawHeroInBox(cairo_t* cr, const std::string& pose, double x, double y, double w, double h)
{
    Art art = heroArt(pose);
    double scale = std::min(w / art.width, h / art.height);
    cairo_save(cr);
    cairo_translate(cr, x + (w - art.width * scale) / 2, y + (h - art.height * scale) / 2);
    cairo_scale(cr, scale, scale);
    art.draw(cr);
    cairo_restore(cr);
}

} // namespace AssetGen
