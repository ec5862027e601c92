#pragma once

#include "engine/base/BlockPool.h"
#include "engine/base/Ref.h"

#include <cstddef>

namespace engine {

class Node;

// Something that changes a node over time. The ActionManager steps every
// running action once per frame with that frame's time; actions never read a
// clock of their own, so stepping the same times gives the same results.
class Action : public Ref {
public:
    static constexpr int InvalidTag = -1;

    // Actions are made and dropped with every hit and every pose, so their
    // memory comes from the block pool.
    static void* operator new(std::size_t size) { return BlockPool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { BlockPool::deallocate(p, size); }

    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies progress t in [0, 1].
    virtual void update(float t) {}
    virtual bool isDone() const = 0;

    Node* getTarget() const { return m_Target; }
    Node* getOriginalTarget() const { return m_OriginalTarget; }
    void setTarget(Node* target) { m_Target = target; }
    int getTag() const { return m_Tag; }
    void setTag(int tag) { m_Tag = tag; }

protected:
    Action() = default;

    Node* m_OriginalTarget = nullptr;
    Node* m_Target = nullptr;
    int m_Tag = InvalidTag;
};

// An action with a known duration (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_Duration; }

protected:
    explicit FiniteTimeAction(float duration) : m_Duration(duration) {}
    // A fresh, autoreleased copy, or null for kinds that cannot be copied.
    // Composites reach their children's copies through cloneOf().
    virtual FiniteTimeAction* cloneAction() const { return nullptr; }
    static FiniteTimeAction* cloneOf(const FiniteTimeAction& action) { return action.cloneAction(); }

    float m_Duration = 0.0f;
};

// Spreads update(t) over its duration. Elapsed time is kept in double so that
// frame times that add up to the duration reach it exactly.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return m_Elapsed; }
    // Time that ran past the end in the last step, for actions that chain.
    double getOvershoot() const;

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}
    double m_Elapsed = 0.0;
};

// Done the first time it is stepped.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return m_Done; }

protected:
    ActionInstant() : FiniteTimeAction(0.0f) {}
    bool m_Done = false;
};

} // namespace engine
