#pragma once

#include <cstdint>

namespace engine {

// The process's uniform 32-bit random source. Seeded from the system's entropy
// unless a seed is set, so a run can be replayed with the same seed.
uint32_t random32();
void setRandomSeed(uint32_t seed);

} // namespace engine
