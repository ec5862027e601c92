/*
 * Restarts one inner action over and over, either a set number of times or without end. Each step
 * feeds the inner action, and when a run ends, stops it, starts it again and passes on the time
 * left over. Starts and stops change a run counter, which tells a step that a callback has stopped
 * or restarted the repeat beneath it.
 */
#include "engine/actions/Repeat.h"

#include "engine/actions/ActionTiming.h"
#include "engine/base/Log.h"

namespace engine {

// --- Repeat ---

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)), m_Inner(action), m_Times(times)
{
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times)
{
    if (action == nullptr) {
        log("Repeat::create: no action");
        return nullptr;
    }
    auto* repeat = new Repeat(action, times);
    repeat->autorelease();
    return repeat;
}

Repeat* Repeat::clone() const
{
    FiniteTimeAction* copy = cloneOf(*m_Inner);
    if (copy == nullptr) {
        log("Repeat::clone: the repeated action cannot be copied, tag:%d", m_Inner->getTag());
        return nullptr;
    }
    return create(copy, m_Times);
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    ++m_Run;
    m_Count = 0;
    // With zero times the repeat is done at once and the inner action is never started.
    if (m_Times > 0) {
        m_Inner->startWithTarget(target);
    }
}

void Repeat::stop()
{
    ++m_Run;
    // After the last run, step has already stopped the inner action, so it is not stopped twice.
    if (m_Count < m_Times) {
        m_Inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::step(float dt)
{
    m_Elapsed += dt;
    const unsigned run = m_Run;
    const double each = m_Inner->getDuration();
    double slice = dt;
    // One long step can finish several runs: with runs of 0.5 and a first step of 1.2, the slices
    // are 1.2, 0.7 and 0.2.
    while (m_Count < m_Times) {
        m_Inner->step(static_cast<float>(slice));
        // The run counter is checked first, because after a restart the inner action's state
        // belongs to the new run.
        if (run != m_Run || !m_Inner->isDone()) {
            return;
        }
        m_Inner->stop();
        // Returns before the restart below, so the inner action stays stopped after its last run.
        if (++m_Count == m_Times) {
            return;
        }
        // Measured from this action's clock, so the runs never drift.
        slice = m_Elapsed - each * m_Count;
        m_Inner->startWithTarget(m_Target);
    }
}

// --- RepeatForever ---

RepeatForever::RepeatForever(FiniteTimeAction* action) : ActionInterval(action->getDuration()), m_Inner(action) {}

RepeatForever* RepeatForever::create(FiniteTimeAction* action)
{
    if (action == nullptr) {
        log("RepeatForever::create: no action");
        return nullptr;
    }
    auto* repeat = new RepeatForever(action);
    repeat->autorelease();
    return repeat;
}

RepeatForever* RepeatForever::clone() const
{
    FiniteTimeAction* copy = cloneOf(*m_Inner);
    if (copy == nullptr) {
        log("RepeatForever::clone: the repeated action cannot be copied, tag:%d", m_Inner->getTag());
        return nullptr;
    }
    return create(copy);
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    ++m_Run;
    m_RunStart = 0.0;
    m_Inner->startWithTarget(target);
}

void RepeatForever::stop()
{
    ++m_Run;
    m_Inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt)
{
    m_Elapsed += dt;
    const unsigned run = m_Run;
    const double each = m_Inner->getDuration();
    double slice = dt;
    for (;;) {
        m_Inner->step(static_cast<float>(slice));
        if (run != m_Run || !m_Inner->isDone()) {
            return;
        }
        m_Inner->stop();
        // Advances by the run's own length and not by the step's, so the overshoot goes to the
        // next run.
        m_RunStart += each;
        // Comes before the early return below, so that an action that takes no time is ready for
        // the next step.
        m_Inner->startWithTarget(m_Target);
        // Runs that take no time would otherwise loop here for ever.
        if (each <= ActionTiming::EndTolerance) {
            return;
        }
        slice = m_Elapsed - m_RunStart;
    }
}

} // namespace engine
