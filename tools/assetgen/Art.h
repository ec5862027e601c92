#pragma once
// The pictures themselves. Each returns its size and a drawing function;
// sizes follow the layouts and anchors the game places them with.
#include "GameData.h"
#include "Paint.h"

#include <string>

namespace AssetGen {

struct Art {
    int width = 0;
    int height = 0;
    Draw draw;
};

// Opponents: a sheet stem ("m1_deebay2") or a look keyword of a frame the
// data names outside those sheets ("m0_stand1"), and the walk frame (1..).
Art opponentArt(const std::string& stem, int frame);
// "valkan_stand_0.png" and the other poses.
Art heroArt(const std::string& frame);

// One area's scenery frame ("area_3_road.png").
Art sceneryArt(const std::string& frame, int area);
// Pillars and road sections of the temple area.
Art pillarArt();
Art sectionArt();

// Frames and pictures of the interface; language is "en", "zh" or "ja"
// for pictures that carry words.
Art interfaceArt(const std::string& name, const std::string& language);
Art buffIconArt(const std::string& iconName);
// Plain picture files by path under res/.
Art pictureArt(const std::string& path);

// A stem's opponent drawn into a box, for tips and the splash.
void drawOpponentInBox(cairo_t* cr, const std::string& stem, double x, double y, double w, double h, int frame);
void drawHeroInBox(cairo_t* cr, const std::string& pose, double x, double y, double w, double h);

// Localised captions by key ("combo", "start", ...).
std::string word(const std::string& key, const std::string& language);

} // namespace AssetGen
