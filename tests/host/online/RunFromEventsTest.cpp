/*
 * Feeds sequences of analytics events to RunFromEvents and checks which finished runs come out.
 * take() gets one event at a time and returns true on the event that closes a run, with the result
 * filled in. What it has seen so far stays in the object, so the order of events matters: a win
 * closes with the coins earned, an ordinary loss with its survival time, and the unlimited stage
 * with its coins.
 */
#include "OnlineServices.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using host::online::RunFromEvents;
using host::online::RunResult;

// Owns its parameters, because take() is handed only a pointer to them and a count.
struct Event {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
};

// Two helpers keep the type of the value explicit, a double here and a 32-bit integer in the next.
Event doubleEvent(const std::string& name, double value)
{
    return {name, {{"value", value}}};
}
Event intEvent(const std::string& name, int32_t value)
{
    return {name, {{"value", value}}};
}

// The runs closed by a sequence of the game's events, in order.
std::vector<RunResult> runsOf(const std::vector<Event>& events)
{
    // One object for the whole sequence, so a run can build up over several events.
    RunFromEvents runs;
    std::vector<RunResult> finished;
    for (const Event& event : events) {
        RunResult run;
        if (runs.take(event.name, event.parameters.data(), event.parameters.size(), run)) {
            finished.push_back(run);
        }
    }
    return finished;
}

// This event names no stage, so its coins can only go to a run that is already open.
Event earned(int coins)
{
    return {"earn_virtual_currency", {{"virtual_currency_name", std::string("coin")}, {"value", coins}}};
}

TEST(RunFromEventsTest, TheGamesStageEndsBecomeResults)
{
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::optional<RunResult> expected;
    };
    // Expected results list stage, speed, won, stars, coins, timeMs and score. Seconds become
    // milliseconds, so 12.5 gives 12500. The score is the number of stars for a win, but the time
    // for the unlimited stage, 61.25 giving 61250; that stage counts as won although its event
    // says fail.
    const std::vector<Case> cases = {
        {"a win with three stars",
         {doubleEvent("stage_3_2x_clear", 1.0), doubleEvent("stage_3_2x_3stars_clear", 1.0),
          intEvent("stage_3_2x_ad_buff_7_clear", 3), doubleEvent("stage_3_2x", 1.0), earned(140)},
         RunResult{3, "2x", true, 3, 140, 0, 3}},
        {"a win with one star sends no stars event",
         {doubleEvent("stage_1_1x_clear", 1.0), earned(20)},
         RunResult{1, "1x", true, 1, 20, 0, 1}},
        {"a loss ends with its time",
         {intEvent("stage_4_slow_fail", 5), doubleEvent("stage_4_slow_survival_time", 12.5)},
         RunResult{4, "slow", false, 0, 0, 12500, 0}},
        {"the unlimited stage sends its time first; its record is the score",
         {doubleEvent("stage_26_1x_survival_time", 61.25), doubleEvent("stage_26_1x_fail", 1.0), earned(300)},
         RunResult{26, "1x", true, 0, 300, 61250, 61250}},
        {"coins without a stage are not a run", {earned(50)}, std::nullopt},
        {"other events are not runs",
         {doubleEvent("stage_2_1x_challenge_times", 1.0), intEvent("stage_2_1x_buff_3", 40),
          doubleEvent("pause_button_click", 1.0), doubleEvent("stage_x_1x_clear", 1.0),
          doubleEvent("stage_2_9x_clear", 1.0)},
         std::nullopt},
    };
    for (const Case& c : cases) {
        const std::vector<RunResult> runs = runsOf(c.events);
        if (!c.expected) {
            EXPECT_TRUE(runs.empty()) << c.what;
            // With no run expected there is no runs[0] to compare.
            continue;
        }
        ASSERT_EQ(runs.size(), 1U) << c.what;
        const RunResult& got = runs[0];
        const RunResult& want = *c.expected;
        EXPECT_EQ(got.stage, want.stage) << c.what;
        EXPECT_EQ(got.speed, want.speed) << c.what;
        EXPECT_EQ(got.won, want.won) << c.what;
        EXPECT_EQ(got.stars, want.stars) << c.what;
        EXPECT_EQ(got.coins, want.coins) << c.what;
        EXPECT_EQ(got.timeMs, want.timeMs) << c.what;
        EXPECT_EQ(got.score, want.score) << c.what;
    }
}

TEST(RunFromEventsTest, ALossThenAWinAreTwoRuns)
{
    // The loss closes at its survival time, before the win begins. If its 30.0 seconds were
    // carried over, the second run would show 30000 instead of 0.
    const std::vector<RunResult> runs =
        runsOf({intEvent("stage_5_1x_fail", 2), doubleEvent("stage_5_1x_survival_time", 30.0),
                doubleEvent("stage_5_1x_clear", 1.0), doubleEvent("stage_5_1x_2stars_clear", 1.0), earned(90)});
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_FALSE(runs[0].won);
    EXPECT_TRUE(runs[1].won);
    EXPECT_EQ(runs[1].stars, 2);
    EXPECT_EQ(runs[1].timeMs, 0) << "the lost attempt's time stays with it";
}

} // namespace
