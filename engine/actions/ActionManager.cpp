/*
 * Keeps the running actions in one ordered list and steps them by index, while letting any
 * callback add, stop or remove actions. Removal has two stages: an entry is first marked retired
 * and its action stopped, then a purge takes it out of the list, drops its references and puts it
 * with the spares for the next action added. The purge waits while an update or another purge is
 * on the stack, so the list keeps its positions during stepping. Paused targets are kept in a
 * separate list, and each entry copies that state.
 */
#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

struct ActionManager::Entry {
    RefPtr<Action> action;
    RefPtr<Node> target;
    bool paused = false;
    bool retired = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    // Its purge moves the entries to m_Free, so deleting that list afterwards covers them too.
    removeAllActions();
    for (Entry* entry : m_Free) {
        delete entry;
    }
}

void ActionManager::reserve(size_t count)
{
    m_Entries.reserve(count);
    m_Releasing.reserve(count);
    m_Free.reserve(count);
    // Entries in use count as well: with 3 running and 2 spare, a count of 8 makes 3 more.
    while (m_Entries.size() + m_Free.size() < count) {
        m_Free.push_back(new Entry);
    }
}

ActionManager::Entry* ActionManager::acquireEntry()
{
    if (m_Free.empty()) {
        return new Entry;
    }
    Entry* entry = m_Free.back();
    m_Free.pop_back();
    return entry;
}

ActionManager::Entry* ActionManager::findEntry(const Action* action) const
{
    for (Entry* entry : m_Entries) {
        if (!entry->retired && entry->action.get() == action) {
            return entry;
        }
    }
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    ENGINE_ASSERT(action != nullptr && target != nullptr);
    if (action == nullptr || target == nullptr) {
        return;
    }
    // One action object cannot keep two sets of progress.
    ENGINE_ASSERT(findEntry(action) == nullptr);
    if (findEntry(action) != nullptr) {
        return;
    }
    if (paused) {
        pauseTarget(target);
    }
    Entry* entry = acquireEntry();
    entry->action = action;
    entry->target = target;
    // Read from the list, not the argument, so an action added with false to a paused target
    // starts paused.
    entry->paused = isTargetPaused(target);
    entry->retired = false;
    // Listed before it starts, so code run by startWithTarget() can already find or remove it.
    m_Entries.push_back(entry);
    action->startWithTarget(target);
}

void ActionManager::retireEntry(Entry* entry)
{
    if (entry->retired) {
        return;
    }
    // Marked before stop() runs, so a stop() that removes its own action again returns at the
    // check above.
    entry->retired = true;
    m_HasRetired = true;
    entry->action->stop();
}

void ActionManager::purge()
{
    // A purge or update further up the stack will pick the retired entries up.
    if (m_Updating || m_Purging) {
        return;
    }
    m_Purging = true;
    while (m_HasRetired) {
        // Cleared before the scan: a destructor below that retires another entry sets it again,
        // its nested purge returns at once, and this loop makes another pass.
        m_HasRetired = false;
        size_t kept = 0;
        for (Entry* entry : m_Entries) {
            if (entry->retired) {
                m_Releasing.push_back(entry);
            } else {
                // Closes the gaps in order: with the middle of three entries retired, the third
                // moves to index 1 and the size becomes 2.
                m_Entries[kept++] = entry;
            }
        }
        m_Entries.resize(kept);
        // Dropping the last reference runs destructors, which may call back
        // into this manager; the list is consistent by now.
        for (size_t i = 0; i < m_Releasing.size(); ++i) {
            m_Releasing[i]->action.reset();
            m_Releasing[i]->target.reset();
        }
        // Spare only once every reference is dropped; otherwise an action added by a destructor
        // could be given an entry still being cleared.
        m_Free.insert(m_Free.end(), m_Releasing.begin(), m_Releasing.end());
        m_Releasing.clear();
    }
    m_Purging = false;
}

void ActionManager::removeAction(Action* action)
{
    if (Entry* entry = findEntry(action)) {
        retireEntry(entry);
        purge();
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    // By index: a stop() may start other actions.
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i]->target.get() == target) {
            retireEntry(m_Entries[i]);
        }
    }
    std::erase(m_PausedTargets, target);
    purge();
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        Entry* entry = m_Entries[i];
        if (!entry->retired && entry->target.get() == target && entry->action->getTag() == tag) {
            // Only the earliest added match is retired; others with the same tag keep running.
            retireEntry(entry);
            break;
        }
    }
    purge();
}

void ActionManager::removeAllActions()
{
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        retireEntry(m_Entries[i]);
    }
    m_PausedTargets.clear();
    purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    for (Entry* entry : m_Entries) {
        if (!entry->retired && entry->target.get() == target && entry->action->getTag() == tag) {
            return entry->action.get();
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    return static_cast<size_t>(std::count_if(m_Entries.begin(), m_Entries.end(), [target](const Entry* entry) {
        return !entry->retired && entry->target.get() == target;
    }));
}

void ActionManager::pauseTarget(Node* target)
{
    if (!isTargetPaused(target)) {
        m_PausedTargets.push_back(target);
    }
    for (Entry* entry : m_Entries) {
        if (entry->target.get() == target) {
            entry->paused = true;
        }
    }
}

void ActionManager::resumeTarget(Node* target)
{
    std::erase(m_PausedTargets, target);
    for (Entry* entry : m_Entries) {
        if (entry->target.get() == target) {
            entry->paused = false;
        }
    }
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    return std::find(m_PausedTargets.begin(), m_PausedTargets.end(), target) != m_PausedTargets.end();
}

void ActionManager::update(float dt)
{
    ENGINE_ASSERT(!m_Updating);
    if (m_Updating) {
        return;
    }
    m_Updating = true;
    // Entries added by the actions stepped below wait for the next frame.
    const size_t count = m_Entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* entry = m_Entries[i];
        // Checked as each entry is reached, so a pause or removal by an earlier action takes
        // effect in this same update.
        if (entry->retired || entry->paused) {
            continue;
        }
        Action* action = entry->action.get();
        action->step(dt);
        ++m_StepCount;
        // A step may have removed its own action, which is then already stopped; the entry still
        // holds it until the purge.
        if (!entry->retired && action->isDone()) {
            retireEntry(entry);
        }
    }
    // Must be cleared first, or purge() would return without dropping anything.
    m_Updating = false;
    purge();
}

} // namespace engine
