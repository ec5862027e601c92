#include "NpcRule/Normal.h"

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string StandFrame = "m1_deebay1_2.png";

} // namespace

const std::string& Normal::getStandFilename() const
{
    RULE_REQUIRE_NPC(StandFrame);
    return standFrameOr(StandFrame);
}
