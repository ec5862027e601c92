#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Everything the command line can choose. Defaults give a normal windowed game.
struct Options {
    bool help = false;
    bool version = false;
    bool verbose = false;
    std::string language; // "en", "zh", "ja"; empty: the environment's
    std::string saveDir;  // empty: the per-user data folder
    std::string resDir;   // the folder holding res/; empty: beside the executable
    bool fullscreen = false;
    bool mute = false;
    std::optional<uint32_t> seed;
    int stage = 0; // 0: start on the start screen
    std::string speed = "1x";

    bool headless = false;
    int frames = 0; // headless: frames to run, 0 = until the game ends
    std::string screenshot;

    // Automatic play, headless only.
    bool autoplay = false;
    int autoplayUntil = 0; // 0: the whole campaign
    int autoplayFrom = 1;
    int autoplayDrawEvery = 30;
    int monkey = 0; // number of random input events; 0: off

    // Replays: where played stages are kept; a file to watch or to verify.
    std::string replayDir; // empty: replays/ in the save folder
    std::string replayFile;
    std::string verifyFile;
    int replaySpeed = 1; // recorded frames per drawn frame while watching

    // Stand-ins of the platform services.
    bool adReady = true;
    std::string adResult = "completed"; // completed | skipped | failed
    bool networkUp = true;
    std::string signIn = "success"; // success | failure | cancelled
};

struct ParseResult {
    Options options;
    std::string error; // empty when the command line was understood
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage(const std::string& program);

} // namespace host
