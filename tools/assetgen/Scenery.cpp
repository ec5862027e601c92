// The road and what streams past it, one palette per area. The road
// geometry is the game's: edges from (207, 957) and (433, 957) at the
// horizon to (0, 603) and (640, 603) at the screen's sides, meeting at
// (320, 1150); pictures here use y-down pixels, so screen y becomes
// height - y.
#include "Art.h"
#include "Util.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace AssetGen {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Outline colour shared by most items, as 0xRRGGBB.
constexpr unsigned Ink = 0x2A1E2E;
// Screen height of the horizon and also the height of the road picture, whose top row is therefore
// the horizon.
constexpr double Horizon = 957;
// About 0.585. The left edge starts at x 207 on the horizon and reaches x 0 after 354 points.
// Road, covers, pillars and sections all use this value, so their edges line up.
constexpr double EdgeSlope = 207.0 / 354.0; // road half-width gained per point downwards

// Values are used by name, so their order is free. A new one needs its own case in drawItem, whose
// switch has no default and would draw nothing for it.
enum class Item {
    Tree,
    Pine,
    Bush,
    Rock,
    Flower,
    Mushroom,
    Cactus,
    Skull,
    SnowPine,
    Snowman,
    Crystal,
    Statue,
    Torch,
    Log,
    Pebbles,
    Puddle,
    Grass,
    Gem,
    Lantern,
    Fern,
    Bones,
    IceShard,
    Tile,
    Cloud
};

// The table in theme() fills these members by position, so reordering or inserting one means
// changing all six entries.
struct Theme {
    unsigned skyTop, skyBottom, far, farDark, ground, groundDark, road, roadEdge, curb, accent;
    bool night;
    // Item pictures pick from these four by number, starting again after the fourth.
    Item sideItems[4];
    Item roadItems[4];
    Item coverObject;
};

const Theme& theme(int area)
{
    static const Theme themes[] = {
        // 1 Green Meadow
        {0x7CC8F8,
         0xD8F2FF,
         0x8CCB6A,
         0x5FA24A,
         0x79C25A,
         0x5AA044,
         0xE3C48A,
         0xC49A5E,
         0xF4EBD0,
         0xF7D64A,
         false,
         {Item::Tree, Item::Bush, Item::Flower, Item::Rock},
         {Item::Flower, Item::Pebbles, Item::Grass, Item::Puddle},
         Item::Bush},
        // 2 Whispering Woods
        {0x4E8C8A,
         0xB8E0C8,
         0x3F7A55,
         0x2C5A40,
         0x3E7A4A,
         0x2C5C38,
         0xA88A62,
         0x7E6444,
         0xC8B890,
         0xF2E27A,
         false,
         {Item::Pine, Item::Mushroom, Item::Fern, Item::Log},
         {Item::Mushroom, Item::Fern, Item::Pebbles, Item::Log},
         Item::Fern},
        // 3 Sunset Canyon
        {0xF07A4A,
         0xFFD08A,
         0xC8603E,
         0x9A4430,
         0xD98A4E,
         0xB86A3A,
         0xF0C88A,
         0xC89A5E,
         0xE6B884,
         0xFFE28A,
         false,
         {Item::Cactus, Item::Rock, Item::Skull, Item::Cactus},
         {Item::Bones, Item::Pebbles, Item::Skull, Item::Rock},
         Item::Rock},
        // 4 Frost Peaks
        {0x8AB8E8,
         0xEAF4FF,
         0xC8DCF0,
         0x9AB4D4,
         0xEEF4FA,
         0xC8D8EA,
         0x7E9CC0,
         0x5A7AA4,
         0xFFFFFF,
         0x7FD8FF,
         false,
         {Item::SnowPine, Item::Snowman, Item::IceShard, Item::Rock},
         {Item::IceShard, Item::Pebbles, Item::Puddle, Item::Gem},
         Item::SnowPine},
        // 5 Sky Temple
        {0x6A78E0,
         0xF0D8FF,
         0xFFFFFF,
         0xD8DCF4,
         0xF8F6FF,
         0xE4E4F6,
         0x9A84CC,
         0x7A64AC,
         0xFFE8A0,
         0xFFD23A,
         false,
         {Item::Statue, Item::Torch, Item::Cloud, Item::Statue},
         {Item::Gem, Item::Tile, Item::Gem, Item::Tile},
         Item::Cloud},
        // 6 Special
        {0x1A1040,
         0x5A2A8A,
         0x3A2470,
         0x26184C,
         0x2E2058,
         0x20163E,
         0x6A4AA8,
         0x4A327A,
         0xC8A0FF,
         0xFF7AE0,
         true,
         {Item::Crystal, Item::Lantern, Item::Crystal, Item::Rock},
         {Item::Gem, Item::Crystal, Item::Pebbles, Item::Gem},
         Item::Crystal},
    };
    // An area outside 1 to 6 gets the first theme instead of reading past the table. The table is
    // static, so the returned reference stays valid.
    int index = area < 1 || area > 6 ? 0 : area - 1;
    return themes[index];
}

// ---- Items beside and on the road, drawn around their base point. ----

void trunk(cairo_t* cr, double w, double h, unsigned fill)
{
    // Pixel y grows downwards, so the shape spans -h to 0 and stands on the base point.
    roundRect(cr, -w / 2, -h, w, h, w / 3);
    fillStroke(cr, fill, Ink, 3);
}

