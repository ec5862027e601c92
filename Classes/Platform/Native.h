#pragma once

#include "Platform/GameServices.h"

#include <cstdint>
#include <string>
#include <vector>

// The game's static bridge to the platform's services. Calls go to the
// installed GameServices; with none installed they are only logged.
class Native {
public:
    // Achievement families whose ids are deployment configuration.
    enum class AchievementFamily {
        // All stars of areas 1 to 5 at 1x, then of areas 1 to 5 at 2x.
        AreaStars,
    };

    // Not owned; null uninstalls. The caller keeps it alive while installed.
    static void setGameServices(GameServices* services);
    static GameServices* getGameServices();

    // Replaces the configured ids of a family; an empty list restores the
    // placeholders, which name each id's role ("area_1_1x_all_stars").
    static void setAchievementIds(AchievementFamily family, std::vector<std::string> ids);
    // The id at that position of the family; empty (and a log line) when out of range.
    static std::string getAchievementId(AchievementFamily family, int index);

    // Nothing while game services are switched off.
    static void googleSubmitScore(GoogleLeaderBoardType type, uint64_t score);
    static void googleUnlockAchievement(const std::string& achievementId);
};
