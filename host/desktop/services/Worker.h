#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace host {

// One thread of a stand-in service, as the real services have: it runs
// posted tasks one at a time, each once its delay has passed, in order of
// due time and then of posting. The destructor runs what is already due,
// drops what is not, and joins the thread.
//
// On the stepped clock (the built-in player, the monkey) delays count in the
// tools' frame time and a task runs only when the main thread settles the
// workers between two frames, one worker after another: with a seed, a run
// is then the same every time, however the threads are scheduled.
//
// Without threads (a host that has none, such as a web page) a worker runs
// its tasks on the main thread as it settles, in the same order as above.
class Worker {
public:
    explicit Worker(std::string name);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // What the destructor does; later posts are ignored. Never from a task of its own.
    void stop();
    void post(std::function<void()> task, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    bool isWorkerThread() const;
    const std::string& getName() const { return m_Name; }

    // Main thread, before any worker exists: true steps the clock by hand.
    static void useSteppedClock(bool stepped);
    static bool usesSteppedClock();
    // Main thread, before any worker exists: false makes workers that own no
    // thread; it needs the stepped clock, which it turns on.
    static void useThreads(bool threads);
    static bool usesThreads();
    // Main thread, between frames: moves the stepped clock on by `elapsed`
    // and runs every task due by then, worker by worker in the order they
    // were made, until none is left. Tasks may post to any worker, never wait
    // for the main thread.
    static void stepAll(std::chrono::nanoseconds elapsed);

private:
    using Clock = std::chrono::steady_clock;
    using Due = std::chrono::nanoseconds; // since the clock's epoch

    static Due clockNow();
    void run();
    bool hasRunnableLocked() const;
    // Runs what is due on the stepped clock; true when it ran anything.
    bool settle(Due now);
    // Without a thread: runs, on the caller's thread, what is due by `now`.
    bool runDueInline(Due now);

    std::string m_Name;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::multimap<std::pair<Due, uint64_t>, std::function<void()>> m_Tasks;
    uint64_t m_NextOrder = 0;
    // Stepped clock: tasks due by this may run (only while it is this
    // worker's turn to settle); what has run so far.
    Due m_Released{Due::min()};
    uint64_t m_Ran = 0;
    bool m_Running = false;
    bool m_Stopping = false;
    bool m_RunningInline = false;
    std::thread m_Thread; // last: starts once everything above exists
};

} // namespace host
