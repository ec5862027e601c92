#pragma once

#include <cstdint>

// Counts every call of the global operator new in this process, so a
// benchmark can report heap allocations per frame.
namespace bench {
uint64_t allocationCount();
}
