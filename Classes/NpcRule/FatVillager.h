#pragma once

#include "NpcRule/Rule.h"

// A heavy villager (kind 10) who cannot be pushed: leave him be, he leaves
// by himself; striking him down costs a heart.
class FatVillager : public Rule {
public:
    using Rule::Rule;
    const std::string& getStandFilename() const override;
    engine::Vec2 getStandAnchor() const override { return middleBottom(); }
    void act() override;
    void beAttacked() override;
    void init() override;
};