// Draws one object standing on the origin, with negative y going up; the caller translates to the
// base point first. Measures are fractions of size, apart from line widths and a few corner radii.
// The seed feeds all scattered details, so an extra random draw shifts those that follow it in the
// same item.
void drawItem(cairo_t* cr, Item item, double size, const Theme& t, unsigned seed)
{
    Rng rng(seed);
    double s = size;
    switch (item) {
    case Item::Tree:
        trunk(cr, s * 0.16, s * 0.5, 0x8A5A2B);
        // Three overlapping crown circles, the middle one lighter and 0.16 of the size higher than
        // its neighbours.
        for (int i = 0; i < 3; ++i) {
            double x = (i - 1) * s * 0.22, y = -s * 0.62 - (i == 1 ? s * 0.16 : 0);
            cairo_arc(cr, x, y, s * 0.3, 0, 2 * Pi);
            fillStroke(cr, i == 1 ? 0x6CC04A : 0x58A83E, Ink, 3);
        }
        for (int i = 0; i < 4; ++i) {
            cairo_arc(cr, rng.range(-s * 0.35, s * 0.35), -s * rng.range(0.5, 0.9), s * 0.035, 0, 2 * Pi);
            color(cr, 0xE84A4A);
            cairo_fill(cr);
        }
        break;
    case Item::Pine:
    case Item::SnowPine:
        trunk(cr, s * 0.12, s * 0.25, 0x6A4422);
        // Tiers run from the bottom up, so each overlaps the one below. Their bases lie at 0.2,
        // 0.44 and 0.68 of the size and each tip is 0.42 higher, which puts the top at 1.1 times
        // the size.
        for (int i = 0; i < 3; ++i) {
            double base = -s * (0.2 + 0.24 * i), half = s * (0.36 - 0.08 * i);
            cairo_move_to(cr, -half, base);
            cairo_line_to(cr, 0, base - s * 0.42);
            cairo_line_to(cr, half, base);
            cairo_close_path(cr);
            fillStroke(cr, item == Item::Pine ? 0x2E7A4A : 0x3E7A6A, Ink, 3);
            if (item == Item::SnowPine) {
                // At 0.18 above its base the tier is still about 0.57 of its base width, so 0.55
                // keeps the snow just inside the outline.
                cairo_move_to(cr, -half * 0.55, base - s * 0.18);
                cairo_line_to(cr, 0, base - s * 0.42);
                cairo_line_to(cr, half * 0.55, base - s * 0.18);
                cairo_curve_to(cr, half * 0.2, base - s * 0.12, -half * 0.2, base - s * 0.22, -half * 0.55,
                               base - s * 0.18);
                color(cr, 0xFFFFFF);
                cairo_fill(cr);
            }
        }
        break;
    case Item::Bush:
    case Item::Fern:
        for (int i = 0; i < 4; ++i) {
            // Centres lie at -0.3, -0.1, 0.1 and 0.3 of the size. With a radius of 0.2 the circles
            // overlap into one clump, and the odd ones sit higher to break up the top.
            double x = (i - 1.5) * s * 0.2;
            cairo_arc(cr, x, -s * 0.22 - (i % 2) * s * 0.08, s * 0.2, 0, 2 * Pi);
            fillStroke(cr, item == Item::Bush ? mix(t.ground, 0x2A7A2A, 0.3) : 0x3E8A4A, Ink, 3);
        }
        // Only the bush gets white dots; the fern is the same clump in another green.
        if (item == Item::Bush)
            for (int i = 0; i < 3; ++i) {
                cairo_arc(cr, rng.range(-s * 0.3, s * 0.3), -s * rng.range(0.15, 0.4), s * 0.04, 0, 2 * Pi);
                color(cr, 0xFFFFFF);
                cairo_fill(cr);
            }
        break;
    case Item::Rock:
        cairo_move_to(cr, -s * 0.45, 0);
        cairo_line_to(cr, -s * 0.38, -s * 0.3);
        cairo_line_to(cr, -s * 0.1, -s * 0.5);
        cairo_line_to(cr, s * 0.25, -s * 0.42);
        cairo_line_to(cr, s * 0.45, -s * 0.1);
        cairo_line_to(cr, s * 0.42, 0);
        cairo_close_path(cr);
        {
            unsigned stone = mix(t.farDark, 0x9A9AA4, 0.55);
            gradientStroke(cr, -s * 0.5, 0, lighter(stone, 0.3), darker(stone, 0.1), Ink, 3);
        }
        // The second test recognises area 4 by its ground colour. Changing that colour in the
        // theme table without changing it here would take the snow off the rocks.
        if (t.night || t.ground == 0xEEF4FA) {
            cairo_move_to(cr, -s * 0.38, -s * 0.3);
            cairo_line_to(cr, -s * 0.1, -s * 0.5);
            cairo_line_to(cr, s * 0.25, -s * 0.42);
            cairo_line_to(cr, s * 0.1, -s * 0.35);
            cairo_close_path(cr);
            color(cr, 0xFFFFFF, t.night ? 0.25 : 0.9);
            cairo_fill(cr);
        }
        break;
    case Item::Flower:
        for (int i = 0; i < 3; ++i) {
            double x = (i - 1) * s * 0.28, top = -s * rng.range(0.45, 0.7);
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x, top);
            color(cr, 0x3E8A3A);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
            // One colour per flower, so this list must have at least as many entries as the loop
            // over i has steps.
            unsigned petals[] = {0xFF6A8A, 0xFFD23A, 0xA87AFF};
            for (int p = 0; p < 5; ++p) {
                // Five petals 72 degrees apart; the centre disc comes afterwards and covers their
                // inner ends.
                double a = p * 2 * Pi / 5;
                cairo_arc(cr, x + std::cos(a) * s * 0.08, top + std::sin(a) * s * 0.08, s * 0.07, 0, 2 * Pi);
                fillStroke(cr, petals[i], Ink, 2);
            }
            cairo_arc(cr, x, top, s * 0.05, 0, 2 * Pi);
            fillStroke(cr, 0xFFF2A0, Ink, 1.5);
        }
        break;
    case Item::Mushroom:
        trunk(cr, s * 0.2, s * 0.4, 0xF4E8D0);
        // The cap starts at 0.36 of the size while the stem reaches 0.4, so the cap hides the
        // stem's top.
        cairo_move_to(cr, -s * 0.4, -s * 0.36);
        cairo_curve_to(cr, -s * 0.4, -s * 0.85, s * 0.4, -s * 0.85, s * 0.4, -s * 0.36);
        cairo_close_path(cr);
        fillStroke(cr, 0xE0403A, Ink, 3);
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, (i - 1) * s * 0.2, -s * (0.5 + (i % 2) * 0.12), s * 0.06, 0, 2 * Pi);
            color(cr, 0xFFFFFF);
            cairo_fill(cr);
        }
        break;
    case Item::Cactus:
        trunk(cr, s * 0.2, s * 0.8, 0x4AA65A);
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, side * s * 0.1, -s * 0.35);
            cairo_line_to(cr, side * s * 0.28, -s * 0.35);
            // The arms differ in height: the left tip is at 0.45 of the size and the right at
            // 0.65.
            cairo_line_to(cr, side * s * 0.28, -s * (0.55 + 0.1 * side));
            color(cr, Ink);
            cairo_set_line_width(cr, s * 0.12 + 6);
            // The path is stroked twice, first in ink and 6 pixels wider, then in green, which
            // leaves a 3 pixel outline on both sides. The preserve call keeps the path for the
            // second stroke.
            cairo_stroke_preserve(cr);
            color(cr, 0x4AA65A);
            cairo_set_line_width(cr, s * 0.12);
            cairo_stroke(cr);
        }
        break;
    case Item::Skull:
    case Item::Bones:
        // Bones share the label with the skull but leave the switch here, before the head is
        // drawn. Two lines tilted opposite ways form the cross, outlined by a double stroke as on
        // the cactus arms.
        if (item == Item::Bones) {
            for (int i = -1; i <= 1; i += 2) {
                cairo_move_to(cr, -s * 0.3, -s * 0.1 + i * s * 0.06);
                cairo_line_to(cr, s * 0.3, -s * 0.1 - i * s * 0.06);
            }
            color(cr, Ink);
            cairo_set_line_width(cr, s * 0.1 + 5);
            cairo_stroke_preserve(cr);
            color(cr, 0xF4EEDC);
            cairo_set_line_width(cr, s * 0.1);
            cairo_stroke(cr);
            break;
        }
        cairo_arc(cr, 0, -s * 0.3, s * 0.26, 0, 2 * Pi);
        fillStroke(cr, 0xF4EEDC, Ink, 3);
        for (int side = -1; side <= 1; side += 2) {
            // The horn starts inside the head circle (0.2 against a radius of 0.26) and has its
            // colour, so it covers the head's outline there and no seam shows.
            cairo_move_to(cr, side * s * 0.2, -s * 0.3);
            cairo_curve_to(cr, side * s * 0.45, -s * 0.35, side * s * 0.5, -s * 0.5, side * s * 0.55, -s * 0.6);
            color(cr, 0xF4EEDC);
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
            cairo_arc(cr, side * s * 0.1, -s * 0.32, s * 0.06, 0, 2 * Pi);
            color(cr, Ink);
            cairo_fill(cr);
        }
        break;
    case Item::Snowman:
        cairo_arc(cr, 0, -s * 0.22, s * 0.22, 0, 2 * Pi);
        fillStroke(cr, 0xFFFFFF, Ink, 3);
        // The head's lower rim reaches 0.41 of the size and the body's top 0.44, so the two
        // overlap; the scarf drawn later runs across the join.
        cairo_arc(cr, 0, -s * 0.56, s * 0.15, 0, 2 * Pi);
        fillStroke(cr, 0xFFFFFF, Ink, 3);
        cairo_move_to(cr, 0, -s * 0.55);
        cairo_line_to(cr, s * 0.14, -s * 0.53);
        cairo_line_to(cr, 0, -s * 0.51);
        // The nose is left open after two lines because cairo_fill closes the path itself.
        color(cr, 0xFF8A2A);
        cairo_fill(cr);
        roundRect(cr, -s * 0.13, -s * 0.82, s * 0.26, s * 0.14, 3);
        fillStroke(cr, 0x2A2A3A, Ink, 2);
        cairo_rectangle(cr, -s * 0.16, -s * 0.42, s * 0.32, s * 0.06);
        color(cr, 0xD0453A);
        cairo_fill(cr);
        break;
    case Item::Crystal:
    case Item::IceShard:
    case Item::Gem: {
        unsigned c = item == Item::Crystal ? t.accent : item == Item::IceShard ? 0x9FE6FF : 0x5AE0C0;
        // A gem is the same cluster at half size, with both widths and heights scaled.
        double scale = item == Item::Gem ? 0.5 : 1.0;
        for (int i = -1; i <= 1; ++i) {
            // Shafts stand 0.18 apart and are 0.2 wide, so neighbours overlap slightly. The middle
            // one reaches 0.85 of the size and the outer two 0.55.
            double x = i * s * 0.18 * scale, hgt = s * (i == 0 ? 0.85 : 0.55) * scale;
            cairo_move_to(cr, x - s * 0.1 * scale, 0);
            cairo_line_to(cr, x - s * 0.1 * scale, -hgt * 0.75);
            cairo_line_to(cr, x, -hgt);
            cairo_line_to(cr, x + s * 0.1 * scale, -hgt * 0.75);
            cairo_line_to(cr, x + s * 0.1 * scale, 0);
            cairo_close_path(cr);
            gradientStroke(cr, -hgt, 0, lighter(c, 0.6), c, darker(c, 0.55), 3);
        }
        // The glow goes on last, so it tints the shafts as well as the space around them.
        if (item == Item::Crystal)
            softEllipse(cr, 0, -s * 0.4, s * 0.5, s * 0.5, c, 0.25);
        break;
    }
    case Item::Statue:
        roundRect(cr, -s * 0.25, -s * 0.2, s * 0.5, s * 0.2, 4);
        fillStroke(cr, 0xD8D4EC, Ink, 3);
        // The body ends 0.01 of the size below the plinth's top edge, so no gap opens between
        // them.
        roundRect(cr, -s * 0.14, -s * 0.75, s * 0.28, s * 0.56, 10);
        fillStroke(cr, 0xF4F0FF, Ink, 3);
        cairo_arc(cr, 0, -s * 0.82, s * 0.12, 0, 2 * Pi);
        fillStroke(cr, 0xF4F0FF, Ink, 3);
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, side * s * 0.12, -s * 0.65);
            cairo_curve_to(cr, side * s * 0.4, -s * 0.85, side * s * 0.42, -s * 0.55, side * s * 0.16, -s * 0.45);
            cairo_close_path(cr);
            fillStroke(cr, 0xFFFFFF, Ink, 2.5);
        }
        break;
    case Item::Torch:
    case Item::Lantern:
        roundRect(cr, -s * 0.05, -s * 0.75, s * 0.1, s * 0.75, 3);
        fillStroke(cr, item == Item::Torch ? 0xC8B08A : 0x4A3A6A, Ink, 3);
        // The glow lies over the pole but under the flame or lamp, which keep their full colours.
        softEllipse(cr, 0, -s * 0.85, s * 0.3, s * 0.3, item == Item::Torch ? 0xFFB040 : t.accent, 0.45);
        if (item == Item::Torch) {
            cairo_move_to(cr, -s * 0.1, -s * 0.78);
            cairo_curve_to(cr, -s * 0.12, -s * 0.9, 0, -s * 0.95, 0, -s * 1.02);
            cairo_curve_to(cr, s * 0.05, -s * 0.93, s * 0.12, -s * 0.9, s * 0.1, -s * 0.78);
            cairo_close_path(cr);
            fillStroke(cr, 0xFFD23A, 0xFF7A1A, 2);
        } else {
            roundRect(cr, -s * 0.1, -s * 0.95, s * 0.2, s * 0.2, 5);
            fillStroke(cr, lighter(t.accent, 0.4), Ink, 2.5);
        }
        break;
    case Item::Log:
        roundRect(cr, -s * 0.42, -s * 0.28, s * 0.84, s * 0.26, s * 0.13);
        fillStroke(cr, 0x8A5A2B, Ink, 3);
        ellipse(cr, s * 0.36, -s * 0.15, s * 0.08, s * 0.13);
        fillStroke(cr, 0xE8C890, Ink, 2.5);
        break;
    case Item::Pebbles:
        for (int i = 0; i < 4; ++i) {
            ellipse(cr, rng.range(-s * 0.35, s * 0.35), -s * rng.range(0.06, 0.16), s * rng.range(0.07, 0.13),
                    s * 0.06);
            fillStroke(cr, mix(t.roadEdge, 0x808080, 0.3), Ink, 2);
        }
        break;
    case Item::Puddle:
        ellipse(cr, 0, -s * 0.12, s * 0.42, s * 0.12);
        fillStroke(cr, t.night ? 0x8A6AD8 : 0x7ABEF0, darker(t.road, 0.3), 2.5);
        ellipse(cr, -s * 0.12, -s * 0.15, s * 0.12, s * 0.03);
        color(cr, 0xFFFFFF, 0.7);
        cairo_fill(cr);
        break;
    case Item::Grass:
        for (int i = 0; i < 5; ++i) {
            double x = (i - 2) * s * 0.1;
            cairo_move_to(cr, x - s * 0.05, 0);
            // The tip moves outwards by the blade's distance from the middle, so the tuft fans
            // out: the first blade stands at -0.2 of the size and its tip at -0.3.
            cairo_line_to(cr, x + (i - 2) * s * 0.05, -s * rng.range(0.3, 0.5));
            cairo_line_to(cr, x + s * 0.05, 0);
            cairo_close_path(cr);
            fillStroke(cr, 0x5AA044, Ink, 2);
        }
        break;
    case Item::Tile:
        // The far edge is 0.6 of the size wide and the near edge 0.8, which makes the tile look
        // flat on the road.
        cairo_move_to(cr, -s * 0.4, 0);
        cairo_line_to(cr, -s * 0.3, -s * 0.2);
        cairo_line_to(cr, s * 0.3, -s * 0.2);
        cairo_line_to(cr, s * 0.4, 0);
        cairo_close_path(cr);
        fillStroke(cr, 0xFFE8A0, 0xB8A060, 3);
        starPath(cr, 0, -s * 0.1, s * 0.07, s * 0.03, 4);
        color(cr, 0xB8A060);
        cairo_fill(cr);
        break;
    case Item::Cloud:
        for (int i = 0; i < 4; ++i) {
            // The puffs have no outline, so the overlapping white circles merge into one shape.
            cairo_arc(cr, (i - 1.5) * s * 0.2, -s * 0.2 - (i % 2) * s * 0.1, s * 0.2, 0, 2 * Pi);
            color(cr, 0xFFFFFF);
            cairo_fill(cr);
        }
        break;
    }
}

