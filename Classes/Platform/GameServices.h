#pragma once

#include <cstdint>
#include <string>

// Which leaderboard a score goes to.
enum GoogleLeaderBoardType : int32_t {
    GoogleLeaderBoardTypeStar = 0,
    GoogleLeaderBoardTypeUnlimitRecord = 1,
};

// Where Native's score submissions and achievement unlocks go once the off
// switch and the unlock memory have let them through: the game-services
// adapter unless another is installed with Native::setGameServices (tests
// install a recording double). Main thread only.
class GameServices {
public:
    virtual ~GameServices() = default;

    virtual void submitScore(GoogleLeaderBoardType type, uint64_t score) = 0;
    virtual void unlockAchievement(const std::string& achievementId) = 0;
};
