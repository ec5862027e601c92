/*
 * A single Mersenne Twister behind a mutex serves draws, peeks and reseeding, so threads take
 * turns on one sequence.
 */
#include "engine/base/Random.h"

#include <mutex>
#include <random>

namespace engine {

namespace {

struct RandomState {
    std::mutex mutex;
    std::mt19937 generator{std::random_device{}()};
};

RandomState& state()
{
    static RandomState s;
    return s;
}

} // namespace

uint32_t random32()
{
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<uint32_t>(s.generator());
}

uint32_t peekRandom32()
{
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    // Drawing from a copy leaves the shared generator where it was, so the next random32() returns
    // this same value.
    std::mt19937 copy = s.generator;
    return static_cast<uint32_t>(copy());
}

void setRandomSeed(uint32_t seed)
{
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    s.generator.seed(seed);
}

} // namespace engine
