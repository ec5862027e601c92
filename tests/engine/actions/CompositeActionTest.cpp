/*
 * Exercises actions built from other actions: sequences, spawns, repeats and their clones.
 * Callbacks placed inside the composites leave a trace, as a string, a counter or a frame number,
 * which shows the order and the step in which the parts ran. The clone test runs an original and
 * its copy on two equal nodes in the same manager and compares the nodes after each frame, while
 * the last test checks what happens when a part cannot be copied.
 */
#include "ActionTestSupport.h"
#include "engine/actions/Actions.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using ActionTests::ActionFixture;

namespace {

class CompositeActionTest : public ActionFixture {};

// An action kind that knows no way to copy itself.
class Opaque : public ActionInterval {
public:
    // Hands the new action to the autorelease pool, so the caller owns no reference and the
    // fixture's leak check still balances.
    static Opaque* create()
    {
        auto* action = new Opaque;
        action->autorelease();
        return action;
    }

private:
    Opaque() : ActionInterval(0.1f) {}
};

} // namespace

TEST_F(CompositeActionTest, SequenceRunsItsActionsInOrderEachFromWhereThePreviousEnded)
{
    Node* node = makeNode({1.0f, 2.0f});
    Vec2 seenAt;
    // Starts as true so that reading false later shows two things: the callback ran, and it ran
    // after Hide.
    bool seenVisible = true;
    // Null entries are skipped and add no time, which leaves two moves of 0.1 s and a duration of
    // 0.2 s.
    auto* sequence = Sequence::create({nullptr, MoveTo::create(0.1f, {10.0f, 0.0f}), nullptr,
                                       MoveBy::create(0.1f, {0.0f, 10.0f}), Hide::create(), CallFunc::create([&] {
                                           seenAt = node->getPosition();
                                           seenVisible = node->isVisible();
                                       })});
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.2f);
    run(sequence, node);
    m_Manager.update(0.1f);
    // The first move has ended exactly here and the instants have not run, so the node is still
    // visible. The second move must start from (10, 0), which puts the callback at (10, 10).
    EXPECT_EQ(node->getPosition(), Vec2(10.0f, 0.0f));
    EXPECT_TRUE(node->isVisible());
    m_Manager.update(0.1f);
    EXPECT_EQ(seenAt, Vec2(10.0f, 10.0f));
    EXPECT_FALSE(seenVisible);
    EXPECT_TRUE(sequence->isDone());
}

TEST_F(CompositeActionTest, InstantsAndNestedSequencesFinishWithinOneStep)
{
    std::string calls;
    auto mark = [&calls](char c) { return CallFunc::create([&calls, c] { calls += c; }); };
    Node* node = makeNode();
    run(Sequence::create({mark('a'), mark('b'), Show::create(), mark('c')}), node);
    // Instant actions take no time, so a zero-length step has to run the whole chain instead of
    // one link per frame.
    m_Manager.update(0.0f);
    EXPECT_EQ(calls, "abc");

    calls.clear();
    run(Sequence::create({Sequence::create({DelayTime::create(0.1f), mark('A')}), DelayTime::create(0.1f), mark('B'),
                          Spawn::create({DelayTime::create(0.04f), mark('C')}), mark('D'), DelayTime::create(0.1f),
                          mark('E')}),
        node);
    // On the sequence's own clock, A falls at 0.1 s, B at 0.2 s, C at the start of the spawn, D
    // when the spawn's 0.04 s delay ends at 0.24 s, and E at 0.34 s. A step of 0.25 s therefore
    // crosses both nesting levels and stops short of E, which the next 0.1 s reaches.
    m_Manager.update(0.25f);
    EXPECT_EQ(calls, "ABCD");
    m_Manager.update(0.1f);
    EXPECT_EQ(calls, "ABCDE");
    EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), 0u);
}

TEST_F(CompositeActionTest, EmptyListsFinishAtOnce)
{
    Node* node = makeNode();
    // Creating a composite from nothing yields an action that can be run, not null, and it leaves
    // the manager on its first step.
    run(Sequence::create({}), node);
    run(Sequence::create({nullptr, nullptr}), node);
    run(Spawn::create({}), node);
    run(Spawn::createWithTwoActions(nullptr, nullptr), node);
    int calls = 0;
    // A null first half must not take the second half down with it.
    run(Sequence::createWithTwoActions(nullptr, CallFunc::create([&] { ++calls; })), node);
    m_Manager.update(0.0f);
    EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), 0u);
    EXPECT_EQ(calls, 1);
}

