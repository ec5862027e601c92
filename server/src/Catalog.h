#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

// What the game's services configuration names: the two boards and the
// achievements, each with the step target an increment counts towards.
struct Catalog {
    struct Board {
        std::string id;
        std::string role;
        int index = 0;
    };
    struct Achievement {
        std::string id;
        std::string family;
        int totalSteps = 1;
    };
    std::vector<Board> boards;
    std::vector<Achievement> achievements;

    static Catalog load(const std::string& path);
    std::optional<int> boardIndex(const std::string& id) const;
    std::optional<int> achievementIndex(const std::string& id) const;
};

// The stage numbers the game knows.
constexpr int FirstStage = 1;
constexpr int FinalStoryStage = 25;
constexpr int UnlimitedStage = 26;
constexpr int LastStage = 27;
constexpr int MaxStars = 3;
constexpr int BoardTotalStars = 0;
constexpr int BoardUnlimitedRecord = 1;

} // namespace server
