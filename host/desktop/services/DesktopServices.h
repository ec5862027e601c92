#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace host {

// How the desktop stand-ins of the platform services behave. Each field maps
// onto one command-line option of the program.
struct DesktopServicesOptions {
    // --ad-ready yes|no: a rewarded advertisement can be shown (also needs the network).
    bool adReady = true;
    // --ad-result completed|skipped|failed: how it ends. completed grants the
    // reward (result 1), skipped shows it without reward (0), failed shows
    // nothing and reports an error (2).
    std::string adResult = "completed";
    // --network up|down: the network state. Down also makes sign-in end
    // with "Error timeout" and keeps the game-services screens shut.
    bool networkUp = true;
    // --sign-in success|failure|cancelled: how a sign-in ends: "Success",
    // "Error Internal" or "Error not authorized" (the player closed it).
    std::string signInResult = "success";
    // --save-dir, or the per-user data folder: holds GameServices.sqlite and
    // analytics.jsonl. Empty keeps both in memory / nowhere.
    std::string saveDir;
    // Analytics lines go to this stream instead of analytics.jsonl (a page's console).
    std::FILE* analyticsStream = nullptr;
    // Length of the advertisement's countdown, in seconds of frame time.
    float adSeconds = 5.0f;
    // How long a sign-in takes, in wall-clock time on the services' thread.
    std::chrono::milliseconds signInDelay{800};
    // --server URL: game services and analytics on that Kestomar server
    // instead of the local stand-ins; --join CODE joins another device's account.
    std::string serverUrl;
    std::string joinCode;
    // Online: after the kits wrote to the save folder (a page copies it on to its storage).
    std::function<void()> savesChanged;
};

// Installs the stand-ins as the host activity, the game-services kit and the
// analytics kit, then plays the host activity's start-up: it asks for the
// advertising game id and calls the entry points of the activity's creation
// and of the game services' start-up (a silent sign-in follows).
// Call on the main thread once the director exists and the deployment
// configuration is read (Native::loadServicesConfig), before the game's
// launch calls Analytics::initialize(). False, with one log line, when an
// option has a value it does not know; the default is used for it.
bool installDesktopServices(const DesktopServicesOptions& options);
// Undoes it: the services' threads are joined and their notices closed.
// Call on the main thread before the director is destroyed.
void uninstallDesktopServices();

// The Back key goes here first: true when a full-screen notice of the
// stand-ins took it (a list closes, an advertisement keeps running), so the
// host must not pass it on to the game.
bool desktopServicesHandleBack();
// Whether a notice of the stand-ins covers the game now.
bool desktopServicesShowingNotice();

// The built-in player and the monkey run the services on their own clock:
// their delays count in frame time and their answers come between frames
// (see Worker). Call before installing the services.
void useSteppedServicesClock(bool stepped);
// Between two frames on that clock, with the frame time just stepped.
void stepDesktopServices(std::chrono::nanoseconds elapsed);

// Shows a message the player must read over the game until tapped, as the
// phone would show a dialog. Main thread only; with the stand-ins not
// installed it only goes to the log.
void showDesktopMessage(const std::string& title, const std::string& text);

// Changes the network state while the game runs (for demos and tests).
void setDesktopNetworkUp(bool up);

// The boards the all-leaderboards screen lists, in its order; the same for
// the local and the online services.
std::vector<std::string> allLeaderboardIds();

} // namespace host
