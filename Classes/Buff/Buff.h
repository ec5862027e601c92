#pragma once

#include "engine/base/Value.h"

#include <cstdint>
#include <string>

// One advantage for an attempt at a stage: its catalogue entry (what the
// shop shows), whether it is in force, and, in the subclasses, its numbers
// and how it is spent. Buffs do nothing by themselves; the parts of the game
// they change ask BuffManager for them when they need them.
// Owned by BuffManager for the whole process.
class Buff {
public:
    enum Type : int32_t {
        TypeShield = 0,
        TypePowerUp = 1,
        TypeMagicSword = 2,
        TypeSpeedDown = 3,
        TypeBomberShake = 4,
        TypeSuperShield = 5,
        TypeMapCannon = 6,
        TypeUltimateShield = 7,
        TypeSummonStand = 8,
        TypeSpeedUp = 9,
        TypeFriendly = 10,
    };
    static constexpr int TypeCount = 11;
    // Catalogue numbers of the two buffs an advertisement grants.
    static constexpr int UltimateShieldSn = 8;
    static constexpr int SummonStandSn = 9;

    virtual ~Buff() = default;
    virtual Type getType() const = 0;
    // Refills charges for a new attempt.
    virtual void reset() {}
    virtual void use() {}
    virtual bool isUsable() const { return true; }
    virtual void unuse() {}
    virtual engine::Value getValue() const { return {}; }
    virtual engine::Value getSecondValue() const { return {}; }

    void activate() { m_Active = true; }
    void inactivate() { m_Active = false; }
    bool isActive() const { return m_Active; }
    // Whether the player's total stars are still too few to buy it.
    bool isLocked(int totalStars) const { return totalStars < m_UnlockStarCount; }
    // Earned by watching an advertisement rather than bought.
    bool isAdLocked() const { return m_Sn == UltimateShieldSn || m_Sn == SummonStandSn; }

    int getSn() const { return m_Sn; }
    void setSn(int sn) { m_Sn = sn; }
    const std::string& getName() const { return m_Name; }
    void setName(const std::string& name) { m_Name = name; }
    const std::string& getDesc() const { return m_Desc; }
    void setDesc(const std::string& desc) { m_Desc = desc; }
    const std::string& getUnlockCondition() const { return m_UnlockCondition; }
    void setUnlockCondition(const std::string& text) { m_UnlockCondition = text; }
    int getUnlockStarCount() const { return m_UnlockStarCount; }
    void setUnlockStarCount(int count) { m_UnlockStarCount = count; }
    int getCost() const { return m_Cost; }
    void setCost(int cost) { m_Cost = cost; }
    // Frame name without ".png".
    const std::string& getIconName() const { return m_IconName; }
    void setIconName(const std::string& name) { m_IconName = name; }

protected:
    Buff() = default;

private:
    int m_Sn = 0;
    std::string m_Name;
    std::string m_Desc;
    std::string m_UnlockCondition;
    int m_UnlockStarCount = 0;
    int m_Cost = 0;
    std::string m_IconName;
    bool m_Active = false;
};
