#pragma once

#include "Manager/StatusManager.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"

#include <cstdint>
#include <cstdio>
#include <string>

// What the play layer's set-up, play loop and stage end share.
namespace GameLayerParts {

constexpr int OverlayZ = 6000;
constexpr int BlackZ = 8000;

inline std::string format(const char* pattern, int value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

inline void playEffect(const char* path)
{
    engine::Audio::getInstance().playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

inline int64_t nowMillis()
{
    return engine::Director::getInstance()->getClockMillis();
}

inline SpeedMode speed()
{
    return StatusManager::getInstance()->getSpeedMode();
}

} // namespace GameLayerParts
