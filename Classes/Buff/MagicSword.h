#pragma once

#include "Buff/Buff.h"

// The sword hits ghosts before they show themselves.
class MagicSword : public Buff {
public:
    Type getType() const override { return TypeMagicSword; }
};
