/*
 * Turns the target by blending from the rotation sampled at the start. One action derives its turn
 * from a fixed end angle and takes the short way; the other applies its turn as given, so 720
 * makes two full circles.
 */
#include "engine/actions/Rotate.h"

#include "engine/actions/ActionTiming.h"
#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

RotateTo* RotateTo::create(float duration, float degrees)
{
    auto* action = new RotateTo(ActionTiming::clampDuration(duration), degrees);
    action->autorelease();
    return action;
}

RotateTo* RotateTo::clone() const
{
    return create(m_Duration, m_EndAngle);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_StartAngle = target->getRotation();
    // Into [-180, 180): never more than half a turn.
    float turn = std::fmod(m_EndAngle - m_StartAngle, 360.0f);
    // fmod leaves a value between -360 and 360, so one correction is enough: from 10 to 350 gives
    // 340, which becomes -20.
    if (turn >= 180.0f) {
        turn -= 360.0f;
    } else if (turn < -180.0f) {
        turn += 360.0f;
    }
    m_Turn = turn;
}

void RotateTo::update(float t)
{
    if (m_Target == nullptr) {
        return;
    }
    // The sum can end whole circles away: from 350 to 10 the turn is 20, which would give 370.
    m_Target->setRotation(t >= 1.0f ? m_EndAngle : m_StartAngle + m_Turn * t);
}

RotateBy* RotateBy::create(float duration, float degrees)
{
    auto* action = new RotateBy(ActionTiming::clampDuration(duration), degrees);
    action->autorelease();
    return action;
}

RotateBy* RotateBy::clone() const
{
    return create(m_Duration, m_Turn);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_StartAngle = target->getRotation();
}

void RotateBy::update(float t)
{
    if (m_Target == nullptr) {
        return;
    }
    m_Target->setRotation(m_StartAngle + m_Turn * t);
}

} // namespace engine
