#pragma once

#include "NpcRule/Rule.h"

// The plainest monster (kind 1, and kind 7).
class Normal : public Rule {
public:
    using Rule::Rule;
    const std::string& getStandFilename() const override;
    engine::Vec2 getStandAnchor() const override { return middleBottom(); }
};
