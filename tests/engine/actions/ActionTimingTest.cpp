/*
 * Checks when actions finish, as opposed to where they lead. Actions are run on a node, the
 * manager is stepped with chosen frame times, and callbacks record the frame or count in which
 * they fired. The common thread is that rounding in summed frame times must neither delay nor
 * hasten an end, that leftover time passes on to the next action in a sequence, and that no time
 * passes except what update is given.
 */
#include "ActionTestSupport.h"
#include "engine/actions/Actions.h"

#include <string>
#include <vector>

using namespace engine;
using ActionTests::ActionFixture;

namespace {

class ActionTimingTest : public ActionFixture {};

std::vector<float> repeated(int count, float dt)
{
    return std::vector<float>(static_cast<size_t>(count), dt);
}

std::vector<float> joined(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A list of frame times together with the frame that must finish a 0.15 s action. Frames after
// finishFrame are not listed; the test appends its own.
struct FramePattern {
    std::string name;
    std::vector<float> frames;
    size_t finishFrame; // 1-based: the frame in which 0.15 s is reached
};

// Frame times whose sums reach 0.15 s only up to float rounding, from below
// and from above.
const std::vector<FramePattern>& framePatterns()
{
    // The finishing frame is the first whose sum is nominally 0.15 s or more. For 1/30 s frames
    // four give 0.133 and five give 0.167, so it is 5; for the mixed pattern eight frames give
    // 0.133 and two of 1/120 s add the remaining 0.017, so it is 10.
    static const std::vector<FramePattern> patterns = {
        {"9 x 1/60", repeated(9, 1.0f / 60.0f), 9},
        {"15 x 0.01 (sums a hair short)", repeated(15, 0.01f), 15},
        {"3 x 0.05", repeated(3, 0.05f), 3},
        {"0.1 then 0.05", {0.1f, 0.05f}, 2},
        {"irregular", {0.033f, 0.017f, 0.05f, 0.016f, 0.034f}, 5},
        {"empty frames first", {0.0f, 0.0f, 0.15f}, 3},
        {"one long frame", {0.25f}, 1},
        {"5 x 1/30 (passes the end)", repeated(5, 1.0f / 30.0f), 5},
        {"8 x 1/60 then 1/120s", joined(repeated(8, 1.0f / 60.0f), repeated(2, 1.0f / 120.0f)), 10},
        {"just short, then tiny steps", {0.149f, 0.0005f, 0.0005f}, 3},
    };
    return patterns;
}

} // namespace

TEST_F(ActionTimingTest, IntervalsEndExactlyInTheFrameThatReachesTheirDuration)
{
    const Vec2 start(100.3f, 7.1f);
    const Vec2 end = start + Vec2(20.0f, 0.0f);
    for (const FramePattern& pattern : framePatterns()) {
        SCOPED_TRACE(pattern.name);
        Node* node = makeNode(start);
        size_t frame = 0;
        size_t firedIn = 0;
        run(MoveBy::create(0.15f, {20.0f, 0.0f}), node);
        // The sequence has the same length as the move, so its callback must fire in the frame
        // that ends the move. It captures the frame counter by reference and therefore reads the
        // frame being stepped.
        run(Sequence::create({DelayTime::create(0.15f), CallFunc::create([&] { firedIn = frame; })}), node);

        // Two more frames prove nothing moves once the actions are gone.
        std::vector<float> frames = pattern.frames;
        frames.push_back(1.0f / 60.0f);
        frames.push_back(0.5f);
        for (float dt : frames) {
            // Counted before the update, so a callback fired inside it sees a 1-based number that
            // compares directly with finishFrame.
            ++frame;
            m_Manager.update(dt);
            const bool finished = frame >= pattern.finishFrame;
            // Two actions, the move and the sequence, must stay until the finishing frame and both
            // leave in it.
            EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), finished ? 0u : 2u) << "frame " << frame;
            if (finished) {
                EXPECT_EQ(node->getPosition(), end) << "frame " << frame;
            } else {
                EXPECT_LT(node->getPositionX(), end.x) << "frame " << frame;
            }
        }
        EXPECT_EQ(firedIn, pattern.finishFrame);
        // The callback refers to locals of this loop pass, so nothing may stay in the manager when
        // they go out of scope, even if an expectation above failed.
        m_Manager.removeAllActions();
    }
}

