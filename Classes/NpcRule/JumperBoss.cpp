#include "NpcRule/JumperBoss.h"

#include "Entity/Npc.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m5_jump3_1.png";

} // namespace

const std::string& JumperBoss::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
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
