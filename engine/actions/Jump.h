/*
 * Declares hopping moves built on the shared path logic, one relative and one with a fixed goal.
 * The second reuses the first's curve and replaces only how the delta and the end are found.
 */
#pragma once

#include "engine/actions/Move.h"

namespace engine {

// Hops `jumps` times while travelling by `delta`; each hop rises `height`
// above the straight line at its middle.
class JumpBy : public PathMove {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const;

protected:
    // A negative count becomes 0, which keeps the rise at 0 and leaves plain straight travel.
    JumpBy(float duration, const Vec2& delta, float height, int jumps)
        : PathMove(duration), m_Delta(delta), m_Height(height), m_Jumps(jumps > 0 ? jumps : 0)
    {
    }
    Vec2 offsetAt(float t) const override;
    Vec2 endFrom(const Vec2& start) const override { return start + m_Delta; }
    FiniteTimeAction* cloneAction() const override { return clone(); }

    Vec2 m_Delta;
    float m_Height;
    int m_Jumps;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const;
    void startWithTarget(Node* target) override;

protected:
    JumpTo(float duration, const Vec2& position, float height, int jumps)
        : JumpBy(duration, Vec2(), height, jumps), m_Goal(position)
    {
    }
    // Ignores the start, so the landing is the goal itself and not a rounded sum.
    Vec2 endFrom(const Vec2& start) const override { return m_Goal; }
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    // Kept apart from m_Delta, which changes on each start, so that clones get the goal.
    Vec2 m_Goal;
};

} // namespace engine
