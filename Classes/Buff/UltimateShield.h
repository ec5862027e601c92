#pragma once

#include "Buff/Shield.h"

// The advertisement's shield: five charges.
class UltimateShield : public Shield {
public:
    UltimateShield();
    Type getType() const override { return TypeUltimateShield; }
    void reset() override;
};
