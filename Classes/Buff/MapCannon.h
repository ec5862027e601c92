#pragma once

#include "Buff/Buff.h"

// One shot at every opponent on the road. Usable only while the shot is
// being fired, so damage code can tell a cannon hit from a sword hit.
class MapCannon : public Buff {
public:
    MapCannon();
    Type getType() const override { return TypeMapCannon; }
    void reset() override { m_Usable = false; }
    void use() override { m_Usable = true; }
    bool isUsable() const override { return m_Usable; }
    void unuse() override { m_Usable = false; }
    // The damage of the shot.
    engine::Value getValue() const override { return m_Damage; }

private:
    int m_Damage = 9;
    bool m_Usable = false;
};
