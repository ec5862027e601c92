#include "Icons.h"

#include "Art.h"
#include "Paint.h"

#include <filesystem>

namespace AssetGen {

namespace {

// The hero on the road under a blue sky. A maskable icon keeps its subject
// inside the middle 80 % circle, as launchers crop the rest; the others get
// round corners of their own.
void drawIcon(cairo_t* cr, double size, bool maskable)
{
    const double corner = maskable ? 0.0 : size * 0.18;
    roundRect(cr, 0, 0, size, size, corner);
    cairo_clip(cr);
    verticalGradient(cr, 0, size, 0x4aa8f0, 0xbfe6ff);
    cairo_paint(cr);
    // The road, narrowing into the distance.
    cairo_move_to(cr, size * 0.5 - size * 0.06, size * 0.42);
    cairo_line_to(cr, size * 0.5 + size * 0.06, size * 0.42);
    cairo_line_to(cr, size * 0.95, size);
    cairo_line_to(cr, size * 0.05, size);
    cairo_close_path(cr);
    verticalGradient(cr, size * 0.42, size, 0xe9b36a, 0xd0803c);
    cairo_fill(cr);
    color(cr, 0x3f9b46);
    cairo_rectangle(cr, 0, size * 0.40, size, size * 0.03);
    cairo_fill(cr);
    starPath(cr, size * (maskable ? 0.7 : 0.78), size * (maskable ? 0.26 : 0.2), size * 0.09, size * 0.04, 5);
    fillStroke(cr, 0xffd23f, 0xb07a10, size * 0.01);
    const double box = maskable ? size * 0.5 : size * 0.62;
    drawHeroInBox(cr, "valkan_stand_0.png", (size - box) / 2, size * (maskable ? 0.3 : 0.26), box, box);
}

bool writeIcon(const std::string& path, int size, bool maskable)
{
    cairo_surface_t* surface = paintSurface(size, size, [&](cairo_t* cr) { drawIcon(cr, size, maskable); });
    const bool ok = writePng(path, surface);
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

bool writeAppIcons(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return writeIcon(folder + "/icon-192.png", 192, false) && writeIcon(folder + "/icon-512.png", 512, false) &&
           writeIcon(folder + "/icon-maskable-512.png", 512, true) &&
           writeIcon(folder + "/apple-touch-icon.png", 180, false);
}

} // namespace AssetGen
