#pragma once

#include "DesktopState.h"
#include "Platform/AnalyticsKit.h"
#include "Platform/GameServicesKit.h"
#include "Platform/OnlineLink.h"

#include <functional>
#include <memory>
#include <string>

namespace host::online {

class Core;

struct OnlineOptions {
    // "http://host:port" of the Kestomar server.
    std::string serverUrl;
    // A code shown by another device: this one joins that device's account.
    std::string joinCode;
    // Holds the account and the queue; empty keeps them in memory.
    std::string saveDir;
    // After the kit changed its files or the store flushed (a page copies
    // its save folder on to the browser's storage then).
    std::function<void()> persisted;
};

// The finished run the game reports, as the server takes it.
struct RunResult {
    int stage = 0;
    std::string speed = "1x";
    bool won = false;
    int stars = 0;
    int coins = 0;
    int64_t timeMs = 0;
    int64_t score = 0;
};

// The game services and analytics on the Kestomar server: a device account
// (made on first start, its token in the save folder), leaderboards and
// achievements from the server, the store's progress uploaded after each
// flush and merged back, and the game's events in batches. Every call goes
// through a queue kept in the save folder and sent on the kit's own thread,
// so the game never waits for the network, and what could not be sent goes
// when the server is back. Local analytics lines are still written.
// Make, use and destroy on the main thread.
class OnlineKits {
public:
    OnlineKits(const OnlineOptions& options, std::shared_ptr<DesktopState> state, AnalyticsKit* localAnalytics);
    ~OnlineKits();
    OnlineKits(const OnlineKits&) = delete;
    OnlineKits& operator=(const OnlineKits&) = delete;

    GameServicesKit* gameServices() { return m_GameServices.get(); }
    AnalyticsKit* analytics() { return m_Analytics.get(); }

    // Requests not yet delivered (thread-safe; for tests and the log).
    size_t queued() const;

    // A finished run with its replay file, from the game's recorder (main
    // thread). From the first one on, runs are no longer taken from the
    // analytics events.
    void runFinished(const RunResult& run, const std::string& replay);

private:
    std::shared_ptr<Core> m_Core;
    std::unique_ptr<GameServicesKit> m_GameServices;
    std::unique_ptr<AnalyticsKit> m_Analytics;
    std::unique_ptr<OnlineLink> m_Link;
};

// Builds finished runs out of the game's stage-end events, in the order the
// game sends them; `finished` is set when an event closes a run.
class RunFromEvents {
public:
    bool take(const std::string& name, const AnalyticsParameter* parameters, size_t count, RunResult& finished);

private:
    RunResult m_Run;
    bool m_Open = false;
};

} // namespace host::online
