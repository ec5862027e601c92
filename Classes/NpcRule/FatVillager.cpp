#include "NpcRule/FatVillager.h"

#include "Entity/Npc.h"

const std::string& FatVillager::getStandFilename() const
{
    static const std::string frame = "m10_villager3_1.png";
    RULE_REQUIRE_NPC(frame);
    return standFrameOr(frame);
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
