#pragma once

#include "Replay/ReplayFile.h"

#include <string>
#include <string_view>

namespace Replay {

struct Verification {
    enum class Status { Match, Mismatch, BadFile };
    Status status = Status::BadFile;
    // Why it is a bad file or how the results differ; empty on a match.
    std::string message;
    File file;
    // What the replay came to.
    Result replayed;
};

// Plays a replay file again with the game's logic alone: no window, no GL
// context, no audio (pictures' sizes come from their headers), on the asset
// tree under `resRoot` (the folder that holds res/), and compares the result
// with the one the file claims. It takes over the process's director, game
// state, store (in memory) and random source while it runs and leaves them
// fresh; main thread, one at a time.
Verification verifyReplay(std::string_view bytes, const std::string& resRoot);

// "won, 3 stars, 120 coins, 01:53.250, score 140" for a result.
std::string describe(const Result& result);

} // namespace Replay
