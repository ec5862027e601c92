#pragma once

#include "Buff/Buff.h"

// Strikes on bombers do no damage; they only shake.
class BomberShake : public Buff {
public:
    Type getType() const override { return TypeBomberShake; }
};
