#pragma once

#include "engine/base/RefPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Action;
class Node;

// Runs the actions of every node, once per frame, in the order they were
// added. Actions may be added or stopped from inside another action's step
// (a callback), and nodes may be destroyed meanwhile: each entry holds a
// reference to its action and to its target while it runs.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target now; it is first stepped by the next
    // update() (one in progress leaves it for the following frame). `paused`
    // pauses the target; false leaves an already paused target paused.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // Room for `count` running actions made ahead, so that starting that many
    // takes nothing from the heap.
    void reserve(size_t count);

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Steps every action of the unpaused targets by dt seconds; finished
    // actions are stopped and dropped.
    void update(float dt);
    // Steps taken by update() so far: unchanged over a frame, no action moved anything.
    uint64_t getStepCount() const { return m_StepCount; }

private:
    struct Entry;
    Entry* acquireEntry();
    Entry* findEntry(const Action* action) const;
    // Stops the action at once but keeps the entry, and with it the
    // references, until purge(): the action may be the one being stepped.
    void retireEntry(Entry* entry);
    void purge();

    // In the order added. Entries are never moved while update() walks them;
    // retired ones are dropped by purge() once nothing walks the list.
    std::vector<Entry*> m_Entries;
    // Retired entries whose references are being dropped, then spare ones for
    // reuse, so a steady frame allocates nothing.
    std::vector<Entry*> m_Releasing;
    std::vector<Entry*> m_Free;
    bool m_Updating = false;
    bool m_Purging = false;
    bool m_HasRetired = false;
    uint64_t m_StepCount = 0;
    // NOTE: a target stays paused with no actions too, until resumeTarget() or
    // removeAllActionsFromTarget(), which nodes call when they are cleaned up.
    std::vector<const Node*> m_PausedTargets;
};

} // namespace engine
