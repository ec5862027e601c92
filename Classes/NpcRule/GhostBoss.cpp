#include "NpcRule/GhostBoss.h"

#include "Entity/Npc.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m3_ghost3_1.png";

} // namespace

const std::string& GhostBoss::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
}

void GhostBoss::init()
{
    RULE_REQUIRE_NPC();
    Ghost::init();
    m_Npc->setCoinMultiplier(1);
}

void GhostBoss::act()
{
    RULE_REQUIRE_NPC();
    bossArrives();
}