TEST_F(CompositeActionTest, SpawnRunsSideBySideUntilTheLongestEnds)
{
    Node* node = makeNode();
    node->setOpacity(200);
    int doneIn = 0;
    int frame = 0;
    auto* spawn =
        Spawn::create({MoveBy::create(0.1f, {10.0f, 0.0f}), FadeTo::create(0.2f, 0), ScaleTo::create(0.15f, 2.0f)});
    EXPECT_FLOAT_EQ(spawn->getDuration(), 0.2f);
    run(Sequence::create({spawn, CallFunc::create([&] { doneIn = frame; })}), node);
    while (frame < 12) {
        ++frame;
        m_Manager.update(1.0f / 60.0f);
        // Frame 6 is 0.1 s in. The move has just ended, the fade is halfway from 200 to 0, give or
        // take one step of rounding, and the scale has covered 0.1 / 0.15 of the way from 1 to 2,
        // about 1.667.
        if (frame == 6) {
            EXPECT_EQ(node->getPositionX(), 10.0f);
            EXPECT_NEAR(node->getOpacity(), 100, 1);
            EXPECT_NEAR(node->getScaleX(), 1.0f + 0.1f / 0.15f, 1e-4f);
        }
    }
    // The callback follows the spawn in the sequence, so frame 12, or 0.2 s, shows that the spawn
    // lasted as long as its longest part.
    EXPECT_EQ(doneIn, 12);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getScaleX(), 2.0f);
}

TEST_F(CompositeActionTest, RepeatRunsExactlyItsCountOfTimes)
{
    // One row: how often to repeat, the length of one run, and the call count expected after each
    // frame. Frames beyond doneAfter check that a finished repeat makes no further calls.
    struct Case {
        const char* name;
        unsigned times;
        float period; // of the repeated delay-then-call
        std::vector<float> frames;
        std::vector<int> counts; // after each frame
        size_t doneAfter;        // frames
    };
    // With half periods every second frame completes a run, giving 0, 1, 1, 2, 2, 3, and the
    // seventh frame adds nothing. The 0.35 s frame has room for three runs and its spare 0.05 s is
    // dropped. A count of zero ends on the first step without a call, and five runs of no length
    // all fit in one empty step.
    const Case cases[] = {
        {"half periods", 3, 0.1f, {0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f}, {0, 1, 1, 2, 2, 3, 3}, 6},
        {"one long frame stops at the count", 3, 0.1f, {0.35f, 0.1f}, {3, 3}, 1},
        {"zero times", 0, 0.1f, {0.0f, 1.0f}, {0, 0}, 1},
        {"instant runs", 5, 0.0f, {0.0f, 0.1f}, {5, 5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = makeNode();
        int count = 0;
        auto* once = Sequence::create({DelayTime::create(c.period), CallFunc::create([&] { ++count; })});
        auto* repeat = Repeat::create(once, c.times);
        EXPECT_FLOAT_EQ(repeat->getDuration(), c.period * static_cast<float>(c.times));
        run(repeat, node);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            m_Manager.update(c.frames[i]);
            EXPECT_EQ(count, c.counts[i]) << "frame " << i + 1;
            EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), i + 1 >= c.doneAfter ? 0u : 1u)
                << "frame " << i + 1;
        }
    }
    // Unlike the lists above, a repeat has no meaning without an inner action, so create returns
    // null.
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
}

TEST_F(CompositeActionTest, RepeatForeverNeverFinishes)
{
    Node* node = makeNode();
    int ticks = 0;
    run(RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++ticks; })})), node);
    int instantTicks = 0;
    // An inner action without duration could loop endlessly within one step, so it is expected to
    // run once per update, however long the frame.
    run(RepeatForever::create(CallFunc::create([&] { ++instantTicks; })), node);
    run(RepeatForever::create(MoveBy::create(0.5f, {10.0f, 0.0f})), node);

    m_Manager.update(0.55f); // several runs in one frame
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(instantTicks, 1); // a run that takes no time runs once a step
    // The move covers 10 every 0.5 s, so 0.55 s holds one full run plus a tenth of the next: 10 +
    // 1 = 11.
    EXPECT_NEAR(node->getPositionX(), 11.0f, 1e-4f);
    // 0.55 s plus 87 / 60 = 1.45 s makes 2.0 s: 20 periods of 0.1 s, 1 + 87 = 88 steps for the
    // instant, and 4 moves of 10.
    step(87, 1.0f / 60.0f); // to 2.0 s
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(instantTicks, 88);
    EXPECT_NEAR(node->getPositionX(), 40.0f, 1e-3f);
    EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), 3u);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

