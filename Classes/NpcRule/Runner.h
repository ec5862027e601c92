#pragma once

#include "NpcRule/Rule.h"

// A fire imp (kind 6): walks its track in half the usual time.
class Runner : public Rule {
public:
    static constexpr float DefaultWalkingTime = 1.5f;

    using Rule::Rule;
    ~Runner() override;
    const std::string& getStandFilename() const override;
    engine::Vec2 getStandAnchor() const override { return middleBottom(); }
    void init() override;
};
