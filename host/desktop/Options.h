#pragma once

#include "SharedOptions.h"

#include <string>
#include <vector>

namespace host {

// Everything the command line can choose (the page's choices too, from
// SharedOptions). Defaults give a normal windowed game. An option is one
// entry of the table in Options.cpp, which also writes its --help line.
struct Options : SharedOptions {
    bool version = false;
    std::string saveDir; // empty: the per-user data folder
    std::string resDir;  // the folder holding res/; empty: beside the executable
    bool fullscreen = false;
    int stage = 0; // 0: start on the start screen
    std::string speed = "1x";

    bool headless = false;
    int frames = 0; // headless: frames to run, 0 = until the game ends
    std::string screenshot;

    // Automatic play, headless only (autoplay, autoplayUntil, autoplayFrom shared).
    int autoplayDrawEvery = 30;
    int monkey = 0; // number of random input events; 0: off

    // Replays: where played stages are kept; a file to watch or to verify.
    std::string replayDir; // empty: replays/ in the save folder
    std::string replayFile;
    std::string verifyFile;
    int replaySpeed = 1; // recorded frames per drawn frame while watching

    // Stand-ins of the platform services (adReady, adResult, signIn shared).
    bool networkUp = true;
};

struct ParseResult {
    Options options;
    std::string error; // empty when the command line was understood
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage(const std::string& program);

} // namespace host
