#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// printf-style logging. Every line goes to the installed sinks (stderr by
// default); tests install a sink to read the lines back. Thread-safe.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

using LogSink = std::function<void(LogLevel, const std::string&)>;
// Adds a sink for the lines at `least` and above and returns its id;
// removeLogSink undoes it. A sink that wants no debug lines keeps them from
// being formatted at all.
int addLogSink(LogSink sink, LogLevel least = LogLevel::Debug);
void removeLogSink(int id);
// Lines below this level are dropped before reaching any sink.
void setLogLevel(LogLevel level);
LogLevel getLogLevel();
// Whether the default stderr sink writes lines below the error level (error
// lines always reach stderr); sinks added with addLogSink see every line.
void setLogToStderr(bool enabled);

// Logs "<file> function:<name> line:<n>", then " failed: <condition>" when
// one is given, as an error, and lets the caller go on.
void logAssertion(const char* file, const char* function, int line, const char* condition = nullptr);

} // namespace engine

// A broken precondition logs where it broke and what; execution continues.
#define ENGINE_ASSERT(cond)                                                                                            \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            ::engine::logAssertion(__FILE__, __func__, __LINE__, #cond);                                               \
        }                                                                                                              \
    } while (false)
