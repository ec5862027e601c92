#include "NpcRule/Slower.h"

#include "Entity/Npc.h"

const std::string& Slower::getStandFilename() const
{
    static const std::string frame = "m1_deebay1_2.png";
    RULE_REQUIRE_NPC(frame);
    return standFrameOr(frame);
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
