/*
 * Turns a kind number into a rule object constructed in memory the caller supplies, and ends such
 * an object's life without freeing that memory. A switch picks the class, and one template
 * constructs it after compile-time checks of size and alignment. The same storage can hold one
 * rule after another, provided each is destroyed before the next is created.
 */
#include "NpcRule/RuleFactory.h"

#include "Entity/NpcKind.h"
#include "NpcRule/Bomber.h"
#include "NpcRule/Boss.h"
#include "NpcRule/FakeVillager.h"
#include "NpcRule/FatVillager.h"
#include "NpcRule/Ghost.h"
#include "NpcRule/GhostBoss.h"
#include "NpcRule/Jumper.h"
#include "NpcRule/JumperBoss.h"
#include "NpcRule/Normal.h"
#include "NpcRule/Reverser.h"
#include "NpcRule/Runner.h"
#include "NpcRule/Slower.h"
#include "NpcRule/Villager.h"
#include "engine/base/Log.h"

#include <new>

namespace {

template <typename T> Rule* build(Npc* npc, void* storage)
{
    // Checked for each class the switch builds, so a rule that outgrows the 48 bytes stops the
    // build instead of writing past the storage.
    static_assert(sizeof(T) <= RuleFactory::StorageSize, "rule does not fit the opponent's storage");
    static_assert(alignof(T) <= RuleFactory::StorageAlign, "rule needs a stricter alignment");
    return new (storage) T(npc);
}

} // namespace

Rule* RuleFactory::create(int kind, Npc* npc, void* storage)
{
    switch (kind) {
    case NpcKindVillager:
        return build<Villager>(npc, storage);
    case NpcKindNormal:
        return build<Normal>(npc, storage);
    case NpcKindFakeVillager:
        return build<FakeVillager>(npc, storage);
    case NpcKindGhost:
        return build<Ghost>(npc, storage);
    case NpcKindReverser:
        return build<Reverser>(npc, storage);
    case NpcKindJumper:
        return build<Jumper>(npc, storage);
    case NpcKindRunner:
        return build<Runner>(npc, storage);
    // Kind 7 names no class of its own; the random kind 53 can draw it, and
    // it is counted as a monster while reading, so it plays as a plain one.
    case NpcKindUnnamed:
        return build<Normal>(npc, storage);
    case NpcKindBomber:
        return build<Bomber>(npc, storage);
    case NpcKindSlower:
        return build<Slower>(npc, storage);
    case NpcKindFatVillager:
        return build<FatVillager>(npc, storage);
    case NpcKindBoss:
        return build<Boss>(npc, storage);
    case NpcKindGhostBoss:
        return build<GhostBoss>(npc, storage);
    case NpcKindJumperBoss:
        return build<JumperBoss>(npc, storage);
    default:
        break;
    }
    // An unlisted kind still yields a rule, so the caller gets a usable object for any number.
    engine::log("unknown npcType:%d, played as a plain monster", kind);
    return build<Normal>(npc, storage);
}

void RuleFactory::destroy(Rule* rule)
{
    // Runs the destructor only; delete would hand the opponent's own storage to the heap. The
    // destructor is virtual, so kinds such as Runner and Villager get to undo their changes to the
    // opponent here.
    if (rule != nullptr) {
        rule->~Rule();
    }
}
