/*
 * Adds parabolic hops to straight travel by supplying the offset that the base path asks for
 * before its end. The variant with a fixed goal works out its delta at the start and then shares
 * the same curve.
 */
#include "engine/actions/Jump.h"

#include "engine/actions/ActionTiming.h"
#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps)
{
    auto* action = new JumpBy(ActionTiming::clampDuration(duration), delta, height, jumps);
    action->autorelease();
    return action;
}

JumpBy* JumpBy::clone() const
{
    return create(m_Duration, m_Delta, m_Height, m_Jumps);
}

Vec2 JumpBy::offsetAt(float t) const
{
    // Each hop is a parabola over its share of the time: 0 at both ends,
    // `height` in the middle.
    const float hop = std::fmod(t * static_cast<float>(m_Jumps), 1.0f);
    // hop * (1 - hop) peaks at 0.25, hence the 4: with height 80 and 2 jumps, t = 0.25 gives hop
    // 0.5 and rise 80.
    const float rise = m_Height * 4.0f * hop * (1.0f - hop);
    return {m_Delta.x * t, m_Delta.y * t + rise};
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    auto* action = new JumpTo(ActionTiming::clampDuration(duration), position, height, jumps);
    action->autorelease();
    return action;
}

JumpTo* JumpTo::clone() const
{
    return create(m_Duration, m_Goal, m_Height, m_Jumps);
}

void JumpTo::startWithTarget(Node* target)
{
    m_Delta = m_Goal - target->getPosition();
    JumpBy::startWithTarget(target);
}

} // namespace engine
