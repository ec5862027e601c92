#pragma once

#include "engine/actions/Action.h"

namespace engine {

// Turns the target to `degrees` (clockwise) the short way round, and ends on
// exactly that value.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo(float duration, float degrees) : ActionInterval(duration), m_EndAngle(degrees) {}
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    float m_EndAngle;
    float m_StartAngle = 0.0f;
    float m_Turn = 0.0f;
};

// Turns the target by `degrees` from its rotation at the start.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy(float duration, float degrees) : ActionInterval(duration), m_Turn(degrees) {}
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    float m_Turn;
    float m_StartAngle = 0.0f;
};

} // namespace engine
