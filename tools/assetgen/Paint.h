#pragma once
// Drawing helpers for the flat vector look: colours, shapes with soft
// shadows, panels and buttons. Canvases use cairo's y-down pixel space.
#include <cairo.h>

#include <functional>
#include <string>

namespace AssetGen {

using Draw = std::function<void(cairo_t*)>;

// An ARGB32 surface with a context; take() hands the surface over.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    cairo_t* cr() const { return m_Cr; }
    cairo_surface_t* take();

private:
    cairo_surface_t* m_Surface = nullptr;
    cairo_t* m_Cr = nullptr;
};

cairo_surface_t* paintSurface(int width, int height, const Draw& draw);

// Draws around an anchor at the origin, shrunk about that anchor just
// enough that the ink stays within the given room on each side of it.
void drawFitted(cairo_t* cr, double left, double right, double up, double down, const Draw& draw);
// The two halves of the above, for drawings that must share one scale.
double fitScale(double left, double right, double up, double down, const Draw& draw);
void drawScaled(cairo_t* cr, double scale, double down, const Draw& draw);
bool writePng(const std::string& path, cairo_surface_t* surface);

// Colours are 0xRRGGBB.
void color(cairo_t* cr, unsigned rgb, double alpha = 1.0);
unsigned mix(unsigned a, unsigned b, double t);
unsigned lighter(unsigned rgb, double amount); // towards white
unsigned darker(unsigned rgb, double amount);  // towards black

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation = 0);
void heartPath(cairo_t* cr, double cx, double cy, double size);

// Fills the current path, then outlines it; keeps nothing.
void fillStroke(cairo_t* cr, unsigned fill, unsigned stroke, double width, double alpha = 1.0);
// A vertical gradient as the source, from top colour at y0 to bottom at y1.
void verticalGradient(cairo_t* cr, double y0, double y1, unsigned top, unsigned bottom, double alpha = 1.0);
// Fills the current path with a vertical gradient and outlines it.
void gradientStroke(cairo_t* cr, double y0, double y1, unsigned top, unsigned bottom, unsigned stroke, double width);

// A blurred dark ellipse, for shadows under things.
void softEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, unsigned rgb, double alpha);
// A soft shadow below a rounded rectangle.
void softRectShadow(cairo_t* cr, double x, double y, double w, double h, double r, double alpha);

// A rounded panel with a gradient, a light rim and a dark border.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, unsigned top, unsigned bottom,
           unsigned border, double borderWidth);

// A pill button filling (w, h) of the canvas; pressed buttons sit lower
// and darker. content draws the label centred on (w/2, labelY).
void button(cairo_t* cr, double w, double h, unsigned base, bool pressed,
            const std::function<void(double labelY)>& content);

// A round button (circle inscribed in the canvas) with an icon.
void roundButton(cairo_t* cr, double size, unsigned base, bool pressed,
                 const std::function<void(double cx, double cy, double r)>& icon);

} // namespace AssetGen
