#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>

namespace server {

// What a replay proves once re-simulated.
struct VerifiedRun {
    int stage = 0;
    int speed = 0; // 0 = 1x, 1 = 2x, 2 = slow
    bool won = false;
    int stars = 0;
    int64_t timeMs = 0;
    int64_t score = 0;
    int coins = 0;
};

// Thrown by a verifier whose queue is full: the client tries again later.
struct VerifierBusy : std::runtime_error {
    VerifierBusy() : std::runtime_error("the replay verifier is busy") {}
};

// The seam for the replay verifier: given a replay file's bytes, the run it
// proves, or nothing when the file is not a valid replay. Until one is set,
// results are range-checked only and stored as unverified. May throw
// VerifierBusy.
using ReplayVerifier = std::function<std::optional<VerifiedRun>(std::span<const uint8_t> replay)>;

} // namespace server
