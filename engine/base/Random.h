#pragma once

#include <cstdint>

namespace engine {

// The process's uniform 32-bit random source. Seeded from the system's entropy
// unless a seed is set, so a run can be replayed with the same seed.
uint32_t random32();
void setRandomSeed(uint32_t seed);
// The value random32() would give next, without taking it: it stands for
// the seed and every draw since.
uint32_t peekRandom32();

} // namespace engine
