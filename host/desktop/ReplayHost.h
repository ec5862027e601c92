#pragma once

#include <functional>
#include <string>

class AppDelegate;

namespace engine {
class SdlWindow;
}

// The desktop's replay commands: verifying a file with no window, GL or
// audio, and watching one in the window or headless.
namespace host {

// Exit codes of --verify and --replay: the result matches what the file claims.
constexpr int ReplayMatch = 0;
constexpr int ReplayMismatch = 1;
constexpr int ReplayBadFile = 2;

// Prints the replayed result and whether it matches; returns an exit code above.
int verifyReplayFile(const std::string& path, const std::string& assetRoot);

// Reads a whole file; false with one line on stderr when it cannot.
bool readReplayFile(const std::string& path, std::string& bytes);

// Plays the file on the current director (the store in memory, input
// ignored), `speed` recorded frames per drawn one. `drawn` is called after
// each group of frames (the window swaps and paces there; false stops).
int watchReplay(const std::string& path, AppDelegate& app, int speed, const std::function<bool()>& drawn);

} // namespace host
