#pragma once

#include <cstdint>

// The speed a stage is played at; keys and texts write "1x", "2x", "slow".
enum SpeedMode : int32_t {
    Speed1x = 0,
    Speed2x = 1,
    SpeedSlow = 2,
};
