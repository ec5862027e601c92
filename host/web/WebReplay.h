#pragma once

#include <functional>
#include <string>

class AppDelegate;

// The page's replays: every stage played is kept in /save/replays (synced to
// IndexedDB), a replay file can be watched (input ignored) or verified with
// the game's logic alone. Watching and verifying take the game's world; the
// host's `restart` gives it back to the player (the save store, a fresh
// director, the start screen).
namespace webreplay {

struct HostHooks {
    AppDelegate* app = nullptr;
    // Reopens the saves and launches the game afresh.
    std::function<void()> restart;
    // Points the new director at the page's renderer and canvas.
    std::function<void()> attachRenderer;
    std::function<void()> syncSaves;
    std::function<void(const std::string&)> notice;
};

void install(const std::string& gameVersion, const HostHooks& hooks);

// While a replay is watched, the host's frame is this: `speed` recorded
// frames per animation frame, the player's input dropped. False when none is.
bool stepWatching(double elapsedSeconds);

} // namespace webreplay
