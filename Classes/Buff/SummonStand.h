#pragma once

#include "Buff/Buff.h"

// Villagers and bombers come as training stands, to be pushed away.
class SummonStand : public Buff {
public:
    Type getType() const override { return TypeSummonStand; }
};
