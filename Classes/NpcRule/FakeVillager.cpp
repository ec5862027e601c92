#include "NpcRule/FakeVillager.h"

const std::string& FakeVillager::getStandFilename() const
{
    static const std::string frame = "m2_shape1_2.png";
    RULE_REQUIRE_NPC(frame);
    return standFrameOr(frame);
}
