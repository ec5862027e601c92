#pragma once

namespace engine {

struct ActionTiming {
    // An interval counts as finished this close to its end, so frame times
    // that add up to the duration in decimal (9 x 1/60 s against 0.15 s) end
    // it in that frame rather than one frame late.
    static constexpr double EndTolerance = 1e-6;

    // Negative and NaN durations behave as 0: done on the first step.
    static constexpr float clampDuration(float seconds) { return seconds > 0.0f ? seconds : 0.0f; }
};

} // namespace engine
