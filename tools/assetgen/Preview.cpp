/*
 * Composes one still of the play screen on a cairo image and saves it as a PNG. Frames are looked
 * up by name in the caller's map and placed through a small sprite helper that works in y-up
 * screen points, while cairo itself counts y downwards. Paint order is depth order: sky, road,
 * road covers, edge objects, items, walkers, then hero and display. Moving things are frozen at
 * chosen times, and their squared time fraction sets both position and scale. A frame absent from
 * the map leaves a gap and does not fail the picture.
 */
#include "Preview.h"

#include "Paint.h"

#include <cmath>
#include <cstdio>

namespace AssetGen {

namespace {

constexpr double ScreenH = 1136;
// 226 is the road's width at the horizon (433 - 207) and 994 its width at y 300, since 2 * 207/354
// * (1150 - 300) is about 994. A thing scaled by this at the horizon therefore reaches scale 1 at
// y 300.
constexpr double HorizonScale = 226.0 / 994.0;

// Holds the frame map by reference and borrows the context and surfaces, so all of them must
// outlive it; it frees nothing.
class Stage {
public:
    Stage(cairo_t* cr, const std::map<std::string, cairo_surface_t*>& frames) : m_Cr(cr), m_Frames(frames) {}

    // Draws a frame with an anchor in the engine's sense (y from the bottom)
    // at a screen point (y up), like a sprite.
    bool put(const std::string& name, double x, double y, double ax, double ay, double sx, double sy,
             double clipTop = ScreenH)
    {
        auto found = m_Frames.find(name);
        if (found == m_Frames.end())
            return false;
        cairo_surface_t* image = found->second;
        double w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
        cairo_save(m_Cr);
        // The clip is set before the translate and scale, so it stays in screen coordinates. With
        // clipTop 957 it starts at pixel row 179 and hides whatever reaches above the horizon.
        cairo_rectangle(m_Cr, 0, ScreenH - clipTop, 640, ScreenH);
        cairo_clip(m_Cr);
        cairo_translate(m_Cr, x, ScreenH - y);
        cairo_scale(m_Cr, sx, sy);
        // Moves the anchor onto the origin: ay counts from the bottom, hence 1 - ay. A negative sx
        // then mirrors the frame about its anchor.
        cairo_set_source_surface(m_Cr, image, -ax * w, -(1 - ay) * h);
        cairo_paint(m_Cr);
        cairo_restore(m_Cr);
        return true;
    }
    double width(const std::string& name) const
    {
        auto found = m_Frames.find(name);
        // A missing frame counts as 1 by 1, so callers can divide by the size before put skips it.
        return found == m_Frames.end() ? 1 : cairo_image_surface_get_width(found->second);
    }
    double height(const std::string& name) const
    {
        auto found = m_Frames.find(name);
        return found == m_Frames.end() ? 1 : cairo_image_surface_get_height(found->second);
    }

private:
    cairo_t* m_Cr;
    const std::map<std::string, cairo_surface_t*>& m_Frames;
};

} // namespace

bool writePlayPreview(const std::string& path, const AreaInfo& area,
                      const std::map<std::string, cairo_surface_t*>& frames)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, int(ScreenH));
    cairo_t* cr = cairo_create(surface);
    Stage stage(cr, frames);
    const std::string a = "area_" + std::to_string(area.sn) + "_";
    const double skyH = stage.height(a + "sky.png");
    stage.put(a + "sky.png", 320, ScreenH - skyH / 2, 0.5, 0.5, 1, 1);
    // Pillars and side items behind the road while they rise.
    if (area.sn == 5)
        stage.put("pillar.png", 320, 985 + 165 * 0.5, 0.5, 1, 0.25, 0.25);
    stage.put(a + "road.png", 320, 0, 0.5, 0, 1, 1);
    if (area.sn != 5 && area.sn != 6)
        stage.put(a + "road_up.png", 320, 957, 0.5, 0, 1, 1);

    // Road covers as the initial fill lays them: through time n / F apart.
    const double through = std::sqrt(957.0 / 73.0);
    // Squaring time makes covers speed up as they near: n = 8 gives y 0, n = 4 about y 718 and n =
    // 0 the horizon.
    const int fill = 8;
    for (int n = fill; n >= 0 && area.roadCoverCount > 0; --n) {
        double t = through * n / fill, y = 957 - 73 * t * t;
        // The scale is 0.353125 (226 / 640) at the horizon and 1 at y 603, so a 640-wide cover
        // matches the road's width at both heights.
        double scale = (957 - y) * (0.646875 / 354) + 0.353125;
        std::string name = a + "road_cover_" + std::to_string(n % area.roadCoverCount + 1) + ".png";
        stage.put(name, 320, y, 0.5, 0, scale, scale, 957);
    }
    if (area.sn == 5) {
        for (double t : {2.0, 3.6}) {
            // Scaling about (320, 1150), where the road edges meet, keeps the section between
            // them. t = 2.0 gives about 0.91 and t = 3.6 about 2.27, so the nearer one is painted
            // last.
            double scale = 0.3 + 2.2 * std::pow(t / 3.8, 2);
            stage.put("section.png", 320, 1150, 0.5, 1, scale, scale, 957);
        }
        for (double t : {2.0, 3.6}) {
            double scale = 0.3 + 2.2 * std::pow(t / 3.8, 2);
            stage.put("pillar.png", 320, 1150, 0.5, 1, scale, scale);
        }
    }
    stage.put("life_line.png", 320, 300, 0.5, 1, 1, 1);

    // Side covers along both edges, right ones mirrored.
    const double coverThrough = 2.50098;
    for (int n = 15; n >= 0 && area.sideCoverCount > 0; --n) {
        double t = coverThrough * n / 15, k = (t / coverThrough) * (t / coverThrough);
        std::string name = a + "side_cover_" + std::to_string(n % area.sideCoverCount + 1) + ".png";
        double w = stage.width(name), h = stage.height(name);
        for (int side = -1; side <= 1; side += 2) {
            double bx = side < 0 ? 207 : 433, ex = side < 0 ? -60 : 700;
            // Each side moves 267 points outwards while falling 456.609, the road edge's own
            // slope, so the anchor stays on the edge.
            double x = bx + (ex - bx) * k, y = 957 + (500.391 - 957) * k;
            double s = 0.386579 + (1.3 - 0.386579) * std::fabs(y - 957) / (957 - 500.391);
            // The anchor is 60 pixels from the right and 10 from the bottom, the point
            // drawSideCover builds its picture around.
            stage.put(name, x, y, (w - 60) / w, 10 / h, side < 0 ? s : -s, s);
        }
    }
    // A few side items and road items on their lines.
    for (int i = 0; i < 3 && area.sideItemCount > 0; ++i) {
        double t = 0.9 + i * 0.9, k = (t / 3) * (t / 3);
        std::string name = a + "side_item_" + std::to_string(i % area.sideItemCount + 1) + ".png";
        double bx = i % 2 ? 480 + 50 : 47 + 50;
        double ex = 320 + (bx - 320) / HorizonScale;
        double x = bx + (ex - bx) * k, y = 957 + (300 - 957) * k;
        double s = 0.353125 + (1.553125 - 0.353125) * std::fabs(y - 957) / 657;
        stage.put(name, x, y, 0.5, 20 / stage.height(name), i % 2 ? -s : s, s);
    }
    for (int i = 0; i < 2 && area.roadItemCount > 0; ++i) {
        double t = 1.2 + i * 1.3, k = (t / 3.62) * (t / 3.62);
        std::string name = a + "road_item_" + std::to_string(i % area.roadItemCount + 1) + ".png";
        // 5.952 is 1.35332 / HorizonScale, so the distance from the centre grows in step with the
        // item's size.
        double bx = i % 2 ? 400 : 250, ex = 320 + (bx - 320) * 5.952;
        double x = bx + (ex - bx) * k, y = 957 - 957 * k;
        double s = HorizonScale + (1.35332 - HorizonScale) * (957 - y) / 957;
        stage.put(name, x, y, 0.5, 20 / stage.height(name), s, s);
    }

    // Opponents walking down the three tracks.
    struct Walker {
        const char* frame;
        int track;
        double u; // fraction of the walk done
    };
    // Within a track the farther walker comes first, so the nearer one is painted over it: track 0
    // has 0.55 before 0.9.
    const Walker walkers[] = {{"m1_deebay1_2.png", 1, 0.3},
                              {"m0_villager1_2.png", 0, 0.55},
                              {"m3_ghost1_1.png", 2, 0.15},
                              {"m9_giant1_1.png", 2, 0.78},
                              {"m6_fire1_2.png", 0, 0.9}};
    const double beginX[] = {360, 280, 320}, endX[] = {496, 144, 320};
    for (const auto& w : walkers) {
        double k = w.u * w.u;
        double x = beginX[w.track] + (endX[w.track] - beginX[w.track]) * k, y = 957 + (300 - 957) * k;
        double s = HorizonScale + (1 - HorizonScale) * std::fabs(y - 957) / 657;
        stage.put("shadow.png", x, y, 0.5, 0.5, s, s);
        stage.put(w.frame, x, y, 0.5, 0, s, s);
    }

    // The hero and the heads-up display.
    stage.put("valkan_stand_0.png", 320, 180, 0.4875, 0.11904762, 1, 1);
    for (int i = 0; i < 2; ++i)
        stage.put("valkan_heart_full.png", 320 - 60 + i * 60, 57, 0, 0, 1, 1);
    stage.put("btn_pause.png", 640 - 53, ScreenH - 53, 0.5, 0.5, 1, 1);
    stage.put("icon_monster_count.png", 24, ScreenH - 87, 0, 0, 1, 1);
    cairo_destroy(cr);
    // The surface outlives the context and is written before its release; only this status decides
    // the result.
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

} // namespace AssetGen
