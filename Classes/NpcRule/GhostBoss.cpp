#include "NpcRule/GhostBoss.h"

#include "Entity/Npc.h"

const std::string& GhostBoss::getStandFilename() const
{
    static const std::string frame = "m3_ghost3_1.png";
    RULE_REQUIRE_NPC(frame);
    return standFrameOr(frame);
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
