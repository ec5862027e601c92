#pragma once

#include "NpcRule/Rule.h"

// Carries a lit bomb (kind 8): push it away; blowing it up or letting it
// arrive costs a heart.
class Bomber : public Rule {
public:
    using Rule::Rule;
    ~Bomber() override;
    const std::string& getStandFilename() const override;
    engine::Vec2 getStandAnchor() const override { return middleBottom(); }
    void beAttacked() override;
    void bePushed(bool toLeft) override;
    void init() override;
};
