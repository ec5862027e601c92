#pragma once

#include "engine/base/Types.h"

#include <string>

class Npc;

// The part of an opponent's behaviour that depends on its kind. The base is
// a plain monster: it walks its track, takes damage, dies with coins and a
// combo step, only shakes when pushed and hurts the hero when it arrives.
// Owned by its Npc, which builds it in place when it takes on an entry and
// destroys it on the next entry or its own destruction.
class Rule {
public:
    explicit Rule(Npc* npc) : m_Npc(npc) {}
    virtual ~Rule() = default;
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;

    virtual const std::string& getStandFilename() const = 0;
    virtual engine::Vec2 getStandAnchor() const = 0;
    // The opponent reached the hero's line.
    virtual void act();
    virtual void beAttacked();
    // True for a push to the left.
    virtual void bePushed(bool toLeft);
    // Per-life values: coin multiplier, default walking time, extra fields.
    virtual void init();
    virtual void update(float dt);
    virtual void setPosition(const engine::Vec2& position);
    virtual void setHeadOutPosition(const engine::Vec2& position);
    virtual void walk();

    Npc* getNpc() const { return m_Npc; }

protected:
    // Logs the assertion line naming the operation when there is no opponent.
    bool checkNpc(const char* file, const char* function, int line) const;
    // The opponent's animation frame, else the kind's own.
    const std::string& standFrameOr(const std::string& fallback) const;
    static engine::Vec2 middleBottom() { return {0.5f, 0.0f}; }

    // Takes one attack's hit points.
    void handleHp();
    // The cannon is active and in the middle of its shot.
    static bool isMapCannonFiring();
    // Shake, twinkle (unless left out) and the slash hidden after 0.2 s.
    void playHitEffect(bool twinkle);
    // A villager (or, with false, a bomber) killed by the sword: breaks the
    // combo, and costs a heart when its fade ends.
    void dieHurtingHero(bool villager);
    // The attack of both villager kinds: a kill costs a heart.
    void beAttackedAsVillager();
    // Throws the opponent off the road in a spinning arc of horizontal
    // extent `throwX` (whole points, before the depth factor). A bomber
    // pushed away counts among the lifetime kills.
    void throwOffRoad(bool toLeft, int throwX, bool countsAsKill);
    // The boss arrival: the play ends unless the hero is invincible.
    void bossArrives();
    // Undoes what the throw changed on the pooled node.
    void restoreAfterThrow();

    Npc* m_Npc;
};

// Returns from the operation when the rule has no opponent.
#define RULE_REQUIRE_NPC(...)                                                                                          \
    do {                                                                                                               \
        if (!checkNpc(__FILE__, __func__, __LINE__)) {                                                                 \
            return __VA_ARGS__;                                                                                        \
        }                                                                                                              \
    } while (false)
