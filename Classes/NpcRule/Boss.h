#pragma once

#include "NpcRule/Rule.h"

// A giant or the Demon Lord (kind 11): its arrival ends the play at once.
class Boss : public Rule {
public:
    using Rule::Rule;
    const std::string& getStandFilename() const override;
    engine::Vec2 getStandAnchor() const override { return middleBottom(); }
    void act() override;
    void init() override;
};
