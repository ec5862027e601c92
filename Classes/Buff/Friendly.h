#pragma once

#include "Buff/Buff.h"

// The slow speed: longer walks and longer gaps between entries.
class Friendly : public Buff {
public:
    Type getType() const override { return TypeFriendly; }
    // The walking-time factor.
    engine::Value getValue() const override { return m_Value; }
    // The factor on the delay between two entries.
    engine::Value getSecondValue() const override { return m_SecondValue; }

private:
    float m_Value = 4.0f / 3.0f;
    float m_SecondValue = 1.75f;
};
