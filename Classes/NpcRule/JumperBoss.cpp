#include "NpcRule/JumperBoss.h"

#include "Entity/Npc.h"

const std::string& JumperBoss::getStandFilename() const
{
    static const std::string frame = "m5_jump3_1.png";
    RULE_REQUIRE_NPC(frame);
    return standFrameOr(frame);
}

void JumperBoss::init()
{
    RULE_REQUIRE_NPC();
    Jumper::init();
    m_Npc->setCoinMultiplier(1);
}

void JumperBoss::act()
{
    RULE_REQUIRE_NPC();
    bossArrives();
}
