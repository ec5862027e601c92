/*
 * Behaviour of a kind that pays no coins, leaves play quietly on arrival and is thrown off the
 * road by a push. Attack and throw are delegated to the base class, and the destructor undoes the
 * throw so the pooled opponent can take another kind.
 */
#include "NpcRule/Villager.h"

#include "Entity/Npc.h"
#include "Util/ConstValue.h"
#include "engine/director/Director.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m0_villager1_2.png";

} // namespace

Villager::~Villager()
{
    if (m_Npc != nullptr) {
        restoreAfterThrow();
    }
}

const std::string& Villager::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
}

void Villager::init()
{
    RULE_REQUIRE_NPC();
    m_Npc->setCoinMultiplier(0);
}

void Villager::act()
{
    RULE_REQUIRE_NPC();
    m_Npc->setAlive(false);
}

void Villager::beAttacked()
{
    RULE_REQUIRE_NPC();
    beAttackedAsVillager();
}

void Villager::bePushed(bool toLeft)
{
    RULE_REQUIRE_NPC();
    // Any track other than 1 or 2 counts as the right one.
    int beginX = static_cast<int>(ConstValue::RightTrackBegin.x);
    if (m_Npc->getTrack() == 1) {
        beginX = static_cast<int>(ConstValue::LeftTrackBegin.x);
    } else if (m_Npc->getTrack() == 2) {
        beginX = static_cast<int>(ConstValue::MiddleTrackBegin.x);
    }
    const int width = static_cast<int>(engine::Director::getInstance()->getVisibleSize().width);
    // The throw ends 100 points beyond the screen edge. With a track starting at x 200 on a width
    // of 640, that is -300 to the left and 540 to the right.
    throwOffRoad(toLeft, toLeft ? -(beginX + 100) : (width - beginX) + 100, false);
}
