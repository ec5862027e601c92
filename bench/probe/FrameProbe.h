#pragma once

#include <cstdint>

// Counts what a frame costs from outside the engine: heap allocations (the
// malloc family and operator new) and the GL draws and driver calls made.
//
// The GL and EGL entry points the engine calls are wrapped in this program
// (they resolve here before the driver's library); while one runs, the
// calling thread is "in the driver". An allocation counts as the program's
// own when it is made on a watched thread outside the driver: Mesa's own
// threads and whatever it allocates inside a call are the driver's.
//
// Link it only into a program that may replace malloc: not with sanitizers.
namespace probe {

struct Counts {
    uint64_t ownAllocations = 0;    // on watched threads, outside the driver
    uint64_t driverAllocations = 0; // inside a wrapped call, or on another thread
    uint64_t glDraws = 0;           // glDrawElements and glDrawArrays
};

// Allocations on the calling thread count as the program's from now on.
void watchThisThread(bool watch = true);
Counts counts();
// While on, every allocation of the program writes its backtrace to stderr.
void traceOwnAllocations(bool on);

} // namespace probe
