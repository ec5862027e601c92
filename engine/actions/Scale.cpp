/*
 * Scales the target by blending each axis from its value at the start to an end value. The
 * multiplying variant inherits the blend and only works out its end values anew on each start.
 */
#include "engine/actions/Scale.h"

#include "engine/actions/ActionTiming.h"
#include "engine/scene/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    auto* action = new ScaleTo(ActionTiming::clampDuration(duration), scaleX, scaleY);
    action->autorelease();
    return action;
}

ScaleTo* ScaleTo::clone() const
{
    return create(m_Duration, m_EndX, m_EndY);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_StartX = target->getScaleX();
    m_StartY = target->getScaleY();
}

void ScaleTo::update(float t)
{
    if (m_Target == nullptr) {
        return;
    }
    // Writes the end values directly, so rounding in the blend cannot show in the result.
    if (t >= 1.0f) {
        m_Target->setScale(m_EndX, m_EndY);
        return;
    }
    m_Target->setScale(m_StartX + (m_EndX - m_StartX) * t, m_StartY + (m_EndY - m_StartY) * t);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY)
{
    auto* action = new ScaleBy(ActionTiming::clampDuration(duration), factorX, factorY);
    action->autorelease();
    return action;
}

ScaleBy* ScaleBy::clone() const
{
    // Passes the factors on, since the end values depend on the last target.
    return create(m_Duration, m_FactorX, m_FactorY);
}

void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    // Must follow the base start, which samples the scale: 2 with factor 1.5 ends at 3.
    m_EndX = m_StartX * m_FactorX;
    m_EndY = m_StartY * m_FactorY;
}

} // namespace engine
