#pragma once

#include "Buff/Buff.h"

// The 2x speed: shorter walks, more coins per kill.
class SpeedUp : public Buff {
public:
    Type getType() const override { return TypeSpeedUp; }
    // The walking-time factor.
    engine::Value getValue() const override { return m_Value; }
    // The coin factor.
    engine::Value getSecondValue() const override { return m_SecondValue; }

private:
    float m_Value = 0.75f;
    float m_SecondValue = 1.5f;
};
