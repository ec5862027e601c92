#pragma once
// A still of the play screen built from the drawn frames with the game's
// road geometry and anchors, for review beside the contact sheets.
#include "GameData.h"

#include <cairo.h>

#include <map>
#include <string>

namespace AssetGen {

bool writePlayPreview(const std::string& path, const AreaInfo& area,
                      const std::map<std::string, cairo_surface_t*>& frames);

} // namespace AssetGen
