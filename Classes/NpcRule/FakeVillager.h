#pragma once

#include "NpcRule/Rule.h"

// Looks like a villager but is a plain monster (kind 2): it must be struck;
// a push only shakes it.
class FakeVillager : public Rule {
public:
    using Rule::Rule;
    const std::string& getStandFilename() const override;
    engine::Vec2 getStandAnchor() const override { return middleBottom(); }
};
