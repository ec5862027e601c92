/*
 * Moves an opponent to the mirrored position at timed points of its walk, counted by m_NextJump.
 * One update() makes at most one leap, so after a long frame the overdue leaps follow on later
 * calls. JumperBoss reuses this and changes the coin multiplier after init().
 */
#include "NpcRule/Jumper.h"

#include "Entity/Npc.h"
#include "engine/audio/Audio.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m5_jump1_1.png";
const std::string JumpSound = "res/sound/se_jump.mp3";

} // namespace

const std::string& Jumper::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
}

void Jumper::init()
{
    RULE_REQUIRE_NPC();
    m_Npc->setCoinMultiplier(3);
    m_NextJump = 1;
    m_Parts = 3;
}

void Jumper::update(float dt)
{
    RULE_REQUIRE_NPC();
    // A walk of 2.7 s gives parts of 1 s: leaps fall 1 s and 2 s after the head-out, and the third
    // is due 0.3 s after the walking time.
    const float part = (m_Npc->getWalkingTime() + 0.3f) / static_cast<float>(m_Parts);
    if (m_Npc->getElapsedTime() < m_Npc->getHeadOutTime() + static_cast<float>(m_NextJump) * part) {
        return;
    }
    ++m_NextJump;
    m_Npc->setPosition(m_Npc->getOppositeVec(m_Npc->getPosition()));
    // The track number has to follow the picture; tracks other than 0 and 1 keep theirs.
    if (m_Npc->getTrack() == 1) {
        m_Npc->setTrack(0);
    } else if (m_Npc->getTrack() == 0) {
        m_Npc->setTrack(1);
    }
    engine::Audio::getInstance().playEffect(JumpSound, false, 1.0f, 0.0f, 1.0f);
}
