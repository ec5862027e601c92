#pragma once

#include "Data/CsvTable.h"

#include <string>

// The rows of the area and stage lists as the game and the asset generator
// both read them, and the rules about areas the two must agree on: the
// generator draws exactly the pictures the game will ask for.
namespace AuthoredData {

// Its stages are open from the start and sit apart from the story's areas.
inline constexpr int SpecialAreaSn = 6;
// The last story area's road reaches the horizon in one picture.
inline constexpr int LastStoryAreaSn = 5;

// Whether the area draws the upper part of its road (area_N_road_up.png).
constexpr bool hasUpperRoad(int areaSn)
{
    return areaSn != LastStoryAreaSn && areaSn != SpecialAreaSn;
}

// area_list.csv: sn, name, then how many scenery pictures of each kind the
// area has (0: none) and how many covers line and cover the road at once.
struct AreaRow {
    int sn = 0;
    std::string name;
    int sideItemCount = 0;
    int sideCoverCount = 0;
    int roadItemCount = 0;
    int roadCoverCount = 0;
    int sideCoverFillCount = 0;
    int roadCoverFillCount = 0;
};

struct AreaCountColumn {
    size_t column;
    const char* field;
    int AreaRow::*member;
};

inline constexpr AreaCountColumn AreaCountColumns[] = {
    {2, "sideItemCount", &AreaRow::sideItemCount},           {3, "sideCoverCount", &AreaRow::sideCoverCount},
    {4, "roadItemCount", &AreaRow::roadItemCount},           {5, "roadCoverCount", &AreaRow::roadCoverCount},
    {6, "sideCoverFillCount", &AreaRow::sideCoverFillCount}, {7, "roadCoverFillCount", &AreaRow::roadCoverFillCount},
};

// stage_list.csv: area sn, sn, name, music file.
struct StageColumn {
    static constexpr size_t AreaSn = 0;
    static constexpr size_t Sn = 1;
    static constexpr size_t Name = 2;
    static constexpr size_t BgmFileName = 3;
};

struct StageRow {
    int areaSn = 0;
    int sn = 0;
    std::string name;
    std::string bgmFileName;
};

// Numbers by the cells' number rule (CellReader); a missing cell reads as 0
// or an empty text. Ranges are the caller's to apply.
AreaRow readAreaRow(const CsvRow& row);
StageRow readStageRow(const CsvRow& row);

} // namespace AuthoredData
