#include "NpcRule/Villager.h"

#include "Entity/Npc.h"
#include "Util/ConstValue.h"
#include "engine/director/Director.h"

Villager::~Villager()
{
    if (m_Npc != nullptr) {
        restoreAfterThrow();
    }
}

const std::string& Villager::getStandFilename() const
{
    static const std::string frame = "m0_villager1_2.png";
    RULE_REQUIRE_NPC(frame);
    return standFrameOr(frame);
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
    int beginX = static_cast<int>(ConstValue::RightTrackBegin.x);
    if (m_Npc->getTrack() == 1) {
        beginX = static_cast<int>(ConstValue::LeftTrackBegin.x);
    } else if (m_Npc->getTrack() == 2) {
        beginX = static_cast<int>(ConstValue::MiddleTrackBegin.x);
    }
    const int width = static_cast<int>(engine::Director::getInstance()->getVisibleSize().width);
    throwOffRoad(toLeft, toLeft ? -(beginX + 100) : (width - beginX) + 100, false);
}
