#pragma once

// The order in which the game's singletons go, written once for whoever
// tears the game down in the middle of a process (a test, the tools, a
// benchmark). What a play layer borrows (the opponent and scenery pools, the
// buffs) points at the status and the stages, so it goes first.
class GameSingletons {
public:
    // The road's scenery pools.
    static void destroyScenery();
    // What a play layer borrows: the opponents, the buffs and the scenery.
    static void destroyPlay();
    // Every singleton of the game, and what the host bridge holds.
    static void destroyAll();
};
