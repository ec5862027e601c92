/*
 * Checks which log lines count as faults and what a living LogWatch remembers of them. The first
 * test asks the static isFault directly; the second sends lines through the engine's log and reads
 * the watch.
 */
#include "LogWatch.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using autoplay::LogWatch;
using engine::LogLevel;

class LogWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log level is shared by the whole process, so it is saved here and put back in
        // TearDown. Debug lets even the lowest lines through, and stderr is shut off because the
        // errors are intended.
        m_Level = engine::getLogLevel();
        engine::setLogLevel(LogLevel::Debug);
        engine::setLogToStderr(false);
    }
    void TearDown() override
    {
        engine::setLogToStderr(true);
        engine::setLogLevel(m_Level);
    }

private:
    LogLevel m_Level = LogLevel::Debug;
};

TEST_F(LogWatchTest, ErrorsAndAssetsThatDidNotLoadAreFaultsOtherLinesAreNot)
{
    struct Case {
        LogLevel level;
        const char* line;
        bool fault;
    };
    // The level alone does not settle a warning: a missing picture or glyph is a fault, a dropped
    // sound on busy channels is not. The word "error" in a debug line does not make it one either.
    const Case cases[] = {
        {LogLevel::Error, "Texture: cannot load image [res/x.png]: can't fopen", true},
        {LogLevel::Error, "Classes/NpcRule/Rule.cpp function:act line:12", true},
        {LogLevel::Warning, "SpriteFrameCache: no frame [btn_pause.png]", true},
        {LogLevel::Warning, "FontCache: [res/font/en/font_title.fnt] bitmap font not found", true},
        {LogLevel::Warning, "FileUtils: cannot read file [res/data/en/stage_list.csv]", true},
        {LogLevel::Warning, "SdlAudio: cannot play effect [res/sound/se_push.mp3]: no such file", true},
        {LogLevel::Warning, "Label: [res/font/en/font_stage.fnt] has no glyph for U+00E9 (text \"Caf\")", true},
        {LogLevel::Warning, "SdlAudio: all 16 channels busy, dropping [res/sound/se_sword.wav]", false},
        {LogLevel::Info, "stage_list rowCount:28", false},
        {LogLevel::Debug, "error buff index", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogWatch::isFault(c.level, c.line), c.fault) << c.line;
    }
}

TEST_F(LogWatchTest, KeepsTheFirstFaultFromAnyThreadWhileItLives)
{
    engine::logAt(LogLevel::Error, "before the watch");
    LogWatch watch;
    engine::log("a quiet line");
    EXPECT_FALSE(watch.hasFault());

    // Joining before the next line fixes the order, so the thread's assertion is certain to be the
    // first fault.
    std::thread([] { engine::logAssertion("Classes/GameLayer.cpp", "update", 42); }).join();
    engine::logAt(LogLevel::Error, "Renderer: a later error");
    EXPECT_EQ(watch.firstFault(), "Classes/GameLayer.cpp function:update line:42");
    // The assertion and the later error make two; the line from before the watch and the quiet one
    // are not counted.
    EXPECT_EQ(watch.getFaultCount(), 2u);

    watch.clear();
    EXPECT_FALSE(watch.hasFault());
}

} // namespace
