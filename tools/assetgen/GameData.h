#pragma once
// What the generator reads from the authored data before drawing: the
// areas' scenery counts, the stages' music, the opponents' animation frames,
// the buff icons, and every character the texts of each language use.
#include "Data/AreaRow.h"
#include "Data/Languages.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace AssetGen {

inline const std::vector<std::string> Languages(AuthoredData::Languages.begin(), AuthoredData::Languages.end());

// The area list's row, read as the game reads it.
using AreaInfo = AuthoredData::AreaRow;

struct StageInfo {
    int areaSn = 0;
    int sn = 0;
    std::string bgmFileName;
};

struct GameData {
    std::vector<AreaInfo> areas;                          // ascending sn, counts the largest over the languages
    std::vector<StageInfo> stages;                        // every row of every language
    std::map<int, std::vector<std::string>> anims;        // animSn -> frame names
    std::set<std::string> buffIcons;                      // icon names without ".png"
    std::map<std::string, std::set<char32_t>> characters; // language -> code points
    std::map<std::string, std::map<std::string, std::string>> strings; // language -> key -> text
    std::vector<std::string> warnings;
};

// Reads the data folder (the tree that mirrors res/). Missing files fall
// back to built-in defaults, with a warning each.
GameData loadGameData(const std::string& dataRoot);

} // namespace AssetGen
