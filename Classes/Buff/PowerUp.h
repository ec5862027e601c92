#pragma once

#include "Buff/Buff.h"

// One more point of damage per hit.
class PowerUp : public Buff {
public:
    Type getType() const override { return TypePowerUp; }
    engine::Value getValue() const override { return m_Value; }

private:
    int m_Value = 1;
};
