#include "NpcRule/FakeVillager.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m2_shape1_2.png";

} // namespace

const std::string& FakeVillager::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
}
