#include "NpcRule/Runner.h"

#include "Entity/Npc.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m6_fire1_2.png";

} // namespace

Runner::~Runner()
{
    if (m_Npc != nullptr) {
        m_Npc->setWalkingTime(Npc::DefaultWalkingTime);
    }
}

const std::string& Runner::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
}

void Runner::init()
{
    RULE_REQUIRE_NPC();
    if (m_Npc->getEntryWalkingTime() == 0.0f) {
        m_Npc->setWalkingTime(DefaultWalkingTime);
    }
    m_Npc->setCoinMultiplier(2);
}
