/*
 * Runs the autoplayer on a bare engine with no game behind it and checks the exit code and the
 * report. Code 2 means that the run could not begin, code 1 that it began and failed. The report
 * goes to a temporary file that is read back afterwards.
 */
#include "Autoplay.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using ::testing::HasSubstr;

// Rewinds first, because writing left the position at the end. Lines longer than the buffer arrive
// in pieces and are joined again.
std::string readAll(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), file) != nullptr) {
        text += buffer;
    }
    return text;
}

TEST(AutoplayerTest, WithNoGameThereIsNothingToPlay)
{
    engine::HeadlessDriver driver;
    autoplay::AutoplayOptions options;
    options.out = std::tmpfile();
    EXPECT_EQ(autoplay::runAutoplay(options), 2);
    EXPECT_THAT(readAll(options.out), HasSubstr("no game is running"));
    std::fclose(options.out);
}

TEST(AutoplayerTest, OnAScreenItCannotReadThePlayerWaitsThenCallsItStuck)
{
    engine::HeadlessDriver driver;
    driver.runScene(engine::Scene::create());
    autoplay::AutoplayOptions options;
    options.out = std::tmpfile();
    EXPECT_EQ(autoplay::runAutoplay(options), 1);
    EXPECT_THAT(readAll(options.out), HasSubstr("FAILED on the unknown screen after 00:00:30.0 of game time: nothing "
                                                "changed for 30 s"));
    std::fclose(options.out);
}

} // namespace
