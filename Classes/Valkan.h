#pragma once

#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {
class Action;
class Animation;
class Sprite;
} // namespace engine

// The hero at the bottom of the road: one picture per pose, exactly one shown
// at a time, and a speech bubble while hurt. It only shows what the play
// layer tells it; the timing of poses and hits is its own.
//
// The play layer's scene graph owns the hero and its sprites. The hero keeps
// its standing animation and its three pending actions retained, so an
// action stopped from outside (a node clean-up) never leaves a dangling
// member.
class Valkan : public engine::Node {
public:
    static constexpr float PoseDuration = 0.15f;
    static constexpr float RepeatDelay = 0.016666668f;

    static Valkan* create();
    bool init() override;
    ~Valkan() override;

    // Both return true when the pose shows at once, false when it is deferred or dropped.
    bool attack(bool left);
    bool push(bool left);

    void switchToStandSprite();
    void waitAndBackToStand();
    void stopWaitingBackAction();
    void stopStandAnim();
    void standAnim();
    // The hero as at the start of an attempt.
    void stand();
    // The hurt shake and twinkle; ignored once the stage is over.
    void beAttacked();
    // Stops every running animation and undoes a hit in progress.
    void stop();
    void win();
    void lose();

    engine::Sprite* getStandSprite() const { return m_StandSprite; }
    engine::Sprite* getAttackSprite(bool left) const { return left ? m_AttackLeftSprite : m_AttackRightSprite; }
    engine::Sprite* getPushSprite(bool left) const { return left ? m_PushLeftSprite : m_PushRightSprite; }
    engine::Sprite* getVictorySprite() const { return m_VictorySprite; }
    engine::Sprite* getGameOverSprite() const { return m_GameOverSprite; }
    engine::Sprite* getDialogBox() const { return m_DialogBox; }
    bool isHurting() const { return m_HurtAction != nullptr; }
    bool isPosing() const { return m_BackToStandAction != nullptr; }
    bool hasQueuedGesture() const { return m_QueuedAction != nullptr; }

protected:
    Valkan() = default;

private:
    bool showGesture(bool left, bool push);
    engine::Sprite* addPoseSprite(const char* frame, float anchorX, bool visible);

    engine::Sprite* m_StandSprite = nullptr;
    engine::RefPtr<engine::Animation> m_StandAnimation;
    engine::Sprite* m_AttackRightSprite = nullptr;
    engine::Sprite* m_AttackLeftSprite = nullptr;
    engine::Sprite* m_PushRightSprite = nullptr;
    engine::Sprite* m_PushLeftSprite = nullptr;
    engine::Sprite* m_DialogBox = nullptr;
    engine::Sprite* m_ExclamationMark = nullptr;
    engine::Vec2 m_SavedPosition;
    engine::RefPtr<engine::Action> m_HurtAction;
    engine::RefPtr<engine::Action> m_BackToStandAction;
    engine::RefPtr<engine::Action> m_QueuedAction;
    engine::Sprite* m_VictorySprite = nullptr;
    engine::Sprite* m_GameOverSprite = nullptr;
};
