#pragma once

#include "Buff/Shield.h"

// A shield of two charges.
class SuperShield : public Shield {
public:
    SuperShield();
    Type getType() const override { return TypeSuperShield; }
    void reset() override;
};
