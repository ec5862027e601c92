/*
 * Formats printf-style lines and hands them to stderr and the added sinks. The logging calls all
 * end in emit(), which checks under the lock whether anyone wants the line, formats it unlocked,
 * then locks again to deliver it. Settings and sinks share one state behind that mutex. Sinks run
 * while it is held, so a sink must not call back into these functions.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct SinkEntry {
    int id = 0;
    LogLevel least = LogLevel::Debug;
    LogSink sink;
};

struct LogState {
    std::mutex mutex;
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    LogLevel level = LogLevel::Debug;
    bool toStderr = true;
};

LogState& state()
{
    static LogState* s = new LogState; // never destroyed: other statics may log while exiting
    return *s;
}

const char* levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "D";
    case LogLevel::Info:
        return "I";
    case LogLevel::Warning:
        return "W";
    case LogLevel::Error:
        return "E";
    }
    return "?";
}

// Errors are for whoever runs the program, not only for debugging.
bool toStderr(const LogState& s, LogLevel level)
{
    // With stderr switched off, a Warning stays quiet but an Error is still written.
    return s.toStderr || level >= LogLevel::Error;
}

bool anySinkWants(const LogState& s, LogLevel level)
{
    return std::any_of(s.sinks.begin(), s.sinks.end(), [level](const SinkEntry& e) { return level >= e.least; });
}

void emit(LogLevel level, const char* format, va_list args)
{
    LogState& s = state();
    {
        // Lines nobody will read cost no formatting and no allocation.
        std::lock_guard lock(s.mutex);
        // The global level comes first: set to Error, it drops a Warning even when a sink asked
        // for Debug and above.
        if (level < s.level || (!toStderr(s, level) && !anySinkWants(s, level))) {
            return;
        }
    }
    char buffer[1024];
    va_list copy;
    // Formatting uses up the argument list, so the first pass works on a copy and leaves args
    // fresh for a second one.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    // A formatting failure gives a negative n and goes out as an empty line.
    const char* text = n > 0 ? buffer : "";
    std::string longLine;
    // n is the full length without the terminator, even if the buffer cut the text. 1023
    // characters still fit; from 1024 on the line is formatted again into a string, with one extra
    // place for the terminator that is trimmed afterwards.
    if (n >= static_cast<int>(sizeof buffer)) {
        longLine.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(longLine.data(), longLine.size(), format, args);
        longLine.resize(static_cast<size_t>(n));
        text = longLine.c_str();
    }

    std::lock_guard lock(s.mutex);
    // Asked again because settings and sinks may have changed while the lock was free.
    if (toStderr(s, level)) {
        std::fprintf(stderr, "[%s] %s\n", levelName(level), text);
    }
    if (anySinkWants(s, level)) {
        const std::string line = longLine.empty() ? std::string(text) : longLine;
        for (SinkEntry& entry : s.sinks) {
            if (level >= entry.least) {
                entry.sink(level, line);
            }
        }
    }
}

} // namespace

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(LogLevel::Debug, format, args);
    va_end(args);
}

void logAt(LogLevel level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(level, format, args);
    va_end(args);
}

int addLogSink(LogSink sink, LogLevel least)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.nextId++;
    // Ids count upwards and are not reused on removal, so an old id does not hit a later sink.
    s.sinks.push_back({id, least, std::move(sink)});
    return id;
}

void removeLogSink(int id)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const SinkEntry& entry) { return entry.id == id; });
}

void setLogLevel(LogLevel level)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.level = level;
}

LogLevel getLogLevel()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.level;
}

void setLogToStderr(bool enabled)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

void logAssertion(const char* file, const char* function, int line, const char* condition)
{
    if (condition == nullptr) {
        logAt(LogLevel::Error, "%s function:%s line:%d", file, function, line);
        return;
    }
    logAt(LogLevel::Error, "%s function:%s line:%d failed: %s", file, function, line, condition);
}

} // namespace engine
