/*
 * Drives a Finger through gestures and records the events it passes to its InputSink. A gesture is
 * handed over with start, and step then sends whatever is due at the time given. That time comes
 * from the tests and not from a clock, so every event falls on a known step. The second
 * constructor argument is the least time between the starts of two gestures; it is zero except
 * where the rate itself is tested.
 */
#include "Input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using autoplay::Finger;
using autoplay::Gesture;

// Writes down what reaches the game, one word per event.
class RecordingSink : public autoplay::InputSink {
public:
    void touchBegan(const engine::Vec2& at) override { add("began", at); }
    void touchMoved(const engine::Vec2& at) override { add("moved", at); }
    void touchEnded(const engine::Vec2& at) override { add("ended", at); }
    void back() override { events.emplace_back("back"); }

    std::vector<std::string> events;

private:
    void add(const char* what, const engine::Vec2& at)
    {
        char text[64];
        // Coordinates are rounded to whole units, so the expected events can be written as plain
        // text.
        std::snprintf(text, sizeof(text), "%s %.0f,%.0f", what, at.x, at.y);
        events.emplace_back(text);
    }
};

constexpr double Frame = 1.0 / 60.0;
// A step that binary fractions hold exactly, so "when its time is up" has no rounding.
constexpr double Step = 0.0625;

// Steps the finger from time 0, recording the step of every event.
std::vector<std::string> stepFrames(Finger& finger, RecordingSink& sink, int steps)
{
    std::vector<std::string> timeline;
    for (int i = 0; i < steps; ++i) {
        // Whatever was added past this index came from the current step. One step can send several
        // events, and they then share its number, as in "2: moved" and "2: ended" at the end of a
        // swipe.
        const size_t before = sink.events.size();
        finger.step(i * Step);
        for (size_t e = before; e < sink.events.size(); ++e) {
            timeline.push_back(std::to_string(i) + ": " + sink.events[e]);
        }
    }
    return timeline;
}

TEST(FingerTest, EachGestureReachesTheGameAsAPlayersFingerWould)
{
    struct Case {
        const char* name;
        Gesture gesture;
        std::vector<std::string> expected;
    };
    // The swipe lasts 0.125 s, which is two steps. After step 1 it is halfway, at 400 + (260 -
    // 400) / 2 = 330; step 2 moves it to 260 and only then lifts it, so the game sees the final
    // position before the end.
    const Case cases[] = {
        {"a tap lands and lifts in one frame", Gesture::tap({100, 200}), {"0: began 100,200", "0: ended 100,200"}},
        {"a held tap lifts when its time is up",
         Gesture::tap({100, 200}, 0.125f),
         {"0: began 100,200", "2: ended 100,200"}},
        {"a swipe moves on the way and ends where it goes",
         Gesture::swipe({400, 420}, {260, 420}, 0.125f),
         {"0: began 400,420", "1: moved 330,420", "2: moved 260,420", "2: ended 260,420"}},
        {"the Back key is one event", Gesture::backKey(), {"0: back"}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        Finger finger(sink, 0.0f);
        ASSERT_TRUE(finger.start(c.gesture, 0.0)) << c.name;
        // Six steps run well past the longest gesture, which ends on step 2, so an extra event
        // after the lift would show up.
        EXPECT_EQ(stepFrames(finger, sink, 6), c.expected) << c.name;
        EXPECT_TRUE(finger.isIdle()) << c.name;
    }
}

TEST(FingerTest, APressIsHeldUntilReleased)
{
    RecordingSink sink;
    Finger finger(sink, 0.0f);
    ASSERT_TRUE(finger.start(Gesture::press({320, 568}), 0.0));
    // Forty steps are about two and a half seconds without a second event: a press has no duration
    // that could run out.
    EXPECT_EQ(stepFrames(finger, sink, 40), std::vector<std::string>{"0: began 320,568"});
    EXPECT_FALSE(finger.isIdle());
    finger.release();
    // The lift is looked for after one more step, and it must come at the place where the press
    // landed.
    finger.step(40 * Step);
    EXPECT_EQ(sink.events.back(), "ended 320,568");
    EXPECT_TRUE(finger.isIdle());
}

TEST(FingerTest, NoMoreThanSixGesturesBeginInASecond)
{
    RecordingSink sink;
    // A sixth of a second is about ten frames, so sixty frames have room for six starts. The
    // refused calls to start must leave no trace: six taps give twelve events, a began and an
    // ended each.
    Finger finger(sink, 1.0f / 6.0f);
    int begun = 0;
    // A player who would tap every frame if the hand allowed it.
    for (int i = 0; i < 60; ++i) {
        const double now = i * Frame;
        if (finger.start(Gesture::tap({160, 420}), now)) {
            ++begun;
        }
        finger.step(now);
    }
    EXPECT_EQ(begun, 6);
    EXPECT_EQ(finger.getGestureCount(), 6);
    EXPECT_EQ(sink.events.size(), 12u);
}

TEST(FingerTest, AGestureWaitsForThePreviousOneToEnd)
{
    RecordingSink sink;
    Finger finger(sink, 0.0f);
    ASSERT_TRUE(finger.start(Gesture::swipe({0, 0}, {100, 0}, 0.1f), 0.0));
    finger.step(0.0);
    // One frame is about 0.017 s, still inside the 0.1 s swipe, so the tap is refused although the
    // gap between gestures is zero.
    EXPECT_FALSE(finger.start(Gesture::tap({5, 5}), Frame));
    EXPECT_FALSE(finger.isReady(Frame));
    // A single late step past the end is enough to finish the swipe, and the next gesture may
    // start at that same moment.
    finger.step(0.2);
    EXPECT_TRUE(finger.start(Gesture::tap({5, 5}), 0.2));
}

} // namespace
