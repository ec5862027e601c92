#pragma once

#include "Manager/StatusManager.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"

#include <cstdint>
#include <cstdio>
#include <string>

// What the play layer's set-up, play loop and stage end share.
namespace GameLayerParts {

inline std::string format(const char* pattern, int value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Made once: a path string per sound played allocated in the middle of play.
inline const std::string PushSound = "res/sound/se_push.mp3";
inline const std::string SwordSound = "res/sound/se_sword.wav";
inline const std::string ExplosionSound = "res/sound/se_explosion.mp3";
inline const std::string StageStartSound = "res/sound/se_stagestart.mp3";
inline const std::string ConfirmSound = "res/sound/se_confirm.mp3";

inline void playEffect(const std::string& path)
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
