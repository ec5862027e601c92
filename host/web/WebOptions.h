#pragma once

#include "SharedOptions.h"

#include <string>
#include <vector>

namespace host {

// The page's address is its command line: "?lang=ja&autoplay-until=1"
// reaches the program as the arguments "--lang ja --autoplay-until 1". The
// options the program has too come from SharedOptions, under its names; an
// option is one entry of the table in WebOptions.cpp. Keys that are none
// of them (utm_source, fbclid, ...) are left to others.
struct WebOptions : SharedOptions {
    // Frames of the game per animation frame while the player plays.
    int autoplaySpeed = 4;
};

struct WebParseResult {
    WebOptions options;
    std::string error;                // empty when every argument was understood
    std::vector<std::string> ignored; // keys that are not options of the game
};

WebParseResult parseWebOptions(const std::vector<std::string>& args);
std::string webUsage();

} // namespace host
