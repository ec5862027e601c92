/*
 * Reads the comma-separated services configuration into a catalog of boards and achievements, then
 * answers lookups by id. Loading throws when the file can't be opened or doesn't give exactly two
 * boards. The lookups scan the loaded vectors and return nothing for an unknown id.
 */
#include "Catalog.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace server {

namespace {

// Counting achievements: their titles name the threshold ("More than 499
// monsters defeated" is 500 steps); the rest unlock in one step.
int stepsFromTitle(const std::string& family, const std::string& title)
{
    if (family != "monster_kills" && family != "unlimited_games" && family != "lost_games" && family != "total_stars") {
        return 1;
    }
    const auto digit = title.find_first_of("0123456789");
    if (digit == std::string::npos) {
        return 1;
    }
    // stoi stops at the first character that is not a digit, so "499 monsters defeated" reads as
    // 499, and one more gives the 500th step.
    return std::stoi(title.substr(digit)) + 1;
}

} // namespace

Catalog Catalog::load(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read the services configuration " + path);
    }
    Catalog catalog;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, ',')) {
            cells.push_back(cell);
        }
        // Cells are kind, role or family, number, id and title. getline yields no cell after a
        // trailing comma, so a row with an empty title has four cells and is skipped, even for a
        // leaderboard.
        if (cells.size() < 5) {
            continue;
        }
        if (cells[0] == "leaderboard") {
            catalog.boards.push_back({cells[3], cells[1], std::stoi(cells[2])});
        } else if (cells[0] == "achievement") {
            catalog.achievements.push_back({cells[3], cells[1], stepsFromTitle(cells[1], cells[4])});
        }
    }
    if (catalog.boards.size() != 2) {
        throw std::runtime_error("the services configuration must name two leaderboards: " + path);
    }
    return catalog;
}

std::optional<int> Catalog::boardIndex(const std::string& id) const
{
    for (std::size_t i = 0; i < boards.size(); ++i) {
        if (boards[i].id == id) {
            // The index follows from the role, not from the row's position or its stored number.
            return boards[i].role == "total_stars" ? BoardTotalStars : BoardUnlimitedRecord;
        }
    }
    return std::nullopt;
}

std::optional<int> Catalog::achievementIndex(const std::string& id) const
{
    for (std::size_t i = 0; i < achievements.size(); ++i) {
        if (achievements[i].id == id) {
            // The index is the position among the achievement rows, so reordering them in the file
            // changes it.
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

} // namespace server
