/*
 * Combines lists of actions into one, run either in order or side by side. A sequence steps its
 * current action and hands the time left over to the next; a spawn gives every unfinished action
 * the full step. Both stop a child as soon as it is done and stop only the unfinished ones when
 * they are stopped themselves. A run counter, changed on each start and stop, tells a step that a
 * callback has interrupted it.
 */
#include "engine/actions/Sequence.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// Fills `copies` with a copy of every action; false, with a log line, when
// one of them cannot be copied.
bool cloneAll(const ActionList& actions, std::vector<FiniteTimeAction*>& copies,
              FiniteTimeAction* (*cloneOne)(const FiniteTimeAction&))
{
    copies.reserve(actions.size());
    for (FiniteTimeAction* action : actions) {
        FiniteTimeAction* copy = cloneOne(*action);
        // Gives up on the first failure; the callers then return null and no shortened list is
        // built.
        if (copy == nullptr) {
            log("clone: an action in the list cannot be copied, tag:%d", action->getTag());
            return false;
        }
        copies.push_back(copy);
    }
    return true;
}

} // namespace

// --- Sequence ---

Sequence::Sequence(ActionList actions) : ActionInterval(0.0f), m_Actions(std::move(actions))
{
    float total = 0.0f;
    for (FiniteTimeAction* action : m_Actions) {
        total += action->getDuration();
    }
    // Set here because the sum needs the finished list, while the base is constructed before it.
    m_Duration = total;
}

template <typename Range> Sequence* Sequence::createFrom(const Range& actions)
{
    auto* sequence = new Sequence(ActionList(actions));
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return createFrom(actions);
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    return createFrom(actions);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    return create({first, second});
}

Sequence* Sequence::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    if (!cloneAll(m_Actions, copies, &FiniteTimeAction::cloneOf)) {
        return nullptr;
    }
    return create(copies);
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    ++m_Run;
    m_Index = 0;
    m_Offset = 0.0;
    if (!m_Actions.empty()) {
        m_Actions[0]->startWithTarget(target);
    }
}

void Sequence::stop()
{
    ++m_Run;
    // After the last action the index equals the size, and step has already stopped that action.
    if (m_Index < m_Actions.size()) {
        m_Actions[m_Index]->stop();
    }
    ActionInterval::stop();
}

void Sequence::step(float dt)
{
    m_Elapsed += dt;
    const unsigned run = m_Run;
    double slice = dt;
    // With durations 0.3 and 0.5 and a first step of 0.4, the first action gets 0.4 and ends, then
    // the second starts and gets 0.1.
    while (m_Index < m_Actions.size()) {
        FiniteTimeAction* current = m_Actions[m_Index];
        current->step(static_cast<float>(slice));
        // A changed counter means the index and offset now belong to another run, so this step
        // must not touch them.
        if (run != m_Run || !current->isDone()) {
            return;
        }
        current->stop();
        m_Offset += current->getDuration();
        if (++m_Index == m_Actions.size()) {
            return;
        }
        // What this step has left after the current action's end; a hair
        // below zero when it ended within the tolerance, so no time is lost
        // over many actions.
        slice = m_Elapsed - m_Offset;
        // Started only now, so that it samples the target as the previous action left it.
        m_Actions[m_Index]->startWithTarget(m_Target);
    }
}

// --- Spawn ---

Spawn::Spawn(ActionList actions) : ActionInterval(0.0f), m_Actions(std::move(actions))
{
    float longest = 0.0f;
    for (FiniteTimeAction* action : m_Actions) {
        longest = std::max(longest, action->getDuration());
    }
    m_Duration = longest;
}

template <typename Range> Spawn* Spawn::createFrom(const Range& actions)
{
    auto* spawn = new Spawn(ActionList(actions));
    spawn->autorelease();
    return spawn;
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return createFrom(actions);
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    return createFrom(actions);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    return create({first, second});
}

Spawn* Spawn::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    if (!cloneAll(m_Actions, copies, &FiniteTimeAction::cloneOf)) {
        return nullptr;
    }
    return create(copies);
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    ++m_Run;
    // Clears the marks of an earlier run; otherwise step would skip those actions and the count
    // would never reach the size.
    m_Actions.clearDone();
    m_FinishedCount = 0;
    for (FiniteTimeAction* action : m_Actions) {
        action->startWithTarget(target);
    }
}

void Spawn::stop()
{
    ++m_Run;
    for (size_t i = 0; i < m_Actions.size(); ++i) {
        if (!m_Actions.isDone(i)) {
            m_Actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::step(float dt)
{
    m_Elapsed += dt;
    const unsigned run = m_Run;
    for (size_t i = 0; i < m_Actions.size(); ++i) {
        if (m_Actions.isDone(i)) {
            continue;
        }
        FiniteTimeAction* action = m_Actions[i];
        // No leftover is worked out, since all the actions start together: with durations 1 and 3,
        // the first ends alone and the other goes on.
        action->step(dt);
        // Checked before the done mark is set, which would otherwise land on an action of the new
        // run.
        if (run != m_Run) {
            return;
        }
        if (action->isDone()) {
            action->stop();
            // The mark keeps later steps and stop away from this action, and the count grows once
            // for each.
            m_Actions.setDone(i, true);
            ++m_FinishedCount;
        }
    }
}

} // namespace engine
