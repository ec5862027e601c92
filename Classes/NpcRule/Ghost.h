#pragma once

#include "NpcRule/Rule.h"

// See-through (kind 3): the sword passes through it until it shows itself
// halfway down its walk, unless the magic sword or the cannon strikes.
class Ghost : public Rule {
public:
    using Rule::Rule;
    ~Ghost() override;
    const std::string& getStandFilename() const override;
    engine::Vec2 getStandAnchor() const override { return middleBottom(); }
    void beAttacked() override;
    void init() override;
    void update(float dt) override;

    bool isShown() const { return m_Shown; }

private:
    bool m_Shown = false;
};