// Road surface and verges of the full-screen road picture.
void drawRoad(cairo_t* cr, const Theme& t, int area)
{
    // Picture y is the distance below the horizon. The verges fill the whole picture first and the
    // road then covers its part, so tufts that spill over the edge are hidden.
    const double H = Horizon;
    // Verges: ground with bands that suggest distance.
    cairo_rectangle(cr, 0, 0, 640, H);
    verticalGradient(cr, 0, H, t.groundDark, t.ground);
    cairo_fill(cr);
    Rng rng(hashName("verge") + unsigned(area));
    for (int i = 0; i < 140; ++i) {
        // Below 354 the road fills the full width, so tufts are needed only above that.
        double y = rng.range(0, 354);
        double side = rng.below(2) ? 1 : -1;
        double edgeX = 207 - EdgeSlope * y; // left edge x at this height
        // Near y 354 the verge is narrower than the 6 pixel margin, and the maximum keeps the
        // range from turning negative: at y 350 the edge is at about 2.3, so the upper limit
        // becomes 1. The right side mirrors the left through 640.
        double x = side < 0 ? rng.range(0, std::max(1.0, edgeX - 6)) : 640 - rng.range(0, std::max(1.0, edgeX - 6));
        // Grows from 2 at the horizon to 8 where the verge ends, for perspective.
        double size = 2 + y / 354 * 6;
        ellipse(cr, x, y, size * 1.6, size * 0.6);
        color(cr, i % 3 ? darker(t.ground, 0.12) : lighter(t.ground, 0.18), 0.8);
        cairo_fill(cr);
    }
    // The road surface.
    cairo_move_to(cr, 207, 0);
    cairo_line_to(cr, 433, 0);
    cairo_line_to(cr, 640, 354);
    cairo_line_to(cr, 640, H);
    cairo_line_to(cr, 0, H);
    cairo_line_to(cr, 0, 354);
    cairo_close_path(cr);
    verticalGradient(cr, 0, H, mix(t.road, t.skyBottom, 0.25), t.road);
    cairo_fill(cr);
    // Edge bands along the road's sides, following the perspective.
    for (int side = -1; side <= 1; side += 2) {
        double topX = side < 0 ? 207 : 433;
        // 207 - 957 * 207 / 354 is -352.602, and the right side mirrors it. The points lie outside
        // the picture, but aiming at them keeps the bands straight along the true edge.
        double bottomX = side < 0 ? -352.602 : 992.602; // the edges prolonged to the bottom
        double widthTop = 4, widthBottom = 34;
        cairo_move_to(cr, topX, 0);
        cairo_line_to(cr, bottomX, H);
        // Subtracting side times the width goes inwards from either edge, so the band lies on the
        // road; the curb line below adds it and lies outside.
        cairo_line_to(cr, bottomX - side * widthBottom, H);
        cairo_line_to(cr, topX - side * widthTop, 0);
        cairo_close_path(cr);
        color(cr, t.roadEdge);
        cairo_fill(cr);
        cairo_move_to(cr, topX + side * 1.5, 0);
        cairo_line_to(cr, bottomX + side * 10, H);
        color(cr, t.curb);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    // Fog where the road meets the sky.
    cairo_rectangle(cr, 0, 0, 640, 80);
    cairo_pattern_t* fog = cairo_pattern_create_linear(0, 0, 0, 80);
    unsigned f = t.skyBottom;
    // The theme colour is split into its three bytes and scaled to 0..1 for cairo. Both stops
    // share the colour and only opacity falls, from 0.45 to 0, so the fog fades without changing
    // hue.
    cairo_pattern_add_color_stop_rgba(fog, 0, ((f >> 16) & 255) / 255.0, ((f >> 8) & 255) / 255.0, (f & 255) / 255.0,
                                      0.45);
    cairo_pattern_add_color_stop_rgba(fog, 1, ((f >> 16) & 255) / 255.0, ((f >> 8) & 255) / 255.0, (f & 255) / 255.0,
                                      0);
    cairo_set_source(cr, fog);
    cairo_fill(cr);
    // The source set on the context holds its own reference, so this gives up only the one from
    // creation.
    cairo_pattern_destroy(fog);
}

// Paints back to front: gradient, then stars and moon or sun and clouds, then the far hills, then
// the nearer ones. Each hill layer is filled down to the picture's bottom and covers what lies
// behind it.
void drawSky(cairo_t* cr, const Theme& t, int area, double w, double h)
{
    cairo_rectangle(cr, 0, 0, w, h);
    verticalGradient(cr, 0, h, t.skyTop, t.skyBottom);
    cairo_fill(cr);
    Rng rng(hashName("sky") + unsigned(area));
    if (t.night) {
        for (int i = 0; i < 60; ++i) {
            double x = rng.range(0, w), y = rng.range(0, h * 0.6), r = rng.range(0.8, 2.4);
            cairo_arc(cr, x, y, r, 0, 2 * Pi);
            color(cr, 0xFFFFFF, rng.range(0.4, 1.0));
            cairo_fill(cr);
        }
        cairo_arc(cr, 520, 60, 34, 0, 2 * Pi);
        color(cr, 0xFFF4D0);
        cairo_fill(cr);
        // A second disc in the sky's top colour, shifted 16 right and 10 up, cuts the moon to a
        // crescent.
        cairo_arc(cr, 536, 50, 30, 0, 2 * Pi);
        color(cr, t.skyTop);
        cairo_fill(cr);
    } else {
        // Area 3 gets a larger, lower, centred sun. Its centre at y 150 lies close to the horizon,
        // so the hills painted later hide its lower part.
        double sunX = area == 3 ? 320 : 500;
        double sunY = area == 3 ? 150 : 56;
        softEllipse(cr, sunX, sunY, 90, 90, 0xFFFFFF, 0.35);
        cairo_arc(cr, sunX, sunY, area == 3 ? 46 : 32, 0, 2 * Pi);
        color(cr, area == 3 ? 0xFFE08A : 0xFFF6C8);
        cairo_fill(cr);
        for (int i = 0; i < 4; ++i) {
            double cx = rng.range(30, w - 30), cy = rng.range(20, h * 0.45);
            // Each cloud is four puffs of radius 20 set 22 apart, close enough to overlap; every
            // second one sits 10 higher.
            for (int k = 0; k < 4; ++k) {
                cairo_arc(cr, cx + (k - 1.5) * 22, cy - (k % 2) * 10, 20, 0, 2 * Pi);
                color(cr, 0xFFFFFF, 0.85);
                cairo_fill(cr);
            }
        }
    }
    // Far hills or peaks on the horizon (the horizon is at y 179).
    const double horizon = 179;
    cairo_move_to(cr, 0, h);
    cairo_line_to(cr, 0, horizon - 20);
    for (int x = 0; x <= 640; x += 40) {
        double peak;
        // The ridge has a point every 40 pixels. Area 4 rises 30 to 100 above the horizon; area 3
        // has a point 90 high at every third step and 50 between; elsewhere a wave keeps between 6
        // and 42.
        if (area == 4)
            peak = horizon - 30 - std::fabs(std::sin(x * 0.011 + 1)) * 70;
        else if (area == 3)
            peak = horizon - 40 - (x / 40 % 3 == 0 ? 50 : 10);
        else
            peak = horizon - 24 - std::sin(x * 0.02 + area) * 18;
        cairo_line_to(cr, x, peak);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    color(cr, t.farDark);
    cairo_fill(cr);
    if (area == 4) {
        for (int x = 0; x <= 640; x += 40) {
            // Must stay the same formula as the ridge above, or the snow caps would no longer sit
            // on its points.
            double peak = horizon - 30 - std::fabs(std::sin(x * 0.011 + 1)) * 70;
            // Only points more than 70 above the horizon get snow. At x 0 the peak is at about y
            // 90, above the limit of 109, so it is capped.
            if (peak < horizon - 70) {
                cairo_move_to(cr, x - 14, peak + 18);
                cairo_line_to(cr, x, peak);
                cairo_line_to(cr, x + 14, peak + 18);
                cairo_close_path(cr);
                color(cr, 0xFFFFFF);
                cairo_fill(cr);
            }
        }
    }
    cairo_move_to(cr, 0, h);
    cairo_line_to(cr, 0, horizon - 8);
    // The nearer ridge stays 2 to 18 above the horizon and is painted after the snow caps,
    // covering the foot of the far one.
    for (int x = 0; x <= 640; x += 32)
        cairo_line_to(cr, x, horizon - 10 - std::sin(x * 0.03 + area * 2) * 8);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    color(cr, t.far);
    cairo_fill(cr);
    if (area == 5) {
        // The temple floats on clouds.
        for (int i = 0; i < 12; ++i) {
            // Circles of radius 34 every 60 pixels overlap into an unbroken bank, and twelve of
            // them reach x 660, past the right side.
            cairo_arc(cr, i * 60.0, horizon - 4 + (i % 2) * 6, 34, 0, 2 * Pi);
            color(cr, 0xFFFFFF);
            cairo_fill(cr);
        }
    }
}

// The far stretch of road above the horizon: a thin wedge towards the
// vanishing point, transparent elsewhere.
void drawRoadUp(cairo_t* cr, const Theme& t, double h)
{
    // 193 is the height from the horizon to the point where the edges meet (1150 - 957), so the
    // half-width shrinks in proportion: with h 18 it goes from 113 to about 102.5.
    double halfBottom = 113, halfTop = 113 * (193 - h) / 193;
    cairo_move_to(cr, 320 - halfBottom, h);
    cairo_line_to(cr, 320 - halfTop, 0);
    cairo_line_to(cr, 320 + halfTop, 0);
    cairo_line_to(cr, 320 + halfBottom, h);
    cairo_close_path(cr);
    verticalGradient(cr, 0, h, mix(t.road, t.skyBottom, 0.6), mix(t.road, t.skyBottom, 0.35));
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 320 + side * halfBottom, h);
        cairo_line_to(cr, 320 + side * halfTop, 0);
        color(cr, t.roadEdge, 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

// A road cover is 640 wide at its bottom edge and narrows upwards with the
// road, so that the scale law keeps it on the road's width.
void coverTrapezoid(cairo_t* cr, double w, double h, double top, double bottom)
{
    // The inset is measured from the picture's bottom, not the shape's, so a band anywhere in the
    // picture follows the same edges. For h 90 and top 40.5 it is about 29 pixels on each side.
    double inTop = EdgeSlope * (h - top), inBottom = EdgeSlope * (h - bottom);
    cairo_move_to(cr, inBottom, bottom);
    cairo_line_to(cr, inTop, top);
    cairo_line_to(cr, w - inTop, top);
    cairo_line_to(cr, w - inBottom, bottom);
    cairo_close_path(cr);
}

void drawRoadCover(cairo_t* cr, const Theme& t, int area, int index, double w, double h)
{
    // Area and number both enter the seed, so the specks differ from cover to cover.
    Rng rng(hashName("cover") + unsigned(area * 10 + index));
    // Numbers start at 1, so the first cover is a band and bands alternate with dashes and specks.
    if (index % 2 == 1) {
        // A transverse band: ruts, seams or tiles by area.
        coverTrapezoid(cr, w, h, h * 0.45, h);
        color(cr, darker(t.road, 0.12), 0.55);
        cairo_fill(cr);
        // A light strip along the band's far edge, drawn over the darker fill.
        coverTrapezoid(cr, w, h, h * 0.45, h * 0.52);
        color(cr, lighter(t.road, 0.3), 0.6);
        cairo_fill(cr);
        if (area == 5 || area == 6) {
            for (int i = 1; i < 8; ++i) {
                // Seven lines divide the width into eighths. At 640 the outermost are at 80 and
                // 560, inside the band even at its narrower top.
                double x = w * i / 8.0;
                cairo_move_to(cr, x + (x - w / 2) * 0.0, h * 0.45);
                cairo_line_to(cr, x, h);
            }
            color(cr, darker(t.road, 0.25), 0.6);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    } else {
        // Specks and a centre dash.
        roundRect(cr, w / 2 - 9, h * 0.2, 18, h * 0.75, 8);
        color(cr, t.curb, 0.75);
        cairo_fill(cr);
        for (int i = 0; i < 18; ++i) {
            double y = rng.range(h * 0.2, h * 0.95);
            // Keeps speck centres at least 10 pixels inside the road at their own height. At y 18
            // of 90 the inset is about 52, so x runs from 52 to 588.
            double inset = EdgeSlope * (h - y) + 10;
            double x = rng.range(inset, w - inset);
            ellipse(cr, x, y, rng.range(4, 9), rng.range(2, 4));
            color(cr, i % 2 ? darker(t.road, 0.2) : lighter(t.road, 0.3), 0.7);
            cairo_fill(cr);
        }
    }
}

// Side covers are drawn for the left edge: the anchor sits on the road's
// edge 60 points from the picture's right side and 10 from its bottom; the
// curb runs along the edge and the object stands on the verge to its left.
void drawSideCover(cairo_t* cr, const Theme& t, int area, int index, double w, double h)
{
    // For the 220 by 170 picture this is (160, 160). The play preview places the frame by the same
    // 60 and 10, so they must change together.
    double ax = w - 60, ay = h - 10;
    // The edge rises to the right: dx = EdgeSlope per point up.
    double len = 70;
    cairo_move_to(cr, ax - EdgeSlope * len * 0.9, ay + 0);
    cairo_line_to(cr, ax + EdgeSlope * len * 0.9 + 0, ay - len * 0.9);
    cairo_line_to(cr, ax + EdgeSlope * len * 0.9 - 22, ay - len * 0.9);
    cairo_line_to(cr, ax - EdgeSlope * len * 0.9 - 22, ay);
    cairo_close_path(cr);
    fillStroke(cr, t.curb, darker(t.curb, 0.45), 2.5);
    cairo_save(cr);
    // From here the origin is the object's base, 70 left of the anchor and 4 above it, as drawItem
    // expects. The restore gives the caller its coordinates back.
    cairo_translate(cr, ax - 70, ay - 4);
    // Odd numbers show the theme's own object and even ones a rock, or a cloud in area 5.
    Item object = index % 2 == 1 ? t.coverObject : (area == 5 ? Item::Cloud : Item::Rock);
    // The smaller of the two limits sets the size: for 220 by 170 that is 170 * 0.85 = 144.5.
    drawItem(cr, object, std::min(w - 30, h * 1.0) * 0.85, t,
             static_cast<unsigned>(hashName("sidecover") + unsigned(area * 7 + index)));
    cairo_restore(cr);
}

} // namespace

// Turns a frame name into a picture size and a function that paints it later. The name must begin
// with the prefix for this same area, because the prefix is cut off by length and not compared.
Art sceneryArt(const std::string& frame, int area)
{
    const Theme& t = theme(area);
    std::string prefix = "area_" + std::to_string(area) + "_";
    std::string rest = frame.substr(prefix.size());
    // Reads the digits after the given word; atoi stops at the dot, so road_cover_3.png gives 3.
    auto numberAfter = [&](const char* kind) { return std::atoi(rest.c_str() + std::strlen(kind)); };
    if (rest == "sky.png")
        return {640, 260, [t, area](cairo_t* cr) { drawSky(cr, t, area, 640, 260); }};
    if (rest == "road.png")
        return {640, 957, [t, area](cairo_t* cr) { drawRoad(cr, t, area); }};
    if (rest == "road_up.png")
        return {640, 18, [t](cairo_t* cr) { drawRoadUp(cr, t, 18); }};
    // rfind with position 0 only tests whether the name starts with the word; it does not search
    // further along.
    if (rest.rfind("road_cover_", 0) == 0) {
        int index = numberAfter("road_cover_");
        return {640, 90, [t, area, index](cairo_t* cr) { drawRoadCover(cr, t, area, index, 640, 90); }};
    }
    if (rest.rfind("side_cover_", 0) == 0) {
        int index = numberAfter("side_cover_");
        return {220, 170, [t, area, index](cairo_t* cr) { drawSideCover(cr, t, area, index, 220, 170); }};
    }
    if (rest.rfind("side_item_", 0) == 0) {
        int index = numberAfter("side_item_");
        // Numbers count from 1 and wrap after four: 1 and 5 both give the first item.
        Item item = t.sideItems[(index - 1) % 4];
        return {200, 260, [t, area, index, item](cairo_t* cr) {
                    // The base point is 20 pixels above the picture's bottom, matching the 20 /
                    // height anchor used in the play preview. The shadow is painted first so the
                    // item stands on it.
                    cairo_translate(cr, 100, 240);
                    softEllipse(cr, 0, 0, 70, 14, 0x000000, 0.2);
                    drawItem(cr, item, 170, t,
                             static_cast<unsigned>(hashName("sideitem") + unsigned(area * 7 + index)));
                }};
    }
    if (rest.rfind("road_item_", 0) == 0) {
        int index = numberAfter("road_item_");
        Item item = t.roadItems[(index - 1) % 4];
        return {100, 80, [t, area, index, item](cairo_t* cr) {
                    // Again 20 pixels above the bottom, here of an 80 pixel high picture, so road
                    // items share the side items' anchor rule.
                    cairo_translate(cr, 50, 60);
                    softEllipse(cr, 0, 0, 36, 8, 0x000000, 0.2);
                    drawItem(cr, item, 80, t, static_cast<unsigned>(hashName("roaditem") + unsigned(area * 7 + index)));
                }};
    }
    std::fprintf(stderr, "assetgen: no picture for scenery frame [%s]\n", frame.c_str());
    // An unknown name is reported and yields an empty Art, leaving the caller to deal with it.
    return {};
}

// A pillar hangs from the point where the road edges meet; its bases sit on
// the road edges 643 points below that point, so at the start scale 0.3 they
// stand on the horizon at the road's edges, and every later scale keeps
// them on the edges.
Art pillarArt()
{
    return {840, 660, [](cairo_t* cr) {
                const Theme& t = theme(5);
                // The picture's top is the meeting point, so the half-width at the base is 643 *
                // 207 / 354, about 376, and the pillars stand at x 44 and 796.
                const double base = 643, half = EdgeSlope * base;
                for (int side = -1; side <= 1; side += 2) {
                    double x = 420 + side * half;
                    roundRect(cr, x - 34, 0, 68, base - 20, 4);
                    // The gradient runs across the shaft, shaded at both sides and white in the
                    // middle, which makes it look round.
                    cairo_pattern_t* p = cairo_pattern_create_linear(x - 34, 0, x + 34, 0);
                    cairo_pattern_add_color_stop_rgb(p, 0, 0.86, 0.84, 0.95);
                    cairo_pattern_add_color_stop_rgb(p, 0.5, 1, 1, 1);
                    cairo_pattern_add_color_stop_rgb(p, 1, 0.72, 0.7, 0.86);
                    cairo_set_source(cr, p);
                    // Preserving the path lets the same shape be outlined below once the gradient
                    // is released.
                    cairo_fill_preserve(cr);
                    cairo_pattern_destroy(p);
                    color(cr, 0x6A5A8A);
                    cairo_set_line_width(cr, 3);
                    cairo_stroke(cr);
                    for (int k = -1; k <= 1; ++k) {
                        cairo_move_to(cr, x + k * 16, 10);
                        cairo_line_to(cr, x + k * 16, base - 30);
                    }
                    color(cr, 0x9A8AC0, 0.6);
                    cairo_set_line_width(cr, 3);
                    cairo_stroke(cr);
                    // The plinth covers 615 to 641 and so hides the shaft's end at 623; the collar
                    // drawn after it covers the line where the two meet.
                    roundRect(cr, x - 46, base - 28, 92, 26, 4);
                    fillStroke(cr, t.curb, 0x8A7A40, 3);
                    roundRect(cr, x - 40, base - 40, 80, 14, 3);
                    fillStroke(cr, 0xF4F0FF, 0x6A5A8A, 2.5);
                }
            }};
}

// A road section is a band across the road between the edge lines, at the
// same depth as the pillars' bases.
Art sectionArt()
{
    return {800, 680, [](cairo_t* cr) {
                const Theme& t = theme(5);
                // Both sides run along lines through (400, 0), the picture's top centre. At depth
                // 676 the half-width is about 395, which just fits the 800 pixel picture.
                auto band = [&](double top, double bottom) {
                    cairo_move_to(cr, 400 - EdgeSlope * bottom, bottom);
                    cairo_line_to(cr, 400 - EdgeSlope * top, top);
                    cairo_line_to(cr, 400 + EdgeSlope * top, top);
                    cairo_line_to(cr, 400 + EdgeSlope * bottom, bottom);
                    cairo_close_path(cr);
                };
                // 610 to 676 and the inner 626 to 660 are both centred on 643, the depth of the
                // pillars' bases, so section and pillars stay together at equal scale.
                band(610, 676);
                color(cr, t.curb, 0.9);
                cairo_fill(cr);
                band(626, 660);
                color(cr, 0xC8A050, 0.8);
                cairo_fill(cr);
                for (int i = -6; i <= 6; ++i) {
                    // The seams spread towards the near edge: the outermost right one goes from
                    // about x 572 at the top to 586 at the bottom.
                    cairo_move_to(cr, 400 + i * 30 * 610 / 640.0, 626);
                    cairo_line_to(cr, 400 + i * 30 * 660 / 640.0, 660);
                }
                color(cr, 0xFFF4C8, 0.9);
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }};
}

} // namespace AssetGen
