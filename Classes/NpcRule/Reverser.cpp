#include "NpcRule/Reverser.h"

#include "Entity/Npc.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m4_shadow1_1.png";

} // namespace

const std::string& Reverser::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
}

void Reverser::init()
{
    RULE_REQUIRE_NPC();
    m_Npc->setCoinMultiplier(3);
    if (m_Npc->getTrack() == 0) {
        m_Npc->setFlipX(true);
    }
}

void Reverser::setPosition(const engine::Vec2& position)
{
    RULE_REQUIRE_NPC();
    m_Npc->setPosition(m_Npc->getTrack() == 2 ? position : m_Npc->getOppositeVec(position));
}

void Reverser::setHeadOutPosition(const engine::Vec2& position)
{
    RULE_REQUIRE_NPC();
    m_Npc->setPosition(m_Npc->getTrack() == 2 ? position : m_Npc->getHeadOutOppositeVec(position));
}

void Reverser::beAttacked()
{
    RULE_REQUIRE_NPC();
    Rule::beAttacked();
    // A dying shadow shows where it really was.
    if (m_Npc->getHp() == 0) {
        setPosition(m_Npc->getPosition());
    }
}
