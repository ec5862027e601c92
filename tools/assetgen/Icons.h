#pragma once
// The web page's app icons (home screen, install prompt, tab).
#include <string>

namespace AssetGen {

// Writes icon-192.png, icon-512.png, icon-maskable-512.png and
// apple-touch-icon.png (180 px) into folder; false when one fails.
bool writeAppIcons(const std::string& folder);

} // namespace AssetGen
