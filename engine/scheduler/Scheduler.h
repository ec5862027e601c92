#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Calls per-frame updates and timers on the main thread.
//
// Updates run in order of priority (lower first), ties in the order they were
// scheduled; timers fire once per interval crossed, in scheduling order.
// Anything may be scheduled or unscheduled from inside a callback: removals
// take effect at once, additions from the next frame. Targets are opaque
// pointers; the scheduler never dereferences or owns them.
class Scheduler {
public:
    using Callback = std::function<void(float)>;
    // The priority the action manager's update runs at, before any node's.
    static constexpr int SystemPriority = INT32_MIN;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // One update per target; scheduling again changes the priority.
    void scheduleUpdate(void* target, int priority, Callback callback, bool paused);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    // A timer that calls back every `interval` seconds (0: every frame),
    // `repeat` more times after the first (UINT32_MAX: forever), first after
    // `delay`. Scheduling the same key on the same target replaces the timer.
    void schedule(void* target, const std::string& key, Callback callback, float interval, uint32_t repeat, float delay,
                  bool paused);
    void scheduleOnce(void* target, const std::string& key, Callback callback, float delay, bool paused);
    void unschedule(void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;
    // Removes the target's update and timers.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Runs `function` on the main thread at the start of the next update().
    // Safe to call from any thread.
    void performFunctionInMainThread(std::function<void()> function);

    // Scales the dt handed to callbacks (1 by default).
    void setTimeScale(float scale) { m_TimeScale = scale; }
    float getTimeScale() const { return m_TimeScale; }

    // Advances by dt: queued functions, then updates by priority, then timers.
    void update(float dt);
    // Runs the functions queued so far (also done by update()).
    void runQueuedFunctions();

private:
    struct UpdateEntry {
        void* target;
        int priority;
        uint64_t order;
        Callback callback;
        bool paused;
        bool removed;
    };
    struct TimerEntry {
        void* target;
        std::string key;
        Callback callback;
        float interval;
        uint32_t repeat;
        float delay;
        double elapsed;
        uint32_t timesFired;
        bool paused;
        bool removed;
    };

    void purgeRemoved();
    std::vector<void*>::const_iterator findPaused(const void* target) const;
    // Every entry of the target, running or pending, paused or not.
    void markPaused(const void* target, bool paused);

    std::vector<UpdateEntry> m_Updates;
    std::vector<UpdateEntry> m_PendingUpdates;
    std::vector<TimerEntry> m_Timers;
    std::vector<TimerEntry> m_PendingTimers;
    std::vector<void*> m_PausedTargets;
    uint64_t m_NextOrder = 0;
    bool m_Updating = false;
    bool m_NeedsPurge = false;
    float m_TimeScale = 1.0f;

    std::mutex m_QueueMutex;
    std::vector<std::function<void()>> m_Queue;
    std::vector<std::function<void()>> m_RunningQueue;
};

} // namespace engine
