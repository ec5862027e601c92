#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace server {

// The one line per request, gathered and written a few times a second
// instead of one write per request; whatever is gathered is written at the
// latest after `FlushEvery`, and when the log is destroyed.
class RequestLog {
public:
    explicit RequestLog(std::FILE* out);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void write(const char* line, std::size_t length);
    void flush();

private:
    void drain(std::unique_lock<std::mutex>& lock);

    std::FILE* m_Out;
    std::mutex m_Mutex;
    std::mutex m_WriteMutex; // keeps the order of drained batches
    std::condition_variable m_Wake;
    std::string m_Pending;
    bool m_Stopping = false;
    std::thread m_Writer;
};

} // namespace server
