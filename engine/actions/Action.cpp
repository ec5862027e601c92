/*
 * Turns frame times into progress for update(): intervals send the elapsed share of their
 * duration, instant actions send 1 once per step. startWithTarget() resets that progress, so it
 * has to run before the first step and again before a reuse.
 */
#include "engine/actions/Action.h"

#include "engine/actions/ActionTiming.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target)
{
    m_OriginalTarget = target;
    m_Target = target;
}

void Action::stop()
{
    m_Target = nullptr;
}

void ActionInterval::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_Elapsed = 0.0;
}

void ActionInterval::step(float dt)
{
    m_Elapsed += dt;
    // Testing the duration first keeps zero out of the division below, and the end is sent as
    // exactly 1.
    if (m_Duration <= 0.0f || m_Elapsed + ActionTiming::EndTolerance >= m_Duration) {
        update(1.0f);
        return;
    }
    update(static_cast<float>(std::max(0.0, m_Elapsed / m_Duration)));
}

bool ActionInterval::isDone() const
{
    return m_Elapsed + ActionTiming::EndTolerance >= m_Duration;
}

double ActionInterval::getOvershoot() const
{
    // The qualified call skips overrides, so the answer rests on this clock alone.
    if (!ActionInterval::isDone()) {
        return 0.0;
    }
    return std::max(0.0, m_Elapsed - m_Duration);
}

void ActionInstant::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_Done = false;
}

void ActionInstant::step(float dt)
{
    // Done before acting, so a callback that restarts this very action is not
    // marked done behind its back.
    m_Done = true;
    update(1.0f);
}

} // namespace engine
