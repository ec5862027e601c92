#pragma once

#include "ReplayVerifier.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace server {

// The game's own replay verifier behind the seam. A verification takes over
// the process's director, store and random source, so they run one at a time
// on a thread of their own; a request waits only for its own turn, and a full
// queue answers VerifierBusy at once.
class GameVerifier {
public:
    // `resRoot` holds the game's res/ folder.
    GameVerifier(std::string resRoot, std::size_t queueLimit);
    ~GameVerifier();
    GameVerifier(const GameVerifier&) = delete;
    GameVerifier& operator=(const GameVerifier&) = delete;

    std::optional<VerifiedRun> verify(std::span<const uint8_t> replay);

private:
    struct Job {
        std::string bytes;
        std::promise<std::optional<VerifiedRun>> done;
    };
    void run();

    std::string m_ResRoot;
    std::size_t m_QueueLimit;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Job> m_Jobs;
    bool m_Stopping = false;
    std::thread m_Thread;
};

} // namespace server
