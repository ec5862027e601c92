#pragma once

#include "NpcRule/Rule.h"

// A passer-by (kind 0): push it off the road; striking it down breaks the
// combo and costs a heart; reaching the hero it simply leaves.
class Villager : public Rule {
public:
    using Rule::Rule;
    ~Villager() override;
    const std::string& getStandFilename() const override;
    engine::Vec2 getStandAnchor() const override { return middleBottom(); }
    void act() override;
    void beAttacked() override;
    void bePushed(bool toLeft) override;
    void init() override;
};
