#include "NpcRule/FatVillager.h"

#include "Entity/Npc.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m10_villager3_1.png";

} // namespace

const std::string& FatVillager::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
}

void FatVillager::init()
{
    RULE_REQUIRE_NPC();
    m_Npc->setCoinMultiplier(0);
}

void FatVillager::act()
{
    RULE_REQUIRE_NPC();
    m_Npc->setAlive(false);
}

void FatVillager::beAttacked()
{
    RULE_REQUIRE_NPC();
    beAttackedAsVillager();
}