namespace {

// The node state that the actions in the clone test can change. The defaulted comparison is exact
// for floats too, so a clone has to follow the same arithmetic as its original, not just end up
// close.
struct Snapshot {
    Vec2 position;
    uint8_t opacity;
    float scaleX, scaleY, rotation;
    bool visible;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshotOf(const Node* node)
{
    return {node->getPosition(), node->getOpacity(),  node->getScaleX(),
            node->getScaleY(),   node->getRotation(), node->isVisible()};
}

} // namespace

TEST_F(CompositeActionTest, ClonesRepeatTheOriginalOnAnotherNode)
{
    int calls = 0;
    const BezierConfig curve{{0.0f, 50.0f}, {30.0f, 50.0f}, {30.3f, -7.7f}};
    // Each pair: the original, and a clone taken through the concrete type.
    using Factory = std::function<std::pair<Action*, Action*>()>;
    // Generic so that clone is called on the concrete type, before both pointers are narrowed to
    // Action.
    auto pairOf = [](auto* action) { return std::pair<Action*, Action*>(action, action->clone()); };
    const std::vector<std::pair<const char*, Factory>> cases = {
        {"MoveBy",
         [&] {
             return pairOf(MoveBy::create(0.3f, {10.1f, 3.3f}));
         }},
        {"MoveTo",
         [&] {
             return pairOf(MoveTo::create(0.3f, {-10.1f, 3.3f}));
         }},
        {"JumpBy",
         [&] {
             return pairOf(JumpBy::create(0.3f, {10.1f, 3.3f}, 20.0f, 2));
         }},
        {"JumpTo",
         [&] {
             return pairOf(JumpTo::create(0.3f, {-10.1f, 3.3f}, 20.0f, 3));
         }},
        {"BezierBy", [&] { return pairOf(BezierBy::create(0.3f, curve)); }},
        {"BezierTo", [&] { return pairOf(BezierTo::create(0.3f, curve)); }},
        {"FadeIn", [&] { return pairOf(FadeIn::create(0.3f)); }},
        {"FadeOut", [&] { return pairOf(FadeOut::create(0.3f)); }},
        {"FadeTo", [&] { return pairOf(FadeTo::create(0.3f, 77)); }},
        {"ScaleTo", [&] { return pairOf(ScaleTo::create(0.3f, 1.5f, 0.5f)); }},
        {"ScaleBy", [&] { return pairOf(ScaleBy::create(0.3f, 3.0f, 0.25f)); }},
        {"RotateTo", [&] { return pairOf(RotateTo::create(0.3f, 200.0f)); }},
        {"RotateBy", [&] { return pairOf(RotateBy::create(0.3f, -450.0f)); }},
        {"Hide", [&] { return pairOf(Hide::create()); }},
        {"Sequence",
         [&] {
             return pairOf(
                 Sequence::create({MoveBy::create(0.1f, {5.0f, 0.0f}), Hide::create(), DelayTime::create(0.1f),
                                   Show::create(), CallFunc::create([&] { ++calls; }), RotateBy::create(0.1f, 30.0f)}));
         }},
        {"Spawn",
         [&] {
             return pairOf(Spawn::create({MoveBy::create(0.3f, {5.0f, 0.0f}), FadeOut::create(0.2f)}));
         }},
        {"Repeat",
         [&] {
             return pairOf(Repeat::create(JumpBy::create(0.1f, {3.0f, 0.0f}, 5.0f, 1), 3));
         }},
        {"RepeatForever", [&] { return pairOf(RepeatForever::create(ScaleBy::create(0.2f, 1.5f))); }},
    };
    for (const auto& [name, factory] : cases) {
        SCOPED_TRACE(name);
        auto [original, copy] = factory();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, original);
        // The copy must already be in the pool, as with create. Otherwise the caller would have to
        // release it and the leak check at the end would fail.
        EXPECT_TRUE(AutoreleasePool::getInstance().contains(copy));
        Node* a = makeNode({1.0f, 2.0f});
        Node* b = makeNode({1.0f, 2.0f});
        // An opacity of 100 lies between the ends of FadeIn and FadeOut. At the default 255 a
        // finished FadeIn would leave its node equal to the untouched one and fail the check
        // below.
        a->setOpacity(100);
        b->setOpacity(100);
        run(original, a);
        run(copy, b);
        // Ten frames of 1/30 s make 0.333 s, past the 0.3 s of the longest finite case, so the
        // landing is compared as well as the path.
        for (int i = 0; i < 10; ++i) {
            m_Manager.update(1.0f / 30.0f);
            ASSERT_EQ(snapshotOf(a), snapshotOf(b)) << "frame " << i + 1;
        }
        Node* untouched = makeNode({1.0f, 2.0f});
        untouched->setOpacity(100);
        // Guards against an empty pass: two actions that do nothing would also keep their nodes
        // equal.
        EXPECT_NE(snapshotOf(a), snapshotOf(untouched));
        // The RepeatForever pair would otherwise keep running into the next case.
        m_Manager.removeAllActions();
    }
    // One call from the original sequence and one from its clone, so the copied callback still
    // reaches the same counter.
    EXPECT_EQ(calls, 2);
}

// A composite that cannot copy one of its parts gives up as a whole instead of returning a shorter
// copy. In the Repeat line the null has to pass through two levels, from the inner sequence to the
// repeat.
TEST_F(CompositeActionTest, CompositesOfUncopyableActionsCloneToNull)
{
    EXPECT_EQ(Sequence::create({MoveBy::create(0.1f, {1.0f, 0.0f}), Opaque::create()})->clone(), nullptr);
    EXPECT_EQ(Spawn::create({Opaque::create()})->clone(), nullptr);
    EXPECT_EQ(Repeat::create(Sequence::create({Opaque::create()}), 2)->clone(), nullptr);
    EXPECT_EQ(RepeatForever::create(Opaque::create())->clone(), nullptr);
}
