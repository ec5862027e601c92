#include "Worker.h"

namespace host {

Worker::Worker(std::string name) : m_Name(std::move(name)), m_Thread([this] { run(); }) {}

Worker::~Worker()
{
    stop();
}

void Worker::stop()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable() && !isWorkerThread()) {
        m_Thread.join();
    }
    // Dropped here, unlocked: what a task holds may post as it goes.
    decltype(m_Tasks) dropped;
    {
        std::lock_guard lock(m_Mutex);
        dropped.swap(m_Tasks);
    }
}

void Worker::post(std::function<void()> task, std::chrono::milliseconds delay)
{
    {
        std::lock_guard lock(m_Mutex);
        if (m_Stopping) {
            return;
        }
        m_Tasks.emplace(std::make_pair(Clock::now() + delay, m_NextOrder++), std::move(task));
    }
    m_Wake.notify_all();
}

void Worker::run()
{
    std::unique_lock lock(m_Mutex);
    for (;;) {
        // Stopping finishes what is due (a score already submitted is not
        // lost) and drops what waits for later.
        const bool due = !m_Tasks.empty() && m_Tasks.begin()->first.first <= Clock::now();
        if (!due) {
            if (m_Stopping) {
                return;
            }
            if (m_Tasks.empty()) {
                m_Wake.wait(lock);
            } else {
                m_Wake.wait_until(lock, m_Tasks.begin()->first.first);
            }
            continue;
        }
        auto first = m_Tasks.begin();
        std::function<void()> task = std::move(first->second);
        m_Tasks.erase(first);
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
}

} // namespace host
