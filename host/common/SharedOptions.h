#pragma once

#include "OptionTable.h"

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// What the desktop program and the page both let their user choose, under
// the same names: the program's `--lang ja` is the page's `?lang=ja`.
struct SharedOptions {
    bool help = false;
    bool verbose = false;
    std::string language; // "en", "zh", "ja"; empty: the system's
    bool mute = false;
    std::optional<uint32_t> seed;
    // The built-in player: plays from a fresh save up to this stage (0: the whole campaign).
    bool autoplay = false;
    int autoplayUntil = 0;
    // The first stage it plays: a later one needs a save where it is open.
    int autoplayFrom = 1;
    // Stand-ins of the platform services.
    bool adReady = true;
    std::string adResult = "completed"; // completed | skipped | failed
    std::string signIn = "success";     // success | failure | cancelled
    // The Kestomar server (an http(s) address); empty keeps the local stand-ins.
    std::string server;
    std::string joinCode; // needs server
};

// The table entry of a shared option by its name ("lang", "seed", ...), so
// each host places it in its own table where its help reads best.
OptionEntry sharedOption(const std::string& name, SharedOptions& options);

// The debug log, the language and the random seed, as chosen.
void applySharedOptions(const SharedOptions& options);

} // namespace host
