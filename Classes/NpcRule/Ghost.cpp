/*
 * Keeps an opponent half transparent and immune to plain strikes until update() reveals it. The
 * m_Shown flag links the two: once it is set, beAttacked() hands over to the normal damage path in
 * Rule. GhostBoss runs this init() first and then sets its own coin multiplier.
 */
#include "NpcRule/Ghost.h"

#include "Buff/Buff.h"
#include "Entity/Npc.h"
#include "Manager/BuffManager.h"
#include "engine/audio/Audio.h"
#include "engine/render/Sprite.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m3_ghost1_1.png";
const std::string ShowSound = "res/sound/se_show.mp3";

constexpr uint8_t HiddenOpacity = 128;
constexpr uint8_t ShownOpacity = 255;

} // namespace

Ghost::~Ghost()
{
    // The body may still be half transparent, or faded out by a death, so full opacity is put
    // back.
    if (m_Npc != nullptr) {
        m_Npc->getBody()->setOpacity(ShownOpacity);
    }
}

const std::string& Ghost::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
}

void Ghost::init()
{
    RULE_REQUIRE_NPC();
    m_Npc->setCoinMultiplier(2);
    m_Npc->getBody()->setOpacity(HiddenOpacity);
    m_Shown = false;
}

void Ghost::update(float dt)
{
    RULE_REQUIRE_NPC();
    // With a head-out time of 0.5 s and a walk of 4 s, the ghost appears at 2.5 s. The flag makes
    // the reveal and its sound happen once per init().
    if (m_Shown || m_Npc->getElapsedTime() < m_Npc->getHeadOutTime() + m_Npc->getWalkingTime() / 2.0f) {
        return;
    }
    m_Npc->getBody()->setOpacity(ShownOpacity);
    m_Shown = true;
    engine::Audio::getInstance().playEffect(ShowSound, false, 1.0f, 0.0f, 1.0f);
}

void Ghost::beAttacked()
{
    RULE_REQUIRE_NPC();
    if (m_Shown || BuffManager::getInstance()->isActive(Buff::TypeMagicSword) || isMapCannonFiring()) {
        Rule::beAttacked();
        return;
    }
    // The sword passes through: no damage, no combo change.
    m_Npc->getSlash()->setVisible(true);
    playHitEffect(false);
}
