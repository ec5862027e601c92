#pragma once

#include "NpcRule/Ghost.h"

// The Ghost Lord (kind 12): a ghost whose arrival ends the play.
class GhostBoss : public Ghost {
public:
    using Ghost::Ghost;
    const std::string& getStandFilename() const override;
    void act() override;
    void init() override;
};
