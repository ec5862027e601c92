#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The page's address is its command line: "?lang=ja&autoplay-until=1"
// reaches the program as the arguments "--lang ja --autoplay-until 1".
struct WebOptions {
    bool help = false;
    bool verbose = false;
    std::string language; // "en", "zh", "ja"; empty: the browser's
    bool mute = false;
    std::optional<uint32_t> seed;
    // The built-in player: plays from a fresh save up to this stage (0: the whole campaign).
    bool autoplay = false;
    int autoplayUntil = 0;
    // The first stage it plays: a later one needs a save where it is open.
    int autoplayFrom = 1;
    // Frames of the game per animation frame while the player plays.
    int autoplaySpeed = 4;
    bool adReady = true;
    std::string adResult = "completed";
    std::string signIn = "success";
    // The Kestomar server (an http(s) address); empty keeps the local stand-ins.
    std::string server;
    std::string joinCode;
};

struct WebParseResult {
    WebOptions options;
    std::string error; // empty when every argument was understood
};

WebParseResult parseWebOptions(const std::vector<std::string>& args);
std::string webUsage();

} // namespace host
