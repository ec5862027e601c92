#pragma once

#include "NpcRule/Rule.h"

// A shadow (kind 4), drawn on the side opposite to its track: it must be
// struck from the side of its track.
class Reverser : public Rule {
public:
    using Rule::Rule;
    const std::string& getStandFilename() const override;
    engine::Vec2 getStandAnchor() const override { return middleBottom(); }
    void beAttacked() override;
    void init() override;
    void setPosition(const engine::Vec2& position) override;
    void setHeadOutPosition(const engine::Vec2& position) override;
};
