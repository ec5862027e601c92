#pragma once

#include <string>
#include <vector>

struct Stage;

// One row of the area list with its stages in ascending sn. The image counts
// say how many scenery pictures the area has (0: none of that kind); the
// fill counts how many covers line and cover the road at once.
// Owned by StageManager; the stage pointers are StageManager's too.
struct Area {
    int sn = 0;
    std::string name;
    int sideItemCount = 0;
    int sideCoverCount = 0;
    int roadItemCount = 0;
    int roadCoverCount = 0;
    int sideCoverFillCount = 0;
    int roadCoverFillCount = 0;
    std::vector<Stage*> stages;
    bool isUnlock = false;
};
