#pragma once

#include "engine/actions/Move.h"

namespace engine {

// A cubic Bézier curve: from the start through the pull of two control
// points to the end point.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// The curve's points are offsets from where the target starts.
class BezierBy : public PathMove {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    BezierBy* clone() const;

protected:
    BezierBy(float duration, const BezierConfig& config) : PathMove(duration), m_Config(config) {}
    Vec2 offsetAt(float t) const override;
    Vec2 endFrom(const Vec2& start) const override { return start + m_Config.endPosition; }
    FiniteTimeAction* cloneAction() const override { return clone(); }

    BezierConfig m_Config;
};

// The curve's points are positions in the target's parent.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const;
    void startWithTarget(Node* target) override;

protected:
    BezierTo(float duration, const BezierConfig& config) : BezierBy(duration, config), m_Absolute(config) {}
    Vec2 endFrom(const Vec2& start) const override { return m_Absolute.endPosition; }
    FiniteTimeAction* cloneAction() const override { return clone(); }

private:
    BezierConfig m_Absolute;
};

} // namespace engine
