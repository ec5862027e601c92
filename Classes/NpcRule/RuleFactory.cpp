#include "NpcRule/RuleFactory.h"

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
    static_assert(sizeof(T) <= RuleFactory::StorageSize, "rule does not fit the opponent's storage");
    static_assert(alignof(T) <= RuleFactory::StorageAlign, "rule needs a stricter alignment");
    return new (storage) T(npc);
}

} // namespace

Rule* RuleFactory::create(int kind, Npc* npc, void* storage)
{
    switch (kind) {
    case 0:
        return build<Villager>(npc, storage);
    case 1:
        return build<Normal>(npc, storage);
    case 2:
        return build<FakeVillager>(npc, storage);
    case 3:
        return build<Ghost>(npc, storage);
    case 4:
        return build<Reverser>(npc, storage);
    case 5:
        return build<Jumper>(npc, storage);
    case 6:
        return build<Runner>(npc, storage);
    // Kind 7 names no class of its own; the random kind 53 can draw it, and
    // it is counted as a monster while reading, so it plays as a plain one.
    case 7:
        return build<Normal>(npc, storage);
    case 8:
        return build<Bomber>(npc, storage);
    case 9:
        return build<Slower>(npc, storage);
    case 10:
        return build<FatVillager>(npc, storage);
    case 11:
        return build<Boss>(npc, storage);
    case 12:
        return build<GhostBoss>(npc, storage);
    case 13:
        return build<JumperBoss>(npc, storage);
    default:
        break;
    }
    engine::log("unknown npcType:%d, played as a plain monster", kind);
    return build<Normal>(npc, storage);
}

void RuleFactory::destroy(Rule* rule)
{
    if (rule != nullptr) {
        rule->~Rule();
    }
}
