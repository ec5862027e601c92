/*
 * Checks the analytics log from three sides: the text of a single line, the way from the game's
 * event calls through the installed services to analytics.jsonl in the save folder, and the moving
 * aside of a log that reaches its size limit. The first two sides use the shared fixture, while
 * the rotation tests build a sink directly on a temporary folder with a small limit. In those, the
 * sink lives in an inner scope, so it is destroyed before the files are read back.
 */
#include "AnalyticsSink.h"

#include "DesktopServicesTest.h"
#include "Manager/SpeedMode.h"
#include "Platform/AnalyticsEvents.h"
#include "Platform/Native.h"
#include "engine/base/Log.h"

#include <unistd.h>
#include <fstream>
#include <regex>

namespace {

using AnalyticsSinkTest = DesktopServicesTest;

// A file that cannot be opened gives an empty list instead of a failure, so stepUntil can poll
// with this before the log exists.
std::vector<std::string> linesOf(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(AnalyticsSinkTest, AnEventIsOneJsonObjectWithItsParametersInOrder)
{
    const AnalyticsParameter parameters[] = {
        {"item_name", std::string("say \"hi\"\\\n")}, {"value", int32_t{3}}, {"x", 1.0}, {"y", 0.25}, {"z", 1e21}};
    // The expected text is a raw string, so its backslashes are the JSON escapes themselves. The
    // cases show that 1.0 keeps its fraction while the integer 3 has none. The 5 is the number of
    // parameters and must follow the array.
    EXPECT_EQ(host::AnalyticsSink::formatLine("T", "e", parameters, 5),
              R"({"time":"T","event":"e","parameters":{"item_name":"say \"hi\"\\\n","value":3,"x":1.0,"y":0.25,)"
              R"("z":1e+21}})");
}

TEST_F(AnalyticsSinkTest, EventsAndScreenReportsAreAppendedToTheSaveFolder)
{
    ASSERT_TRUE(host::installDesktopServices(options()));
    const std::filesystem::path file = m_SaveDir / "analytics.jsonl";
    AnalyticsEvents::earnVirtualCurrency(3, Speed2x, 40);
    AnalyticsEvents::screenGame(); // relayed by the host's thread
    // Asserted, not just expected, because lines[0] and lines[1] are read below.
    ASSERT_TRUE(stepUntil([&] { return linesOf(file).size() == 2; }));

    const std::vector<std::string> lines = linesOf(file);
    const std::regex time(R"(^\{"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z",)");
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_search(line, time)) << line;
    }
    // Stage 3 and Speed2x together make the parameter name stage_3_2x.
    EXPECT_NE(lines[0].find(R"("event":"earn_virtual_currency","parameters":{"virtual_currency_name":"coin",)"
                            R"("value":40,"stage_3_2x":1.0}})"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(R"("event":"screen_view","parameters":{"screen_name":"game","screen_class":"GameLayer"}})"),
              std::string::npos)
        << lines[1];

    // A later run appends.
    host::uninstallDesktopServices();
    ASSERT_TRUE(host::installDesktopServices(options()));
    AnalyticsEvents::pauseButtonClick();
    // Read without stepping a frame, so this event must be in the file by the time its call
    // returns.
    EXPECT_EQ(linesOf(file).size(), 3u);
}

} // namespace

namespace {

TEST(AnalyticsSinkRotation, TheLogMovesAsideAtItsLimitKeepingOneOldFile)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kestomar-analytics-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "analytics.jsonl";
    // The temporary stream closes at the end of this statement, so the 151 bytes are on disk
    // before the sink opens the file.
    std::ofstream(file) << std::string(150, 'x') << "\n"; // a file from an earlier run counts
    constexpr long Limit = 1000;
    {
        host::AnalyticsSink sink(dir.string(), Limit);
        // A line takes a little over 70 bytes, so 40 of them come to nearly 3000 and force more
        // than one rotation.
        for (int i = 0; i < 40; ++i) {
            sink.logEvent("event", "n", i);
        }
    }
    const std::vector<std::string> current = linesOf(file);
    const std::vector<std::string> old = linesOf(dir / "analytics.jsonl.1");
    EXPECT_LE(std::filesystem::file_size(file), static_cast<uintmax_t>(Limit));
    EXPECT_LE(std::filesystem::file_size(dir / "analytics.jsonl.1"), static_cast<uintmax_t>(Limit));
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(old.empty());
    // With 39 as the newest number, a current file of three lines must start at 37, which is what
    // the check on its front works out.
    EXPECT_NE(current.back().find("\"n\":39"), std::string::npos) << current.back();
    EXPECT_NE(old.front().find("\"n\":"), std::string::npos) << "the oldest lines went at the second rotation";
    // Nothing between the old file and the current one is lost.
    EXPECT_NE(current.front().find("\"n\":" + std::to_string(40 - static_cast<int>(current.size()))), std::string::npos)
        << current.front();
    std::filesystem::remove_all(dir);
}

// An old log's name taken by a folder: rotation cannot move the log there,
// and it must neither grow without bound nor fail without a word.
TEST(AnalyticsSinkRotation, AnOldLogThatIsNoPlainFileStillKeepsTheLogBounded)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kestomar-analytics-folder-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "analytics.jsonl.1");
    // A folder with something in it cannot be replaced by a plain rename or remove.
    std::ofstream(dir / "analytics.jsonl.1" / "kept") << "not ours";
    std::vector<std::string> errors;
    const int sink = engine::addLogSink([&errors](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) {
            errors.push_back(line);
        }
    });
    constexpr long Limit = 1000;
    {
        host::AnalyticsSink analytics(dir.string(), Limit);
        for (int i = 0; i < 100; ++i) {
            analytics.logEvent("event", "n", i);
        }
    }
    // The callback holds a reference to the local errors, so it must be gone before that vector
    // is.
    engine::removeLogSink(sink);
    EXPECT_LE(std::filesystem::file_size(dir / "analytics.jsonl"), static_cast<uintmax_t>(Limit));
    const std::vector<std::string> current = linesOf(dir / "analytics.jsonl");
    ASSERT_FALSE(current.empty());
    EXPECT_NE(current.back().find("\"n\":99"), std::string::npos) << current.back();
    ASSERT_FALSE(errors.empty()) << "nothing said that the log could not be rotated";
    EXPECT_NE(errors.front().find("cannot move"), std::string::npos) << errors.front();
    EXPECT_TRUE(std::filesystem::exists(dir / "analytics.jsonl.1" / "kept")) << "what held the name is left alone";
    std::filesystem::remove_all(dir);
}

} // namespace
