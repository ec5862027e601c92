#include "NpcRule/Boss.h"

#include "Entity/Npc.h"

const std::string& Boss::getStandFilename() const
{
    static const std::string frame = "m9_boss1_1.png";
    RULE_REQUIRE_NPC(frame);
    return standFrameOr(frame);
}

void Boss::init()
{
    RULE_REQUIRE_NPC();
    m_Npc->setCoinMultiplier(1);
}

void Boss::act()
{
    RULE_REQUIRE_NPC();
    bossArrives();
}
