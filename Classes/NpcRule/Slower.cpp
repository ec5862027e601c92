#include "NpcRule/Slower.h"

#include "Entity/Npc.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m1_deebay1_2.png";

} // namespace

const std::string& Slower::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
}

void Slower::init()
{
    RULE_REQUIRE_NPC();
    if (m_Npc->getEntryWalkingTime() == 0.0f) {
        m_Npc->setWalkingTime(DefaultWalkingTime);
    }
    // A fixed reward, so what a kill pays does not depend on which kind the
    // pooled opponent played before. It is a plain deebay taking its time:
    // easier, not dearer.
    m_Npc->setCoinMultiplier(1);
}
