#include "Worker.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace host {

namespace {

std::atomic<bool> s_Stepped{false};
std::atomic<bool> s_Threads{true};
std::atomic<int64_t> s_SteppedNow{0}; // nanoseconds

// The live workers in the order they were made: the order of settling.
std::mutex s_RegistryMutex;
std::vector<Worker*> s_Registry;

} // namespace

Worker::Worker(std::string name) : m_Name(std::move(name))
{
    if (s_Threads.load()) {
        m_Thread = std::thread([this] { run(); });
    }
    std::lock_guard lock(s_RegistryMutex);
    s_Registry.push_back(this);
}

Worker::~Worker()
{
    stop();
}

void Worker::useSteppedClock(bool stepped)
{
    s_Stepped.store(stepped);
    s_SteppedNow.store(0);
}

bool Worker::usesSteppedClock()
{
    return s_Stepped.load();
}

void Worker::useThreads(bool threads)
{
    s_Threads.store(threads);
    if (!threads) {
        useSteppedClock(true);
    }
}

bool Worker::usesThreads()
{
    return s_Threads.load();
}

bool Worker::isWorkerThread() const
{
    if (!m_Thread.joinable()) {
        return m_RunningInline;
    }
    return std::this_thread::get_id() == m_Thread.get_id();
}

Worker::Due Worker::clockNow()
{
    if (s_Stepped.load()) {
        return Due(s_SteppedNow.load());
    }
    return std::chrono::duration_cast<Due>(Clock::now().time_since_epoch());
}

void Worker::stop()
{
    {
        std::lock_guard lock(s_RegistryMutex);
        s_Registry.erase(std::remove(s_Registry.begin(), s_Registry.end(), this), s_Registry.end());
    }
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
        // What is due by now on the stepped clock still runs.
        m_Released = std::max(m_Released, clockNow());
    }
    m_Wake.notify_all();
    if (m_Thread.joinable() && !isWorkerThread()) {
        m_Thread.join();
    } else if (!m_Thread.joinable() && !m_RunningInline) {
        runDueInline(m_Released);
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
        m_Tasks.emplace(std::make_pair(clockNow() + delay, m_NextOrder++), std::move(task));
    }
    m_Wake.notify_all();
}

bool Worker::hasRunnableLocked() const
{
    if (m_Tasks.empty()) {
        return false;
    }
    const Due due = m_Tasks.begin()->first.first;
    return s_Stepped.load() ? due <= m_Released : due <= clockNow();
}

void Worker::run()
{
    std::unique_lock lock(m_Mutex);
    for (;;) {
        // Stopping finishes what is due (a score already submitted is not
        // lost) and drops what waits for later.
        if (!hasRunnableLocked()) {
            m_Idle.notify_all();
            if (m_Stopping) {
                return;
            }
            if (m_Tasks.empty() || s_Stepped.load()) {
                m_Wake.wait(lock);
            } else {
                const Due due = m_Tasks.begin()->first.first;
                m_Wake.wait_until(lock, Clock::time_point(std::chrono::duration_cast<Clock::duration>(due)));
            }
            continue;
        }
        auto first = m_Tasks.begin();
        std::function<void()> task = std::move(first->second);
        m_Tasks.erase(first);
        m_Running = true;
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        m_Running = false;
        ++m_Ran;
    }
}

bool Worker::runDueInline(Due now)
{
    bool ran = false;
    std::unique_lock lock(m_Mutex);
    while (!m_Tasks.empty() && m_Tasks.begin()->first.first <= now) {
        auto first = m_Tasks.begin();
        std::function<void()> task = std::move(first->second);
        m_Tasks.erase(first);
        m_RunningInline = true;
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        m_RunningInline = false;
        ++m_Ran;
        ran = true;
    }
    return ran;
}

bool Worker::settle(Due now)
{
    if (!m_Thread.joinable()) {
        return runDueInline(now);
    }
    std::unique_lock lock(m_Mutex);
    const uint64_t before = m_Ran;
    m_Released = now;
    m_Wake.notify_all();
    m_Idle.wait(lock, [this] { return !m_Running && (!hasRunnableLocked() || m_Stopping); });
    // Shut until its next turn: what other workers post to it meanwhile waits for that.
    m_Released = Due::min();
    return m_Ran != before;
}

void Worker::stepAll(std::chrono::nanoseconds elapsed)
{
    const Due at(s_SteppedNow.load() + std::chrono::duration_cast<Due>(elapsed).count());
    s_SteppedNow.store(at.count());
    // A task may post to a worker already settled in this pass: pass again
    // until a whole pass runs nothing.
    for (bool ran = true; ran;) {
        ran = false;
        // Kept between frames: stepping allocates nothing once it has its size.
        static std::vector<Worker*> workers;
        {
            std::lock_guard lock(s_RegistryMutex);
            workers = s_Registry;
        }
        for (Worker* worker : workers) {
            ran = worker->settle(at) || ran;
        }
    }
}

} // namespace host
