#pragma once

#include <atomic>
#include <cstdint>

namespace host {

// What the command line chose for the stand-ins, shared by them and safe to
// read on their threads; a demo may change it while the game runs.
struct DesktopState {
    std::atomic<bool> adReady{true};
    // The result the advertisement reports (1 completed, 0 skipped, other: not shown).
    std::atomic<int32_t> adResult{1};
    std::atomic<bool> networkUp{true};
    // The auth status a sign-in ends with.
    std::atomic<int32_t> signInStatus{1};
};

} // namespace host
