#include "NpcRule/Boss.h"

#include "Entity/Npc.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m9_boss1_1.png";

} // namespace

const std::string& Boss::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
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
