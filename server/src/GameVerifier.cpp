/*
 * Puts replay checks asked for by many threads into a single line. verify copies the bytes into a
 * job, queues it under the mutex, wakes the worker and blocks on the job's future until run has
 * set the answer. The queue and the stopping flag are shared by both sides and touched only under
 * that mutex, while the check itself runs outside it.
 */
#include "GameVerifier.h"

#include "Replay/Verifier.h"
#include "engine/base/Log.h"

#include <cstdio>

namespace server {

GameVerifier::GameVerifier(std::string resRoot, std::size_t queueLimit)
    : m_ResRoot(std::move(resRoot)), m_QueueLimit(queueLimit)
{
    // The server's log is one line per request: the game's own lines below errors stay out of it.
    engine::setLogToStderr(false);
    m_Thread = std::thread([this] { run(); });
}

GameVerifier::~GameVerifier()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
}

std::optional<VerifiedRun> GameVerifier::verify(std::span<const uint8_t> replay)
{
    std::future<std::optional<VerifiedRun>> answer;
    {
        std::lock_guard lock(m_Mutex);
        // The limit counts waiting jobs only, as the running one has left the queue: with a limit
        // of 2, one running and two waiting, the next caller gets VerifierBusy.
        if (m_Stopping || m_Jobs.size() >= m_QueueLimit) {
            throw VerifierBusy();
        }
        m_Jobs.push_back(Job{std::string(replay.begin(), replay.end()), {}});
        answer = m_Jobs.back().done.get_future();
    }
    m_Wake.notify_one();
    return answer.get();
}

void GameVerifier::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_Stopping || !m_Jobs.empty(); });
            // Tests the queue, not m_Stopping, so jobs queued before shutdown are still answered
            // and no caller is left blocked.
            if (m_Jobs.empty()) {
                return;
            }
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
        }
        std::optional<VerifiedRun> proved;
        try {
            const Replay::Verification check = Replay::verifyReplay(job.bytes, m_ResRoot);
            if (check.status == Replay::Verification::Status::Match) {
                const Replay::Result& result = check.replayed;
                proved = VerifiedRun{check.file.stage, check.file.speed, result.outcome == Replay::Outcome::Won,
                                     result.stars,     result.timeMs,    result.score,
                                     result.coins};
            } else {
                std::fprintf(stderr, "replay refused: %s\n", check.message.c_str());
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "replay refused: %s\n", error.what());
        }
        job.done.set_value(proved);
    }
}

} // namespace server
