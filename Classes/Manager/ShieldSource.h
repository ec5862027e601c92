#pragma once

// What a hit on the hero asks of the buffs, by buff type (0 Shield,
// 5 SuperShield, 7 UltimateShield). The buff manager implements it and
// installs itself with StatusManager::setShieldSource.
class ShieldSource {
public:
    virtual ~ShieldSource() = default;

    virtual bool isBuffActive(int type) const = 0;
    virtual bool isBuffUsable(int type) const = 0;
    virtual void useBuff(int type) = 0;
};
