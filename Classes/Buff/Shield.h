#pragma once

#include "Buff/Buff.h"

// Absorbs hits on the hero, one charge per hit.
class Shield : public Buff {
public:
    Shield();
    Type getType() const override { return TypeShield; }
    void reset() override;
    void use() override;
    bool isUsable() const override { return m_Charges > 0; }
    // The charges left.
    engine::Value getValue() const override { return m_Charges; }

protected:
    void setCharges(int charges) { m_Charges = charges; }

private:
    int m_Charges = 1;
};
