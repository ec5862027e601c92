#pragma once

#include "Manager/SpeedMode.h"

#include <cstdint>
#include <cstdio>
#include <functional>

namespace autoplay {

// The application's own entry points, which only the host can reach. Empty
// functions mean the tool does without them.
struct AppHooks {
    // The app goes to the background and comes back (focus lost and regained).
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
    // The Back key as the host delivers it (its own notices take it first).
    // Empty: straight to the director.
    std::function<void()> pressBack;
    // Launches the game again after it quit (the Back key on the start
    // screen); false when it cannot. Empty: the monkey never quits the game.
    std::function<bool()> relaunch;
};

// The built-in player: plays the campaign from a fresh save through the
// screens a player sees, with a player's reaction time and pace.
struct AutoplayOptions {
    // The last story stage to play at 1x; 0 plays the whole campaign: every
    // story stage at 1x, the ending, every story stage at 2x, the unlimited
    // stage and the ad-out stage.
    int until = 0;
    // The first story stage played; later than 1 skips the fresh-save check
    // and needs a save where that stage is open (its card on the stage list,
    // or its buff page open: kestomar --stage N).
    int from = 1;
    float frameTime = 1.0f / 60.0f;
    // One frame in this many is drawn: two a second of play (see Stepper).
    int drawEvery = 30;
    // Seconds the unlimited stage is played before the player lets it end.
    float unlimitedSeconds = 60.0f;
    // Attempts at one stage before the player gives up on the campaign.
    int maxAttempts = 8;
    AppHooks hooks;
    // Around every frame stepped, for measurements; `playing` says whether
    // the frame was one of play (not menus, overlays or the opening);
    // returning false ends the run there (status 0).
    std::function<void()> beforeFrame;
    std::function<bool(bool playing)> afterFrame;
    // Whether the coming frame is drawn; empty: one in `drawEvery`.
    std::function<bool()> drawFrame;
    std::FILE* out = stdout;
};

// Random input on every screen the game can reach, with a fixed seed.
struct MonkeyOptions {
    int events = 10000;
    uint32_t seed = 1;
    float frameTime = 1.0f / 60.0f;
    // One a second: most of a long run's time would go to drawing otherwise.
    int drawEvery = 60;
    // Seconds on one screen, with input going on, before the monkey tries
    // every way out it can see and calls the screen a dead end if none works.
    float stuckSeconds = 240.0f;
    AppHooks hooks;
    std::FILE* out = stdout;
};

// Both step the running game themselves (Director::mainLoop) until they are
// done and return the program's exit status: 0 when all went well, 1 when
// the game failed (stuck, an error in the log, an asset that did not load,
// a stage that could not be won), 2 when there was no game to play.
int runAutoplay(const AutoplayOptions& options);
int runMonkey(const MonkeyOptions& options);

// Opens the buff page of stage `sn` at a speed, as `kestomar --stage` does,
// so that the built-in player may start there; false when the stage list
// has no such stage.
bool openBuffPage(int sn, SpeedMode speed);

} // namespace autoplay
