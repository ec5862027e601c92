#pragma once

#include "Platform/GameServices.h"

#include <string>
#include <utility>
#include <vector>

// Remembers every call the game makes to the game services.
class RecordingGameServices : public GameServices {
public:
    std::vector<std::pair<GoogleLeaderBoardType, uint64_t>> scores;
    std::vector<std::string> achievements;

    void submitScore(GoogleLeaderBoardType type, uint64_t score) override { scores.emplace_back(type, score); }
    void unlockAchievement(const std::string& achievementId) override { achievements.push_back(achievementId); }
};
