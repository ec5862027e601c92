#pragma once

#include <array>
#include <string>
#include <string_view>

// The opponents' sprite sheets, res/npc/<stem>.plist: the play screen loads
// every one, the asset generator draws every one, and a frame named
// "<stem>_..." lives in the sheet of the longest stem it starts with.
namespace AuthoredData {

inline constexpr auto OpponentSheetStems = std::to_array<std::string_view>({
    "m0_villager1", "m1_deebay1", "m1_deebay2", "m1_deebay3", "m2_shape1", "m3_ghost1",     "m3_ghost2", "m3_ghost3",
    "m4_shadow1",   "m4_shadow2", "m5_jump1",   "m5_jump2",   "m5_jump3",  "m6_fire1",      "m6_fire2",  "m6_fire3",
    "m8_bomb1",     "m9_boss5",   "m9_giant1",  "m9_giant2",  "m9_giant3", "m10_villager3",
});

std::string opponentSheetPath(std::string_view stem);

// The stem of the sheet that holds the frame, or empty when no stem fits.
std::string_view opponentSheetStemOf(std::string_view frame);

} // namespace AuthoredData
