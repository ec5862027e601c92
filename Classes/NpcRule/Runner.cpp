#include "NpcRule/Runner.h"

#include "Entity/Npc.h"

Runner::~Runner()
{
    if (m_Npc != nullptr) {
        m_Npc->setWalkingTime(Npc::DefaultWalkingTime);
    }
}

const std::string& Runner::getStandFilename() const
{
    static const std::string frame = "m6_fire1_2.png";
    RULE_REQUIRE_NPC(frame);
    return standFrameOr(frame);
}

void Runner::init()
{
    RULE_REQUIRE_NPC();
    if (m_Npc->getEntryWalkingTime() == 0.0f) {
        m_Npc->setWalkingTime(DefaultWalkingTime);
    }
    m_Npc->setCoinMultiplier(2);
}
