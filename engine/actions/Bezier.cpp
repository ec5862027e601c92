/*
 * Evaluates cubic curves as offsets from the starting position. BezierTo stores absolute points
 * and converts them to such offsets each time it starts, then relies on BezierBy for the rest.
 */
#include "engine/actions/Bezier.h"

#include "engine/actions/ActionTiming.h"
#include "engine/scene/Node.h"

namespace engine {

BezierBy* BezierBy::create(float duration, const BezierConfig& config)
{
    auto* action = new BezierBy(ActionTiming::clampDuration(duration), config);
    action->autorelease();
    return action;
}

BezierBy* BezierBy::clone() const
{
    return create(m_Duration, m_Config);
}

Vec2 BezierBy::offsetAt(float t) const
{
    // Bernstein form with the start at the origin.
    const float u = 1.0f - t;
    // At t = 0.5 the weights are 0.375, 0.375 and 0.125; the start's own 0.125 multiplies zero and
    // is dropped.
    const float w1 = 3.0f * u * u * t;
    const float w2 = 3.0f * u * t * t;
    const float w3 = t * t * t;
    return m_Config.controlPoint1 * w1 + m_Config.controlPoint2 * w2 + m_Config.endPosition * w3;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    auto* action = new BezierTo(ActionTiming::clampDuration(duration), config);
    action->autorelease();
    return action;
}

BezierTo* BezierTo::clone() const
{
    // Copies the absolute points, since m_Config depends on where the target stood at the last
    // start.
    return create(m_Duration, m_Absolute);
}

void BezierTo::startWithTarget(Node* target)
{
    const Vec2 start = target->getPosition();
    m_Config = {m_Absolute.controlPoint1 - start, m_Absolute.controlPoint2 - start, m_Absolute.endPosition - start};
    BezierBy::startWithTarget(target);
}

} // namespace engine
