#pragma once

#include "engine/actions/Action.h"

namespace engine {

// Changes the target's scale from what it is at the start to the given one.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float scaleX, float scaleY) : ActionInterval(duration), m_EndX(scaleX), m_EndY(scaleY) {}
    FiniteTimeAction* cloneAction() const override { return clone(); }

    float m_StartX = 1.0f;
    float m_StartY = 1.0f;
    float m_EndX;
    float m_EndY;
};

// Multiplies the target's scale at the start by the given factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor); }
    static ScaleBy* create(float duration, float factorX, float factorY);
    ScaleBy* clone() const;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy(float duration, float factorX, float factorY)
        : ScaleTo(duration, 1.0f, 1.0f), m_FactorX(factorX), m_FactorY(factorY)
    {
    }
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    float m_FactorX;
    float m_FactorY;
};

} // namespace engine
