#pragma once

#include "Platform/AnalyticsKit.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace host {

// The analytics kit on the desktop: every event becomes one JSON object on
// a line of "analytics.jsonl" in the save folder, with the wall-clock time,
// the event's name and its parameters in the order given. A screen report
// is the event "screen_view" with "screen_name" and "screen_class".
// Thread-safe; without a save folder lines go nowhere. A line that would
// take the file past the size limit first moves it to "analytics.jsonl.1"
// (replacing the one there), so the log never takes more than twice that.
// Given a stream (a browser's console), lines go there instead, unlimited;
// the stream is not closed.
class AnalyticsSink : public AnalyticsKit {
public:
    static constexpr long DefaultSizeLimit = 4L << 20;

    explicit AnalyticsSink(const std::string& saveDir, long sizeLimit = DefaultSizeLimit, std::FILE* stream = nullptr);
    ~AnalyticsSink() override;
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    void createApp(void* environment, void* activity) override {}
    void logEvent(const std::string& name, const std::string& parameterName, int32_t value) override;
    void logEvent(const std::string& name, const std::string& parameterName, double value) override;
    void logEvent(const std::string& name, const AnalyticsParameter* parameters, size_t count) override;
    void setCurrentScreen(const std::string& screenName, const std::string& screenClass) override;

    const std::string& getFilePath() const { return m_Path; }

    // One line of the file, without its line feed (exposed for tests).
    static std::string formatLine(const std::string& time, const std::string& name,
                                  const AnalyticsParameter* parameters, size_t count);

private:
    void write(const std::string& name, const AnalyticsParameter* parameters, size_t count);
    void openFile();
    void rotate();

    std::string m_Path;
    long m_SizeLimit;
    long m_Size = 0;
    std::mutex m_Mutex;
    std::FILE* m_File = nullptr;
    bool m_OwnsFile = false;
};

} // namespace host
