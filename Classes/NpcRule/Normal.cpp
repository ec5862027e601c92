#include "NpcRule/Normal.h"

const std::string& Normal::getStandFilename() const
{
    static const std::string frame = "m1_deebay1_2.png";
    RULE_REQUIRE_NPC(frame);
    return standFrameOr(frame);
}
