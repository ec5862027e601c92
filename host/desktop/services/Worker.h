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
class Worker {
public:
    explicit Worker(std::string name);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // What the destructor does; later posts are ignored. Never from a task of its own.
    void stop();
    void post(std::function<void()> task, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    bool isWorkerThread() const { return std::this_thread::get_id() == m_Thread.get_id(); }
    const std::string& getName() const { return m_Name; }

private:
    using Clock = std::chrono::steady_clock;

    void run();

    std::string m_Name;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::multimap<std::pair<Clock::time_point, uint64_t>, std::function<void()>> m_Tasks;
    uint64_t m_NextOrder = 0;
    bool m_Stopping = false;
    std::thread m_Thread; // last: starts once everything above exists
};

} // namespace host
