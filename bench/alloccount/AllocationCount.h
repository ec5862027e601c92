#pragma once

#include <cstddef>
#include <cstdint>

// Counts heap allocations of the program it is linked into: it replaces the
// global operator new (every form) and counts each call. A program that
// replaces the malloc family as well reports those calls through
// noteAllocation and gives operator new its memory through rawAllocate.
//
// Link it only into a program without sanitizers.
namespace alloccount {

// Allocations since the program started, on every thread.
uint64_t total();

// Called on every counted allocation, before it is made; null for none. The
// observer must not allocate.
using Observer = void (*)();
void setObserver(Observer observer);

// Counts one allocation (and tells the observer).
void noteAllocation();

// Where operator new takes its memory: std::malloc, unless the program
// defines its own (a replaced malloc would count the call a second time).
void* rawAllocate(std::size_t size);

} // namespace alloccount
