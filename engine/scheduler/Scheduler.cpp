/*
 * Keeps per-target update callbacks and keyed timers, and drives both from update(). Removal only
 * sets a flag on the entry. While callbacks run, new entries collect in pending lists, so the
 * vectors being walked keep their layout and a running callback is not destroyed under itself.
 * purgeRemoved() then drops the flagged entries and merges the pending ones, at the end of
 * update() or at once when a change comes outside it. The mutex guards only the function queue;
 * the entry lists have no lock and belong to the main thread.
 */
#include "engine/scheduler/Scheduler.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace engine {

namespace {
// Tolerates float frame times that add up to an interval a hair short of it.
constexpr double TimeEpsilon = 1e-6;
} // namespace

Scheduler::Scheduler()
{
    // Starting capacity, not a limit: both vectors can grow beyond it.
    m_Updates.reserve(256);
    m_Timers.reserve(64);
}

Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(void* target, int priority, Callback callback, bool paused)
{
    // While updating, a running callback may be the one replaced: retire the
    // old entry instead of overwriting it in place.
    for (UpdateEntry& e : m_PendingUpdates) {
        if (e.target == target && !e.removed) {
            e.removed = true;
        }
    }
    for (UpdateEntry& e : m_Updates) {
        if (e.target == target && !e.removed) {
            e.removed = true;
            m_NeedsPurge = true;
        }
    }
    // A replacement takes a new order number, so even at an unchanged priority it moves behind the
    // target's equals.
    m_PendingUpdates.push_back({target, priority, m_NextOrder++, std::move(callback), paused, false});
    // Outside the update loops the entry is merged immediately, so one scheduled by a queued
    // function already runs in the same frame.
    if (!m_Updating) {
        purgeRemoved();
    }
}

void Scheduler::unscheduleUpdate(void* target)
{
    for (auto* list : {&m_Updates, &m_PendingUpdates}) {
        for (UpdateEntry& e : *list) {
            if (e.target == target && !e.removed) {
                e.removed = true;
                m_NeedsPurge = true;
            }
        }
    }
    if (!m_Updating) {
        purgeRemoved();
    }
}

bool Scheduler::isUpdateScheduled(const void* target) const
{
    for (const auto* list : {&m_Updates, &m_PendingUpdates}) {
        for (const UpdateEntry& e : *list) {
            if (e.target == target && !e.removed) {
                return true;
            }
        }
    }
    return false;
}

void Scheduler::schedule(void* target, const std::string& key, Callback callback, float interval, uint32_t repeat,
                         float delay, bool paused)
{
    unschedule(target, key);
    // The paused state comes from the caller alone; m_PausedTargets is not consulted here.
    TimerEntry entry{target, key,  std::move(callback), std::max(interval, 0.0f), repeat, std::max(delay, 0.0f), 0.0, 0,
                     paused, false};
    if (m_Updating) {
        m_PendingTimers.push_back(std::move(entry));
    } else {
        m_Timers.push_back(std::move(entry));
    }
}

void Scheduler::scheduleOnce(void* target, const std::string& key, Callback callback, float delay, bool paused)
{
    // Interval 0 with repeat 0 makes the first call the last. With a delay of 0 it fires in the
    // first timer pass that reaches it.
    schedule(target, key, std::move(callback), 0.0f, 0, delay, paused);
}

