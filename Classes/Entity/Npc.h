#pragma once

#include "NpcRule/RuleFactory.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <array>
#include <string>

namespace engine {
class Action;
class Animation;
class LabelAtlas;
class Sprite;
} // namespace engine

class NpcWalk;
class Rule;
struct StageData;

// How an opponent looks: its walking animation and the frame it stands in.
// Shared by every opponent of that animation number; NpcManager keeps them.
struct NpcLook {
    engine::RefPtr<engine::Animation> animation;
    std::string standFrameName;
};

// One opponent on the road: body, shadow, slash, hit-point number and five
// coins, the timeline entry it plays, and its walk along its track (a 1.5 s
// rise behind the horizon, then an accelerating walk to the hero's line).
// What differs by kind is its Rule, built in place so that reusing an
// opponent allocates nothing. Pooled by NpcManager, which retains every
// opponent for the life of the process; its sprites are its children.
class Npc : public engine::Node {
public:
    static constexpr float DefaultWalkingTime = 3.0f;
    static constexpr float HeadOutTime = 1.5f;

    static Npc* create();
    // One made ahead for the pool: not alive, on no layer, counted nowhere.
    static Npc* createSpare();
    bool init() override;
    ~Npc() override;

    // Takes on a timeline entry.
    void setData(const StageData* data);
    void setElapsedTime(float t) { m_ElapsedTime = t; }
    float getElapsedTime() const { return m_ElapsedTime; }
    void update(float dt) override;
    // Places and scales the opponent for elapsed time t.
    void move(float t);

    void act();
    void beAttacked();
    // True for a push to the left.
    void bePushed(bool toLeft);

    // True revives a pooled opponent; false takes it out of play.
    void setAlive(bool alive);
    // Stops advancing, and the walking animation with it.
    void stopMove();
    void setIsDying(bool dying) { m_Dying = dying; }
    bool IsDying() const { return m_Dying; } // NOLINT(readability-identifier-naming): the rules' name
    bool isAlive() const { return m_Alive; }
    bool isMoving() const { return m_Moving; }
    int getTrack() const { return m_Track; }
    void setTrack(int track) { m_Track = track; }
    // Still rising behind the horizon.
    bool isBehindRoard() const { return m_ElapsedTime < m_HeadOutTime; }

    void showHp();
    void hideSlashAndSplash();
    // The number over the body: the hits still needed (the hp itself for
    // villagers and bombers, which lose one point per hit).
    int calcHpLabelNum() const;
    void refreshHpLabel();

    void setHeadOutLocation(const engine::Vec2& position, float t);
    void setLocation(const engine::Vec2& position);
    void updateHeadOutScale(float t);
    void updateScale();
    // How far below its begin point the opponent starts its rise.
    float getBeginHeight() const;
    // The same point on the other side track; the middle track maps to itself.
    engine::Vec2 getOppositeVec(const engine::Vec2& position) const;
    // Above the other side track's begin point.
    engine::Vec2 getHeadOutOppositeVec(const engine::Vec2& position) const;
    void setFlipX(bool flip);

    // The coin reward of a kill.
    void sprayCoin();
    void spray(engine::Sprite* coin, const engine::Vec2& target);
    void hideCoin();
    // Not a villager, fat villager or bomber.
    bool isMapCannonTarget() const;

    // --- For the rules ---
    Rule* getRule() const { return m_Rule; }
    int getKind() const { return m_Kind; }
    int getHp() const { return m_Hp; }
    void setHp(int hp) { m_Hp = hp; }
    int getMaxHp() const { return m_MaxHp; }
    float getWalkingTime() const { return m_WalkingTime; }
    void setWalkingTime(float time) { m_WalkingTime = time; }
    // The entry's own walking time, 0 when it left it to the kind.
    float getEntryWalkingTime() const { return m_EntryWalkingTime; }
    float getHeadOutTime() const { return m_HeadOutTime; }
    int getCoinMultiplier() const { return m_CoinMultiplier; }
    void setCoinMultiplier(int multiplier) { m_CoinMultiplier = multiplier; }
    // The first frame of the walking animation, or empty.
    const std::string& getStandFrameName() const;
    engine::Animation* getWalkingAnimation() const;
    // The walking animation repeated forever; null without one.
    engine::Action* getWalkLoop();
    void setWalkAction(engine::Action* action) { m_WalkAction = action; }
    engine::Action* getWalkAction() const { return m_WalkAction; }
    engine::Sprite* getBody() const { return m_Body; }
    engine::Sprite* getShadow() const { return m_Shadow; }
    engine::Sprite* getSlash() const { return m_Slash; }
    engine::LabelAtlas* getHpLabel() const { return m_HpLabel; }
    const std::array<engine::Sprite*, 5>& getCoins() const { return m_Coins; }

protected:
    Npc();

private:
    void replaceRule(int kind);
    void loadAnimation(int animSn);
    void requestAct();

    // Children of this node; the pointers do not own.
    engine::Sprite* m_Body = nullptr;
    engine::Sprite* m_Shadow = nullptr;
    engine::Sprite* m_Slash = nullptr;
    bool m_Alive = true;
    float m_ElapsedTime = 0.0f;
    bool m_Moving = true;
    int m_Kind = 1;
    Rule* m_Rule = nullptr;
    float m_WalkingTime = DefaultWalkingTime;
    int m_Hp = 1;
    int m_MaxHp = 1;
    engine::LabelAtlas* m_HpLabel = nullptr;
    int m_Track = 1;
    int m_CoinMultiplier = 1;
    std::array<engine::Sprite*, 5> m_Coins{};
    float m_HeadOutTime = HeadOutTime;
    float m_HeadOutStartScale;
    int m_AnimSn = 0;
    // The current look (the walking animation and stand frame), or none.
    const NpcLook* m_Look = nullptr;
    // The running walk (not owned: m_Walk holds it).
    engine::Action* m_WalkAction = nullptr;
    float m_EntryWalkingTime = 0.0f;
    bool m_Dying = false;

    // Made once and rerun, so a steady stage allocates nothing per frame.
    engine::RefPtr<NpcWalk> m_Walk;
    engine::RefPtr<engine::Action> m_ActCall;
    alignas(RuleFactory::StorageAlign) unsigned char m_RuleStorage[RuleFactory::StorageSize];
};
