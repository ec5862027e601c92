#pragma once

#include "Buff/Buff.h"
#include "Manager/ShieldSource.h"
#include "Manager/SpeedMode.h"

#include <array>
#include <memory>

// Holds one buff of each class, indexed by Buff::Type, with the catalogue
// read from "res/data/<language>/buff_list.csv", and answers whether a buff
// is in force and what its numbers are. Installs itself as the status
// manager's shield source for as long as it lives.
// Created on first use, lives for the whole process; main thread only.
class BuffManager : public ShieldSource {
public:
    // Buffs the shop sells: types 0 to 7.
    static constexpr int ShopBuffCount = 8;

    static BuffManager* getInstance();
    static void destroyInstance();

    // Makes a fresh buff of every class and reads the catalogue.
    void init();
    void loadBuffData();
    void loadSpeedUpData();
    void loadFriendlyData();

    int getBuffCount() const { return ShopBuffCount; }
    // The buff of type index; for a bad index "error buff index" and the shield.
    Buff* getBuff(int index) const;
    // Switches the buff on and refills its charges.
    void activateBuff(int index);
    void inactivateBuff(int index);
    void inactivateAllBuff();
    // The speed-up buff for 2x, the friendly one for slow, neither otherwise.
    void applySpeedMode(SpeedMode mode);
    // Types 0 to 5 are all on.
    bool isAllBuffActive() const;

    // These expect a valid type.
    bool isActive(Buff::Type type) const { return m_Buffs[type]->isActive(); }
    Buff* getBuffByType(Buff::Type type) const { return m_Buffs[type].get(); }
    engine::Value getBuffValueByType(Buff::Type type) const { return m_Buffs[type]->getValue(); }
    bool isBuffUsable(Buff::Type type) const { return m_Buffs[type]->isUsable(); }
    void useBuffByType(Buff::Type type) { m_Buffs[type]->use(); }
    void unuseBuffByType(Buff::Type type) { m_Buffs[type]->unuse(); }

    bool isShieldActive() const { return isActive(Buff::TypeShield); }
    bool isPowerUpActive() const { return isActive(Buff::TypePowerUp); }
    bool isSpeedDownActive() const { return isActive(Buff::TypeSpeedDown); }
    bool isSuperShieldActive() const { return isActive(Buff::TypeSuperShield); }
    bool isMapCannonActive() const { return isActive(Buff::TypeMapCannon); }
    bool isSpeedUpActive() const { return isActive(Buff::TypeSpeedUp); }

    // ShieldSource, for the hits on the hero.
    bool isBuffActive(int type) const override;
    bool isBuffUsable(int type) const override;
    void useBuff(int type) override;

    ~BuffManager() override;

private:
    BuffManager();
    static bool isValidIndex(int index) { return index >= 0 && index < Buff::TypeCount; }

    static BuffManager* m_Instance;

    std::array<std::unique_ptr<Buff>, Buff::TypeCount> m_Buffs;
};
