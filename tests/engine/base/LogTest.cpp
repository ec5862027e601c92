#include "engine/base/Log.h"

#include <gtest/gtest.h>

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

} // namespace
