/*
 * Places the target at a start point plus a path offset. Starting records the position and fixes
 * the end; each update first takes in what others moved, then writes the new position. Subclasses
 * supply the offset and the end.
 */
#include "engine/actions/Move.h"

#include "engine/actions/ActionTiming.h"
#include "engine/scene/Node.h"

namespace engine {

void PathMove::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_StartPosition = target->getPosition();
    m_OriginalStart = m_StartPosition;
    m_PreviousPosition = m_StartPosition;
    m_EndPosition = endFrom(m_StartPosition);
}

void PathMove::update(float t)
{
    Node* target = m_Target;
    if (target == nullptr) {
        return;
    }
    // Any difference from the last written position came from others: written at x = 10 and found
    // at x = 13, the start shifts by 3.
    m_StartPosition += target->getPosition() - m_PreviousPosition;
    // The end is not start + offsetAt(1): a float sum would miss it by a
    // rounding step whenever nobody else moved the target.
    const Vec2 position =
        t >= 1.0f ? m_EndPosition + (m_StartPosition - m_OriginalStart) : m_StartPosition + offsetAt(t);
    target->setPosition(position);
    m_PreviousPosition = position;
}

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    auto* action = new MoveBy(ActionTiming::clampDuration(duration), delta);
    action->autorelease();
    return action;
}

MoveBy* MoveBy::clone() const
{
    return create(m_Duration, m_Delta);
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* action = new MoveTo(ActionTiming::clampDuration(duration), position);
    action->autorelease();
    return action;
}

MoveTo* MoveTo::clone() const
{
    return create(m_Duration, m_Goal);
}

void MoveTo::startWithTarget(Node* target)
{
    // Worked out on each start, so a reused action travels from wherever the target is then.
    m_Delta = m_Goal - target->getPosition();
    MoveBy::startWithTarget(target);
}

} // namespace engine
