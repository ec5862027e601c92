#pragma once

#include <cstdint>

// The opponent kinds by the numbers the pattern files give them (npcType),
// and what the rules ask of a kind. Kind 7 has no behaviour of its own and
// plays as a plain monster.
enum NpcKind : int32_t {
    NpcKindVillager = 0,
    NpcKindNormal = 1,
    NpcKindFakeVillager = 2,
    NpcKindGhost = 3,
    NpcKindReverser = 4,
    NpcKindJumper = 5,
    NpcKindRunner = 6,
    NpcKindUnnamed = 7,
    NpcKindBomber = 8,
    NpcKindSlower = 9,
    NpcKindFatVillager = 10,
    NpcKindBoss = 11,
    NpcKindGhostBoss = 12,
    NpcKindJumperBoss = 13,
};

// Pushed off the road rather than fought: every hit takes exactly one point,
// and a summoned stand takes its place.
constexpr bool isPushableKind(int kind)
{
    return kind == NpcKindVillager || kind == NpcKindBomber;
}

// Never counted among the stage's monsters.
constexpr bool isVillagerLikeKind(int kind)
{
    return kind == NpcKindVillager || kind == NpcKindFatVillager;
}

// Struck by the map cannon (the others are pushed by it); these are also the
// kinds whose kills build the full combo.
constexpr bool isMapCannonTargetKind(int kind)
{
    return !isVillagerLikeKind(kind) && kind != NpcKindBomber;
}
