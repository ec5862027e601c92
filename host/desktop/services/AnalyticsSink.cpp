/*
 * Turns each event into one line of JSON and appends it to a log file, or to a stream the caller
 * supplies. The logEvent overloads and setCurrentScreen all end in write, which builds the line
 * first and then, under the mutex, rotates the file if needed, appends and flushes. A null m_File
 * means lines are dropped. m_OwnsFile marks a file opened here, and only such a file is rotated or
 * closed. m_Size follows the file's length, so a write needs no query to the file system.
 */
#include "AnalyticsSink.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace host {

namespace {

// Bytes from 0x20 up, multi-byte UTF-8 included, are copied unchanged apart from the quote and the
// backslash.
void appendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast matters where char is signed: byte 0xC3 would be negative there and pass
            // for a control character.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendValue(std::string& out, const std::variant<std::string, int32_t, double>& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        appendQuoted(out, *text);
    } else if (const auto* integer = std::get_if<int32_t>(&value)) {
        out += std::to_string(*integer);
    } else {
        const double number = std::get<double>(value);
        // JSON has no NaN or infinity.
        if (!std::isfinite(number)) {
            out += "null";
            return;
        }
        char buffer[32];
#if defined(__cpp_lib_to_chars)
        // Gives the shortest text that reads back as the same number. It writes no terminating
        // zero, so the end comes from result.ptr.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        const std::string written(buffer, result.ptr);
#else
        // No floating-point to_chars in this standard library (the web
        // build's): the shortest %g that reads back as the same number.
        int length = 0;
        // Whole numbers skip the %g search, which would turn 100 into 1e+02 at its first
        // precision.
        if (std::fabs(number) < 1e15 && std::floor(number) == number) {
            length = std::snprintf(buffer, sizeof buffer, "%.0f", number);
        } else {
            // 17 significant digits are enough for a double to read back unchanged.
            for (int precision = 1; precision <= 17; ++precision) {
                length = std::snprintf(buffer, sizeof buffer, "%.*g", precision, number);
                if (std::strtod(buffer, nullptr) == number) {
                    break;
                }
            }
        }
        const std::string written(buffer, static_cast<size_t>(std::max(length, 0)));
#endif
        out += written;
        // Keeps a double a double for the reader: 1.0, not 1.
        if (written.find_first_of(".e") == std::string::npos) {
            // 100 becomes 100.0, while 1e+20 already has an exponent and is left alone.
            out += ".0";
        }
    }
}

// UTC, ISO 8601 with milliseconds.
std::string now()
{
    const auto time = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // The _r form fills a local struct, which matters because write calls this before it takes the
    // mutex.
    gmtime_r(&seconds, &utc);
    char buffer[40];
    const size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(buffer + length, sizeof buffer - length, ".%03dZ", static_cast<int>(millis));
    return buffer;
}

} // namespace

AnalyticsSink::AnalyticsSink(const std::string& saveDir, long sizeLimit, std::FILE* stream) : m_SizeLimit(sizeLimit)
{
    // A given stream wins over the folder. m_OwnsFile stays false, so the size limit does not
    // apply to it.
    if (stream != nullptr) {
        m_File = stream;
        return;
    }
    if (saveDir.empty()) {
        return;
    }
    m_Path = saveDir + "/analytics.jsonl";
    openFile();
}

void AnalyticsSink::openFile()
{
    m_File = std::fopen(m_Path.c_str(), "a");
    m_OwnsFile = m_File != nullptr;
    if (m_File == nullptr) {
        engine::logAt(engine::LogLevel::Warning, "analytics sink: cannot open [%s]", m_Path.c_str());
        return;
    }
    // Append mode need not start positioned at the end, so seek there before reading the length
    // left by earlier runs.
    std::fseek(m_File, 0, SEEK_END);
    m_Size = std::ftell(m_File);
}

// The caller holds m_Mutex and has checked m_OwnsFile, so m_File is open here.
void AnalyticsSink::rotate()
{
    std::fclose(m_File);
    m_File = nullptr;
    // One old file is kept; the one before it goes.
    const std::string old = m_Path + ".1";
    if (std::rename(m_Path.c_str(), old.c_str()) != 0) {
        // Something else holds the old file's name (a folder, say); the
        // log must stay bounded all the same, so it starts afresh.
        engine::logAt(engine::LogLevel::Error, "analytics sink: cannot move [%s] to [%s] (%s): it starts afresh",
                      m_Path.c_str(), old.c_str(), std::strerror(errno));
        m_File = std::fopen(m_Path.c_str(), "w");
        // If this open fails too, later lines are dropped and no further rotation is tried.
        m_OwnsFile = m_File != nullptr;
        m_Size = 0;
        return;
    }
    openFile();
}

AnalyticsSink::~AnalyticsSink()
{
    if (m_OwnsFile) {
        std::fclose(m_File);
    }
}

// With a count of 0 the parameters pointer is not read, and the object is written as {}.
std::string AnalyticsSink::formatLine(const std::string& time, const std::string& name,
                                      const AnalyticsParameter* parameters, size_t count)
{
    std::string line = "{\"time\":";
    appendQuoted(line, time);
    line += ",\"event\":";
    appendQuoted(line, name);
    line += ",\"parameters\":{";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            line += ',';
        }
        appendQuoted(line, parameters[i].name);
        line += ':';
        appendValue(line, parameters[i].value);
    }
    line += "}}";
    return line;
}

void AnalyticsSink::write(const std::string& name, const AnalyticsParameter* parameters, size_t count)
{
    const std::string line = formatLine(now(), name, parameters, count);
    std::lock_guard lock(m_Mutex);
    // The 1 is the line feed. With a limit of 100 and 60 bytes written, a line of 39 still fits
    // and one of 40 rotates. An empty file is not rotated, so an oversized line is written whole.
    if (m_OwnsFile && m_Size > 0 && m_Size + static_cast<long>(line.size()) + 1 > m_SizeLimit) {
        rotate();
    }
    // Checked after the rotation, which can leave no file open.
    if (m_File != nullptr) {
        std::fputs(line.c_str(), m_File);
        std::fputc('\n', m_File);
        std::fflush(m_File);
        m_Size += static_cast<long>(line.size()) + 1;
    }
}

void AnalyticsSink::logEvent(const std::string& name, const std::string& parameterName, int32_t value)
{
    // The variant keeps the type: 3 is logged as 3 here, but as 3.0 by the double overload.
    const AnalyticsParameter parameter{parameterName, value};
    write(name, &parameter, 1);
}

void AnalyticsSink::logEvent(const std::string& name, const std::string& parameterName, double value)
{
    const AnalyticsParameter parameter{parameterName, value};
    write(name, &parameter, 1);
}

void AnalyticsSink::logEvent(const std::string& name, const AnalyticsParameter* parameters, size_t count)
{
    write(name, parameters, count);
}

void AnalyticsSink::setCurrentScreen(const std::string& screenName, const std::string& screenClass)
{
    const AnalyticsParameter parameters[] = {{"screen_name", screenName}, {"screen_class", screenClass}};
    write("screen_view", parameters, 2);
}

} // namespace host
