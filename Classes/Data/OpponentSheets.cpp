/*
 * Builds a sheet's path from its stem and finds the stem for a frame name.
 */
#include "Data/OpponentSheets.h"

namespace AuthoredData {

std::string opponentSheetPath(std::string_view stem)
{
    return "res/npc/" + std::string(stem) + ".plist";
}

std::string_view opponentSheetStemOf(std::string_view frame)
{
    std::string_view best;
    for (const std::string_view stem : OpponentSheetStems) {
        // The size test keeps the index in range; the underscore stops "m1_deebay10_a" from
        // matching "m1_deebay1".
        if (frame.size() > stem.size() && frame.starts_with(stem) && frame[stem.size()] == '_' &&
            stem.size() > best.size()) {
            best = stem;
        }
    }
    return best;
}

} // namespace AuthoredData