void Scheduler::unschedule(void* target, const std::string& key)
{
    for (auto* list : {&m_Timers, &m_PendingTimers}) {
        for (TimerEntry& e : *list) {
            if (e.target == target && !e.removed && e.key == key) {
                e.removed = true;
                m_NeedsPurge = true;
            }
        }
    }
    if (!m_Updating) {
        purgeRemoved();
    }
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const
{
    for (const auto* list : {&m_Timers, &m_PendingTimers}) {
        for (const TimerEntry& e : *list) {
            if (e.target == target && !e.removed && e.key == key) {
                return true;
            }
        }
    }
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    unscheduleUpdate(target);
    for (auto* list : {&m_Timers, &m_PendingTimers}) {
        for (TimerEntry& e : *list) {
            if (e.target == target && !e.removed) {
                e.removed = true;
                m_NeedsPurge = true;
            }
        }
    }
    // Forgets the pause as well, so a later object at the same address is not reported as paused.
    std::erase(m_PausedTargets, target);
    if (!m_Updating) {
        purgeRemoved();
    }
}

void Scheduler::unscheduleAll()
{
    // Running lists are only flagged because one of their callbacks may be the caller; pending
    // entries have not started and can be destroyed right away.
    for (auto& e : m_Updates) {
        e.removed = true;
    }
    for (auto& e : m_Timers) {
        e.removed = true;
    }
    m_PendingUpdates.clear();
    m_PendingTimers.clear();
    m_PausedTargets.clear();
    m_NeedsPurge = true;
    if (!m_Updating) {
        purgeRemoved();
    }
}

void Scheduler::pauseTarget(void* target)
{
    // Pausing twice keeps a single record, and one resume undoes it.
    if (findPaused(target) == m_PausedTargets.end()) {
        m_PausedTargets.push_back(target);
    }
    markPaused(target, true);
}

void Scheduler::resumeTarget(void* target)
{
    std::erase(m_PausedTargets, target);
    markPaused(target, false);
}

void Scheduler::markPaused(const void* target, bool paused)
{
    const auto mark = [target, paused](auto& list) {
        for (auto& e : list) {
            if (e.target == target) {
                e.paused = paused;
            }
        }
    };
    mark(m_Updates);
    mark(m_PendingUpdates);
    mark(m_Timers);
    mark(m_PendingTimers);
}

bool Scheduler::isTargetPaused(const void* target) const
{
    return findPaused(target) != m_PausedTargets.end();
}

std::vector<void*>::const_iterator Scheduler::findPaused(const void* target) const
{
    return std::find(m_PausedTargets.begin(), m_PausedTargets.end(), target);
}

void Scheduler::performFunctionInMainThread(std::function<void()> function)
{
    std::lock_guard lock(m_QueueMutex);
    m_Queue.push_back(std::move(function));
}

void Scheduler::runQueuedFunctions()
{
    {
        // The lock covers only the swap. Holding it during the calls would deadlock a function
        // that queues another one, as std::mutex is not recursive.
        std::lock_guard lock(m_QueueMutex);
        if (m_Queue.empty()) {
            return;
        }
        m_RunningQueue.swap(m_Queue);
    }
    // Functions queued while these run wait for the next frame.
    for (auto& function : m_RunningQueue) {
        function();
    }
    m_RunningQueue.clear();
}

void Scheduler::update(float dt)
{
    runQueuedFunctions();
    const float scaled = dt * m_TimeScale;
    // Not re-entrant: a nested update() would clear this flag and purge the lists while the outer
    // loops still walk them.
    m_Updating = true;

    // Index loops: callbacks may append to the pending lists, never to these.
    for (size_t i = 0; i < m_Updates.size(); ++i) {
        UpdateEntry& e = m_Updates[i];
        if (!e.removed && !e.paused) {
            // Entries are never moved or overwritten while updating.
            e.callback(scaled);
        }
    }

    for (size_t i = 0; i < m_Timers.size(); ++i) {
        TimerEntry* e = &m_Timers[i];
        if (e->removed || e->paused) {
            continue;
        }
        // Paused timers skip this line, so they resume with the time they had gathered.
        e->elapsed += scaled;
        // Fires once per interval crossed; a zero interval fires every frame.
        // The first call comes after the delay, or after one interval.
        while (!e->removed) {
            const double due = e->timesFired == 0 && e->delay > 0.0f ? e->delay : e->interval;
            if (e->elapsed + TimeEpsilon < due) {
                break;
            }
            // Keeps the remainder: with interval 0.5 and a step of 1.2 the timer fires twice and
            // carries about 0.2 over. The clamp absorbs a slightly negative result let through by
            // TimeEpsilon.
            e->elapsed = due > 0.0 ? std::max(e->elapsed - due, 0.0) : 0.0;
            // Tested before the count goes up: repeat 2 gives calls at counts 0, 1 and 2, three in
            // all.
            const bool last = e->repeat != UINT32_MAX && e->timesFired >= e->repeat;
            ++e->timesFired;
            if (last) {
                // Retired before its final call, so inside that callback isScheduled() no longer
                // finds this entry and the same key can be scheduled anew.
                e->removed = true;
                m_NeedsPurge = true;
            }
            // Passes the period that elapsed, not the frame time, except for zero-interval timers,
            // which get the scaled step.
            e->callback(due > 0.0 ? static_cast<float>(due) : scaled);
            // Without this break a zero interval would be due again at once and an endless timer
            // would never leave the loop.
            if (due <= 0.0) {
                break;
            }
        }
    }

    m_Updating = false;
    purgeRemoved();
}

void Scheduler::purgeRemoved()
{
    if (m_NeedsPurge) {
        std::erase_if(m_Updates, [](const UpdateEntry& e) { return e.removed; });
        std::erase_if(m_Timers, [](const TimerEntry& e) { return e.removed; });
        m_NeedsPurge = false;
    }
    if (!m_PendingUpdates.empty()) {
        for (UpdateEntry& e : m_PendingUpdates) {
            if (e.removed) {
                continue;
            }
            // Inserting at the upper bound keeps the list sorted without a full sort: among
            // priorities 0, 0, 5 a new 0 lands before the 5.
            auto pos = std::upper_bound(m_Updates.begin(), m_Updates.end(), e, [](const auto& a, const auto& b) {
                return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
            });
            m_Updates.insert(pos, std::move(e));
        }
        m_PendingUpdates.clear();
    }
    if (!m_PendingTimers.empty()) {
        for (TimerEntry& e : m_PendingTimers) {
            if (!e.removed) {
                m_Timers.push_back(std::move(e));
            }
        }
        m_PendingTimers.clear();
    }
}

} // namespace engine
