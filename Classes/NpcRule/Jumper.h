#pragma once

#include "NpcRule/Rule.h"

// Leaps from one side track to the other (kind 5), at each part of its walk.
class Jumper : public Rule {
public:
    using Rule::Rule;
    const std::string& getStandFilename() const override;
    engine::Vec2 getStandAnchor() const override { return middleBottom(); }
    void init() override;
    void update(float dt) override;

private:
    int m_NextJump = 1;
    int m_Parts = 3;
};
