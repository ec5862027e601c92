/*
 * Creates autoreleased delays with a clamped duration; copies go through the same factory and
 * start with no progress.
 */
#include "engine/actions/Delay.h"

#include "engine/actions/ActionTiming.h"

namespace engine {

DelayTime* DelayTime::create(float duration)
{
    auto* action = new DelayTime(ActionTiming::clampDuration(duration));
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const
{
    return create(m_Duration);
}

} // namespace engine
