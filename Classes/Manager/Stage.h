#pragma once

#include <string>

// One row of the stage list. Owned by StageManager for its whole life;
// everyone else holds plain pointers.
struct Stage {
    int sn = 0;
    int areaSn = 0;
    std::string name;
    std::string bgmFileName;
    bool isUnlock = false;
};
