/*
 * Makes pushing the right answer to this opponent and striking it down the costly one. A push goes
 * to throwOffRoad() and counts as a kill, while a strike that uses up the hit points ends in
 * dieHurtingHero(). Arrival keeps the inherited act(), which also hurts the hero.
 */
#include "NpcRule/Bomber.h"

#include "Buff/Buff.h"
#include "Entity/Npc.h"
#include "Manager/BuffManager.h"
#include "Util/ConstValue.h"
#include "engine/director/Director.h"
#include "engine/render/Sprite.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m8_bomb1_1.png";

} // namespace

Bomber::~Bomber()
{
    // A throw hides the shadow and turns the Npc, which can outlive this rule, so both are put
    // back.
    if (m_Npc != nullptr) {
        restoreAfterThrow();
    }
}

const std::string& Bomber::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
}

void Bomber::init()
{
    RULE_REQUIRE_NPC();
    m_Npc->setCoinMultiplier(0);
}

void Bomber::beAttacked()
{
    RULE_REQUIRE_NPC();
    // While this buff is active a strike takes no hit points and the bomb just shakes, without the
    // twinkle.
    const bool harmless = BuffManager::getInstance()->isActive(Buff::TypeBomberShake);
    if (!harmless) {
        handleHp();
    }
    m_Npc->getSlash()->setVisible(true);
    if (m_Npc->getHp() < 1) {
        dieHurtingHero(false);
        return;
    }
    playHitEffect(!harmless);
}

void Bomber::bePushed(bool toLeft)
{
    RULE_REQUIRE_NPC();
    // Bombers fly the same distance from any track.
    const int width = static_cast<int>(engine::Director::getInstance()->getVisibleSize().width);
    // With a left track start at x = 200, a left push passes -300; throwOffRoad() then scales it
    // by depth.
    const int leftBegin = static_cast<int>(ConstValue::LeftTrackBegin.x);
    const int rightBegin = static_cast<int>(ConstValue::RightTrackBegin.x);
    throwOffRoad(toLeft, toLeft ? -(leftBegin + 100) : (width - rightBegin) + 100, true);
}
