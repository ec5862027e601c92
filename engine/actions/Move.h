#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace engine {

// Moves the target along a path that starts where the target is. Position
// changes made by others meanwhile (another move, a setPosition) are carried
// along, so two moves on one node add up. The last step lands exactly on the
// end point, shifted only by what others moved.
//
// Actions do not retain their target; the action manager's entry does while
// the action runs.
class PathMove : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    explicit PathMove(float duration) : ActionInterval(duration) {}
    // The offset from the start at progress t in [0, 1).
    virtual Vec2 offsetAt(float t) const = 0;
    // The end point for a path that starts at `start`.
    virtual Vec2 endFrom(const Vec2& start) const = 0;

private:
    Vec2 m_StartPosition;
    Vec2 m_OriginalStart;
    Vec2 m_PreviousPosition;
    Vec2 m_EndPosition;
};

class MoveBy : public PathMove {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const;

protected:
    MoveBy(float duration, const Vec2& delta) : PathMove(duration), m_Delta(delta) {}
    Vec2 offsetAt(float t) const override { return m_Delta * t; }
    Vec2 endFrom(const Vec2& start) const override { return start + m_Delta; }
    FiniteTimeAction* cloneAction() const override { return clone(); }

    Vec2 m_Delta;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const;
    void startWithTarget(Node* target) override;

protected:
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, Vec2()), m_Goal(position) {}
    Vec2 endFrom(const Vec2& start) const override { return m_Goal; }
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    Vec2 m_Goal;
};

} // namespace engine
