#pragma once

#include "Data/AreaRow.h"

#include <vector>

struct Stage;

// One row of the area list (Data/AreaRow.h) with its stages in ascending sn.
// Owned by StageManager; the stage pointers are StageManager's too.
struct Area : AuthoredData::AreaRow {
    std::vector<Stage*> stages;
    bool isUnlock = false;
};
