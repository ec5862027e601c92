/*
 * Checks how a HeadlessDriver sorts the error lines logged while it lives into expected ones and
 * ones that fail the running test. The table test gives a fresh driver to each case, lets the case
 * log and declare, then compares what unexpectedErrors() still holds. The second test leaves an
 * error unclaimed and catches the failure that the driver raises as it is destroyed.
 */
#include "engine/testing/HeadlessDriver.h"
#include "engine/base/Log.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::HeadlessDriver;
using engine::LogLevel;

// Which error lines a test has made its own, and which are left to fail it.
TEST(HeadlessDriverTest, ErrorLinesAreExpectedByDeclaringOrAskingForThem)
{
    struct Case {
        const char* name;
        std::function<void(HeadlessDriver&)> run;
        std::vector<std::string> unexpected;
    };
    const auto error = [](const char* text) { engine::logAt(LogLevel::Error, "%s", text); };
    const Case cases[] = {
        {"an error nobody expected", [&](HeadlessDriver&) { error("sheet [a] is broken"); }, {"sheet [a] is broken"}},
        {"a warning is no error", [](HeadlessDriver&) { engine::logAt(LogLevel::Warning, "no frame [x]"); }, {}},
        {"declared before",
         [&](HeadlessDriver& d) {
             d.expectError("sheet [");
             error("sheet [a] is broken");
         },
         {}},
        {"declared after",
         [&](HeadlessDriver& d) {
             error("sheet [a] is broken");
             // A declaration also reaches back to lines already logged, so the order of the two
             // calls does not matter.
             d.expectError("sheet [a]");
         },
         {}},
        {"a declaration covers only its own lines",
         [&](HeadlessDriver& d) {
             d.expectError("sheet [a]");
             error("sheet [a] is broken");
             error("sheet [b] is broken");
         },
         {"sheet [b] is broken"}},
        {"asked for",
         [&](HeadlessDriver& d) {
             error("Node.cpp function:addChild line:7");
             // Finding the line through logged() claims it, with no expectError() needed.
             EXPECT_TRUE(d.logged("function:addChild"));
         },
         {}},
        {"cleared before anyone asked",
         [&](HeadlessDriver& d) {
             error("sheet [a] is broken");
             // Clearing the log must not hide an error: sheet [a], logged before the clear, is
             // still reported beside sheet [b].
             d.clearLog();
             error("sheet [b] is broken");
         },
         {"sheet [a] is broken", "sheet [b] is broken"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> unexpected;
        {
            HeadlessDriver driver;
            c.run(driver);
            unexpected = driver.unexpectedErrors();
            // What is left would fail this test when the driver goes.
            driver.expectError("");
        }
        EXPECT_EQ(unexpected, c.unexpected) << c.name;
    }
}

TEST(HeadlessDriverTest, AnUnexpectedErrorLineFailsTheRunningTest)
{
    // The inner block ends the driver's life inside the macro, which has to see the failure from
    // its destructor.
    EXPECT_NONFATAL_FAILURE(
        {
            HeadlessDriver driver;
            engine::logAt(LogLevel::Error, "Texture: cannot load image [res/x.png]");
        },
        "Texture: cannot load image [res/x.png]");
}