TEST_F(ActionTimingTest, AdvancesOnlyByTheTimeItIsGiven)
{
    Node* node = makeNode();
    auto* move = MoveBy::create(1.0f, {100.0f, 0.0f});
    run(move, node);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    // A first step of zero length must not move the node or swallow the time of the next step:
    // 0.25 s later x is expected at 25.
    m_Manager.update(0.0f);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    const float expected[] = {25.0f, 50.0f, 75.0f};
    for (float x : expected) {
        m_Manager.update(0.25f);
        EXPECT_NEAR(node->getPositionX(), x, 1e-4f);
    }
    // 0.25 is exact in binary, so three steps add up to exactly 0.75 with no rounding to allow
    // for.
    EXPECT_DOUBLE_EQ(move->getElapsed(), 0.75);
    EXPECT_FALSE(move->isDone());
}

TEST_F(ActionTimingTest, IntervalsWithoutDurationCompleteOnTheirFirstStep)
{
    struct Case {
        const char* name;
        float duration;
    };
    const Case cases[] = {{"zero", 0.0f}, {"negative", -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = makeNode({1.5f, 2.5f});
        bool fired = false;
        run(MoveBy::create(c.duration, {5.0f, -5.0f}), node);
        run(Sequence::create({DelayTime::create(c.duration), CallFunc::create([&] { fired = true; })}), node);
        // An empty frame is enough: a duration of zero or less counts as already reached. The move
        // still applies its whole delta, 1.5 + 5 = 6.5 and 2.5 - 5 = -2.5, and the sequence gets
        // through its delay to the callback.
        m_Manager.update(0.0f);
        EXPECT_EQ(node->getPosition(), Vec2(6.5f, -2.5f));
        EXPECT_TRUE(fired);
        EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), 0u);
    }
}

// Without the carry-over, each action in a sequence would start a frame late and long chains would
// drift.
TEST_F(ActionTimingTest, LeftoverTimeCarriesIntoTheNextActionOfASequence)
{
    struct Case {
        const char* name;
        std::vector<float> frames;
        std::vector<Vec2> positions; // after each frame
    };
    // In the mid-frame row the first move uses 0.1 s of the 0.15 s frame, and the remaining 0.05 s
    // takes the second halfway, to y = 5. In the first row 0.05 s is left after both and has no
    // effect.
    const Case cases[] = {
        {"one frame finishes both", {0.25f}, {{10.0f, 10.0f}}},
        {"the second starts mid-frame", {0.15f, 0.05f}, {{10.0f, 5.0f}, {10.0f, 10.0f}}},
        {"exact boundaries", {0.1f, 0.1f}, {{10.0f, 0.0f}, {10.0f, 10.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = makeNode();
        run(Sequence::create({MoveBy::create(0.1f, {10.0f, 0.0f}), MoveBy::create(0.1f, {0.0f, 10.0f})}), node);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            m_Manager.update(c.frames[i]);
            EXPECT_NEAR(node->getPositionX(), c.positions[i].x, 1e-4f) << "frame " << i + 1;
            EXPECT_NEAR(node->getPositionY(), c.positions[i].y, 1e-4f) << "frame " << i + 1;
        }
        EXPECT_EQ(node->getPosition(), Vec2(10.0f, 10.0f));
        EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), 0u);
    }
}

TEST_F(ActionTimingTest, LongChainsFinishInTheFrameTheirTotalTimeIsReached)
{
    // 30 runs of 0.1 s and 30 delays of 0.1 s, at 1/60 s a frame: 180 frames,
    // not one more, whatever rounding each run ends with.
    Node* node = makeNode({0.25f, 0.0f});
    // Starting from 0.25 with whole steps of 1, the positions at the end of each run are exact
    // floats, so the final 30.25 can be compared with equality.
    run(Repeat::create(MoveBy::create(0.1f, {1.0f, 0.0f}), 30), node);
    std::vector<FiniteTimeAction*> delays;
    for (int i = 0; i < 30; ++i) {
        delays.push_back(DelayTime::create(0.1f));
    }
    int firedIn = 0;
    int frame = 0;
    delays.push_back(CallFunc::create([&] { firedIn = frame; }));
    run(Sequence::create(delays), node);

    int ticks = 0;
    run(RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++ticks; })})), node);

    while (frame < 180) {
        ++frame;
        m_Manager.update(1.0f / 60.0f);
        // Each 0.1 s period is six frames, and the integer division gives the periods completed: 0
        // up to frame 5, 1 from frame 6 to 11, 30 at frame 180. Checking every frame catches a
        // tick that slips by one even if later ticks make up for it.
        EXPECT_EQ(ticks, frame / 6) << "frame " << frame;
        if (frame < 180) {
            // All three actions must last until frame 180. The assertion stops the test at the
            // first early finish instead of repeating the failure for each remaining frame.
            ASSERT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), 3u) << "frame " << frame;
        }
    }
    EXPECT_EQ(firedIn, 180);
    EXPECT_EQ(node->getPositionX(), 30.25f);
    EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), 1u); // the endless one
}
