#pragma once

#include "Buff/Buff.h"

// Opponents walk a third longer.
class SpeedDown : public Buff {
public:
    Type getType() const override { return TypeSpeedDown; }
    // The walking-time factor.
    engine::Value getValue() const override { return m_Value; }

private:
    float m_Value = 4.0f / 3.0f;
};
