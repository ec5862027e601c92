#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A player who never asked for the debug log still sees what went wrong.
TEST(Log, ErrorLinesReachStderrWithTheDebugLogOff)
{
    engine::setLogToStderr(false);
    testing::internal::CaptureStderr();
    engine::log("a debug line");
    engine::logAt(engine::LogLevel::Warning, "a warning");
    engine::logAt(engine::LogLevel::Error, "cannot load [%s]", "res/game/ingame.plist");
    const std::string quiet = testing::internal::GetCapturedStderr();
    engine::setLogToStderr(true);
    EXPECT_EQ(quiet, "[E] cannot load [res/game/ingame.plist]\n");

    testing::internal::CaptureStderr();
    engine::log("a debug line");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[D] a debug line\n");
}

// A sink for warnings and errors sees no debug line, while one for every
// line beside it still does.
TEST(Log, SinksSeeOnlyTheLevelsTheyAskFor)
{
    std::vector<std::string> warnings;
    std::vector<std::string> all;
    const int warningSink = engine::addLogSink(
        [&](engine::LogLevel, const std::string& line) { warnings.push_back(line); }, engine::LogLevel::Warning);
    engine::setLogToStderr(false);
    engine::log("a debug line");
    engine::logAt(engine::LogLevel::Warning, "a warning");
    const int allSink = engine::addLogSink([&](engine::LogLevel, const std::string& line) { all.push_back(line); });
    engine::log("another debug line");
    testing::internal::CaptureStderr();
    engine::logAt(engine::LogLevel::Error, "an error");
    testing::internal::GetCapturedStderr();
    engine::removeLogSink(allSink);
    engine::removeLogSink(warningSink);
    engine::setLogToStderr(true);
    EXPECT_EQ(warnings, (std::vector<std::string>{"a warning", "an error"}));
    EXPECT_EQ(all, (std::vector<std::string>{"another debug line", "an error"}));
}

} // namespace
