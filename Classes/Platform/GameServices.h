#pragma once

#include <cstdint>
#include <string>

// Which leaderboard a score goes to.
enum GoogleLeaderBoardType : int32_t {
    GoogleLeaderBoardTypeStar = 0,
    GoogleLeaderBoardTypeUnlimitRecord = 1,
};

// The game-services side that Native forwards to: the host bridge on a
// device, a recording double in tests. Installed with Native::setGameServices.
class GameServices {
public:
    virtual ~GameServices() = default;

    virtual void submitScore(GoogleLeaderBoardType type, uint64_t score) = 0;
    virtual void unlockAchievement(const std::string& achievementId) = 0;
};
