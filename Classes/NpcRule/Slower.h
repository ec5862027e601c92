#pragma once

#include "NpcRule/Rule.h"

// A sleepy deebay (kind 9): takes twice the usual time to walk.
class Slower : public Rule {
public:
    static constexpr float DefaultWalkingTime = 6.0f;

    using Rule::Rule;
    const std::string& getStandFilename() const override;
    engine::Vec2 getStandAnchor() const override { return middleBottom(); }
    void init() override;
};
