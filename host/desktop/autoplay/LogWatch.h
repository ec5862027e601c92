#pragma once

#include "engine/base/Log.h"

#include <cstddef>
#include <mutex>
#include <string>

namespace autoplay {

// Reads every log line while it lives and keeps the first one that says the
// game went wrong: an error (assertion lines are errors) or an asset that
// did not load. Lines may come from any thread.
class LogWatch {
public:
    LogWatch();
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    bool hasFault() const;
    // The first faulty line, empty when there was none.
    std::string firstFault() const;
    size_t getFaultCount() const;
    // Forgets what was seen.
    void clear();

    static bool isFault(engine::LogLevel level, const std::string& line);

private:
    void take(engine::LogLevel level, const std::string& line);

    int m_Sink = 0;
    mutable std::mutex m_Mutex;
    std::string m_First;
    size_t m_Count = 0;
};

} // namespace autoplay
