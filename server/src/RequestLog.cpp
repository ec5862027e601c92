#include "RequestLog.h"

#include <chrono>

namespace server {

namespace {
constexpr auto FlushEvery = std::chrono::milliseconds(100);
constexpr std::size_t FlushAt = 64 * 1024;
} // namespace

RequestLog::RequestLog(std::FILE* out) : m_Out(out)
{
    m_Writer = std::thread([this] {
        std::unique_lock lock(m_Mutex);
        while (!m_Stopping) {
            m_Wake.wait_for(lock, FlushEvery);
            drain(lock);
        }
    });
}

RequestLog::~RequestLog()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_one();
    m_Writer.join();
    flush();
}

void RequestLog::write(const char* line, std::size_t length)
{
    std::unique_lock lock(m_Mutex);
    m_Pending.append(line, length);
    if (m_Pending.size() >= FlushAt) {
        drain(lock);
    }
}

void RequestLog::flush()
{
    std::unique_lock lock(m_Mutex);
    drain(lock);
}

void RequestLog::drain(std::unique_lock<std::mutex>& lock)
{
    if (m_Pending.empty()) {
        return;
    }
    std::string batch;
    batch.reserve(FlushAt + 256);
    batch.swap(m_Pending);
    // Written outside the gathering lock, so requests never wait on the disk;
    // the write lock is taken before that one is let go, so batches keep their order.
    {
        std::unique_lock write(m_WriteMutex);
        lock.unlock();
        std::fwrite(batch.data(), 1, batch.size(), m_Out);
        std::fflush(m_Out);
    }
    lock.lock();
}

} // namespace server
