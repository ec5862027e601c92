#include "LogWatch.h"

#include <array>
#include <string_view>

namespace autoplay {

namespace {

// Warnings of the engine's loaders that mean a file, frame, font or sound
// the game asked for is not there or cannot be used.
constexpr std::array<std::string_view, 6> AssetFailures = {
    "SpriteFrameCache: no frame", "FontCache: ",  "FileUtils: cannot read", "SdlAudio: cannot play",
    "SdlAudio: cannot start",     "has no glyph",
};

} // namespace

LogWatch::LogWatch()
{
    // Every line it looks for is a warning or an error.
    m_Sink = engine::addLogSink([this](engine::LogLevel level, const std::string& line) { take(level, line); },
                                engine::LogLevel::Warning);
}

LogWatch::~LogWatch()
{
    engine::removeLogSink(m_Sink);
}

bool LogWatch::isFault(engine::LogLevel level, const std::string& line)
{
    if (level == engine::LogLevel::Error) {
        return true;
    }
    for (std::string_view failure : AssetFailures) {
        if (line.find(failure) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void LogWatch::take(engine::LogLevel level, const std::string& line)
{
    if (!isFault(level, line)) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Count++ == 0) {
        m_First = line;
    }
}

bool LogWatch::hasFault() const
{
    return getFaultCount() != 0;
}

std::string LogWatch::firstFault() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_First;
}

size_t LogWatch::getFaultCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Count;
}

void LogWatch::clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_First.clear();
    m_Count = 0;
}

} // namespace autoplay
