#pragma once

#include <cstddef>

class Npc;
class Rule;

// Builds the behaviour of an opponent kind inside storage the opponent
// holds, so that a pooled opponent changes kinds without touching the heap.
class RuleFactory {
public:
    static constexpr std::size_t StorageSize = 48;
    static constexpr std::size_t StorageAlign = alignof(std::max_align_t);

    // The rule of the kind (kind 7 and unknown kinds are plain monsters).
    static Rule* create(int kind, Npc* npc, void* storage);
    static void destroy(Rule* rule);
};
