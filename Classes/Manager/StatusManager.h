#pragma once

#include "Util/SafeNumber.h"

#include "Manager/SpeedMode.h"

#include <string>

class ShieldSource;

// The player's status: the hearts and combo of the stage being played, the
// coins, progression flags, lifetime counters and settings. The persisted
// part is read from the key/value store on first use and written by save(),
// except the few flags that are flushed the moment they change.
// Created by its first user, lives for the whole process; main thread only.
class StatusManager {
public:
    static constexpr int MaxCoin = 9999999;

    static StatusManager* getInstance();
    static void destroyInstance();

    // --- Stage being played ---
    void initAll();
    int getHeartCount() const { return m_HeartCount; }
    int getAttack() const { return m_Attack; }
    // A hit on the hero: shields first, then a heart ("update_heart", "game_over").
    void attackValkan();
    void addCombo() { ++m_Combo; }
    void clearCombo() { m_Combo = 0; }
    int getCombo() const { return m_Combo; }
    // Once per combo-counting entry of the timeline being built.
    void addComboMax() { ++m_ComboMax; }
    int getComboMax() const { return m_ComboMax; }
    bool isFullCombo() const { return m_Combo == m_ComboMax; }
    // Extra share of a kill's coins for the current combo.
    float getComboAddition() const;
    void killedVillager() { m_VillagerKiller = true; }
    bool isVillagerKiller() const { return m_VillagerKiller; }
    // Not owned; the buff manager installs itself, null removes it. Kept
    // across destroyInstance(), as the buff manager outlives this object.
    static void setShieldSource(ShieldSource* source) { m_ShieldSource = source; }

    // --- Coins ---
    int getCoin() const { return m_Coin; }
    // Refuses (false) a spend below 0; clamps at MaxCoin; sends "coin_modify". Not saved.
    bool addCoin(int amount);

    // --- Progression and settings ---
    bool isAdOutStageClear() const { return m_AdOutStageClear; }
    void setAdOutStageClear(bool clear) { m_AdOutStageClear = clear; }
    int getUnlimitChallengeRecord() const { return m_UnlimitChallengeRecord; }
    void setUnlimitChallengeRecord(int record) { m_UnlimitChallengeRecord = record; }
    bool isSpeedModeUnlocked() const { return m_SpeedModeUnlocked; }
    // Opens the 2x speed once the final stage has a star at 1x or slow.
    void unlockSpeedMode();
    bool isSlowModeUnlocked() const;
    void unlockSlowMode();
    bool isSlowModeTipShowed() const;
    void flushSlowModeTipShowed();
    SpeedMode getSpeedMode() const { return m_SpeedMode; }
    void setSpeedMode(SpeedMode mode);
    int getLatestAreaIndex() const { return m_LatestAreaIndex; }
    void setLatestAreaIndex(int index);
    bool isEndPlayed() const;
    void setEndPlayed(bool played);
    bool isGPGSOff() const { return m_GPGSOff; }
    void setGPGS(bool on) { m_GPGSOff = !on; }
    const std::string& getLanguageCode() const { return m_LanguageCode; }
    bool isBackToCredit() const { return m_BackToCredit; }
    void setBackToCredit(bool back) { m_BackToCredit = back; }
    bool isDebug() const;

    // --- Lifetime counters ---
    // The lifetime counters stop at their largest value.
    void incrementPermanentKill() { m_PermanentKill = SafeNumber::saturatingIncrement(m_PermanentKill); }
    int getPermanentKill() const { return m_PermanentKill; }
    void incrementPermanentChallengeUnlimit()
    {
        m_PermanentChallengeUnlimit = SafeNumber::saturatingIncrement(m_PermanentChallengeUnlimit);
    }
    int getPermanentChallengeUnlimit() const { return m_PermanentChallengeUnlimit; }
    void incrementPermanentDead() { m_PermanentDead = SafeNumber::saturatingIncrement(m_PermanentDead); }
    int getPermanentDead() const { return m_PermanentDead; }

    void save();
    void load();

private:
    StatusManager();
    // The first hit absorber of type that can take the hit; true when one did.
    bool absorbWith(int type);

    static StatusManager* m_Instance;

    int m_HeartCount = 2;
    int m_Coin = 0;
    int m_Combo = 0;
    int m_Attack = 1;
    bool m_AdOutStageClear = false;
    int m_UnlimitChallengeRecord = 0;
    bool m_SpeedModeUnlocked = false;
    SpeedMode m_SpeedMode = Speed1x;
    int m_LatestAreaIndex = 0;
    int m_PermanentKill = 0;
    bool m_VillagerKiller = false;
    int m_PermanentChallengeUnlimit = 0;
    int m_PermanentDead = 0;
    bool m_BackToCredit = false;
    int m_ComboMax = 0;
    bool m_GPGSOff = false;
    std::string m_LanguageCode;

    static ShieldSource* m_ShieldSource;
};
