/*
 * Runs finite-time actions on real nodes, stepping a manager by hand, and compares the node's
 * position, opacity, scale or rotation with worked-out values. Each table row goes through two
 * passes: two half-second frames that check the midpoint, then sixty frames of 1/60 s that check
 * the landing. Midpoints are compared with a tolerance but end values with plain equality, so an
 * action has to land on its target rather than near it. Two further tests cover several moves
 * sharing one node and a position changed from outside while a move is under way.
 */
#include "ActionTestSupport.h"
#include "engine/actions/Actions.h"

#include <array>
#include <functional>

using namespace engine;
using ActionTests::ActionFixture;

namespace {

class ActionPathTest : public ActionFixture {};

// The tolerance absorbs float rounding at points along the way. End points are compared with
// EXPECT_EQ instead, so this helper would be too lenient for them.
void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// One row of the path table. The action comes from a factory rather than a pointer because each
// row needs two fresh ones, one per node.
struct PathCase {
    const char* name;
    std::function<FiniteTimeAction*()> make; // a 1 s action
    Vec2 start;
    Vec2 half; // where the node is at 0.5 s
    Vec2 end;  // exactly
};

} // namespace

TEST_F(ActionPathTest, PathsPassTheirMidpointsAndEndExactly)
{
    // Used by BezierBy as offsets from the start. At half time the offset is x = (0 + 0 + 300 +
    // 100) / 8 = 50 and y = (0 + 300 + 300 + 0) / 8 = 75, so a node starting at (10, 10) is
    // expected at (60, 85).
    const BezierConfig arch{{0.0f, 100.0f}, {100.0f, 100.0f}, {100.0f, 0.0f}};
    // Used by BezierTo as absolute points, with the node's start as P0. From (100.3, 7.1) the
    // half-time x is (100.3 + 0 + 300 + 0.3) / 8 = 50.075 and y is (7.1 + 300 + 300 + 1.9) / 8 =
    // 76.125.
    const BezierConfig archTo{{0.0f, 100.0f}, {100.0f, 100.0f}, {0.3f, 1.9f}};
    const PathCase cases[] = {
        {"MoveBy",
         [] {
             return MoveBy::create(1.0f, {20.3f, -7.9f});
         },
         {100.3f, 7.1f},
         {110.45f, 3.15f},
         Vec2(100.3f, 7.1f) + Vec2(20.3f, -7.9f)},
        // Ends where start + (end - start) would miss in float.
        {"MoveTo",
         [] {
             return MoveTo::create(1.0f, {0.3f, 33.3f});
         },
         {7.1f, 100.3f},
         {3.7f, 66.8f},
         {0.3f, 33.3f}},
        // Two hops: on the ground at half time, 50 up at a quarter.
        {"JumpBy",
         [] {
             return JumpBy::create(1.0f, {100.0f, 0.0f}, 50.0f, 2);
         },
         {10.0f, 20.0f},
         {60.0f, 20.0f},
         {110.0f, 20.0f}},
        {"JumpBy one hop",
         [] {
             // A single hop peaks at half time, on top of half the straight move: 1.1 + 10 / 2 +
             // 50 = 56.1.
             return JumpBy::create(1.0f, {0.0f, 10.0f}, 50.0f, 1);
         },
         {3.3f, 1.1f},
         {3.3f, 56.1f},
         Vec2(3.3f, 1.1f) + Vec2(0.0f, 10.0f)},
        // The pop-up jump: back where it began, or it would climb.
        {"JumpBy in place",
         [] {
             return JumpBy::create(1.0f, {0.0f, 0.0f}, 50.0f, 1);
         },
         {320.1f, 530.7f},
         {320.1f, 580.7f},
         {320.1f, 530.7f}},
        {"JumpTo",
         [] {
             // The height is added to the straight line between start and target: y is (1.1 + 3.3)
             // / 2 + 30 = 32.2 at half time.
             return JumpTo::create(1.0f, {-10.1f, 3.3f}, 30.0f, 1);
         },
         {10.3f, 1.1f},
         {0.1f, 32.2f},
         {-10.1f, 3.3f}},
        // B(0.5) = (P0 + 3 P1 + 3 P2 + P3) / 8.
        {"BezierBy", [arch] { return BezierBy::create(1.0f, arch); }, {10.0f, 10.0f}, {60.0f, 85.0f}, {110.0f, 10.0f}},
        {"BezierTo",
         [archTo] { return BezierTo::create(1.0f, archTo); },
         {100.3f, 7.1f},
         {50.075f, 76.125f},
         {0.3f, 1.9f}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* halves = makeNode(c.start);
        run(c.make(), halves);
        m_Manager.update(0.5f);
        expectNear(halves->getPosition(), c.half);
        m_Manager.update(0.5f);
        // Exact on purpose. For relative moves the table writes the end as the float sum start +
        // delta, so the action has to produce that same rounded sum.
        EXPECT_EQ(halves->getPosition(), c.end);

        // Frame times that sum to the duration only up to rounding.
        Node* frames = makeNode(c.start);
        run(c.make(), frames);
        step(59, 1.0f / 60.0f);
        // After 59 of 60 frames the node must still be short of the end; otherwise an action that
        // finished a frame early would pass the next check.
        EXPECT_NE(frames->getPosition(), c.end);
        m_Manager.update(1.0f / 60.0f);
        EXPECT_EQ(frames->getPosition(), c.end);
        EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(frames), 0u);
    }
}

TEST_F(ActionPathTest, MovesOnOneNodeAddUp)
{
    // The moves overlap but have different lengths: the 0.2 s one ends at frame 12 while the
    // others run on to frame 18. If each wrote an absolute position computed from its own start,
    // the last writer would wipe out the rest. Together they give (10 + 30, 10 - 20) = (40, -10),
    // the jump adding nothing once it lands.
    Node* node = makeNode({10.0f, 10.0f});
    run(MoveBy::create(0.3f, {30.0f, 0.0f}), node);
    run(MoveBy::create(0.2f, {0.0f, -20.0f}), node);
    run(JumpBy::create(0.3f, {0.0f, 0.0f}, 40.0f, 3), node);
    step(18, 1.0f / 60.0f);
    expectNear(node->getPosition(), {40.0f, -10.0f});
    EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), 0u);
}

TEST_F(ActionPathTest, MovesCarryPositionChangesMadeMeanwhile)
{
    Node* node = makeNode({0.0f, 0.0f});
    run(MoveBy::create(1.0f, {100.0f, 0.0f}), node);
    Node* other = makeNode({0.0f, 0.0f});
    run(MoveTo::create(1.0f, {100.0f, 0.0f}), other);
    m_Manager.update(0.5f);
    // Both moves are at x = 50 here. Changing y from outside must survive the later steps, so a
    // move may not restore the y it started from.
    node->setPositionY(50.0f);
    other->setPositionY(50.0f);
    m_Manager.update(0.25f);
    expectNear(node->getPosition(), {75.0f, 50.0f});
    m_Manager.update(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(100.0f, 50.0f));
    // MoveTo keeps the outside change too: it was asked for y = 0 but ends at 50, because the
    // shift of 50 made on the way is carried along.
    EXPECT_EQ(other->getPosition(), Vec2(100.0f, 50.0f));
}

namespace {

// One row of the property table. Values are pairs so that scale fits; opacity and rotation leave
// the second slot at 0 in both the reading and the expectation.
struct PropertyCase {
    const char* name;
    std::function<void(Node*)> prepare;
    std::function<FiniteTimeAction*()> make; // a 1 s action
    std::function<std::array<float, 2>(const Node*)> read;
    std::array<float, 2> half;
    std::array<float, 2> end; // exactly
};

std::array<float, 2> opacityOf(const Node* node)
{
    return {static_cast<float>(node->getOpacity()), 0.0f};
}
std::array<float, 2> scaleOf(const Node* node)
{
    return {node->getScaleX(), node->getScaleY()};
}
std::array<float, 2> rotationOf(const Node* node)
{
    return {node->getRotation(), 0.0f};
}

} // namespace

TEST_F(ActionPathTest, FadesScalesAndRotationsEndExactly)
{
    // The opacity midpoints of 128 are 127.5 rounded to a whole step. In the flipping row the y
    // scale goes from 2 to 2 * -1 = -2 and so passes 0 at half time, while its x end is written as
    // 0.3f * 3.0f to get the same float product as the action, which 0.9f need not equal.
    const PropertyCase cases[] = {
        {"FadeOut", [](Node*) {}, [] { return FadeOut::create(1.0f); }, opacityOf, {128.0f, 0.0f}, {0.0f, 0.0f}},
        {"FadeIn from nothing",
         [](Node* n) { n->setOpacity(0); },
         [] { return FadeIn::create(1.0f); },
         opacityOf,
         {128.0f, 0.0f},
         {255.0f, 0.0f}},
        {"FadeTo from half",
         [](Node* n) { n->setOpacity(100); },
         [] { return FadeTo::create(1.0f, 200); },
         opacityOf,
         {150.0f, 0.0f},
         {200.0f, 0.0f}},
        {"ScaleTo uniform",
         [](Node*) {},
         [] { return ScaleTo::create(1.0f, 2.0f); },
         scaleOf,
         {1.5f, 1.5f},
         {2.0f, 2.0f}},
        {"ScaleTo per axis",
         [](Node* n) { n->setScale(0.3f, 0.7f); },
         [] { return ScaleTo::create(1.0f, 1.1f, 0.1f); },
         scaleOf,
         {0.7f, 0.4f},
         {1.1f, 0.1f}},
        {"ScaleBy",
         [](Node* n) { n->setScale(3.0f); },
         [] { return ScaleBy::create(1.0f, 0.5f); },
         scaleOf,
         {2.25f, 2.25f},
         {1.5f, 1.5f}},
        {"ScaleBy flips",
         [](Node* n) { n->setScale(0.3f, 2.0f); },
         [] { return ScaleBy::create(1.0f, 3.0f, -1.0f); },
         scaleOf,
         {0.6f, 0.0f},
         {0.3f * 3.0f, -2.0f}},
        {"RotateBy",
         [](Node* n) { n->setRotation(10.0f); },
         [] { return RotateBy::create(1.0f, 90.0f); },
         rotationOf,
         {55.0f, 0.0f},
         {100.0f, 0.0f}},
        // The short way round, through 360, and ending on the value asked for.
        {"RotateTo across zero",
         [](Node* n) { n->setRotation(350.0f); },
         [] { return RotateTo::create(1.0f, 10.0f); },
         rotationOf,
         {360.0f, 0.0f},
         {10.0f, 0.0f}},
        {"RotateTo backwards",
         [](Node* n) { n->setRotation(30.0f); },
         [] { return RotateTo::create(1.0f, -60.3f); },
         rotationOf,
         {-15.15f, 0.0f},
         {-60.3f, 0.0f}},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* halves = makeNode();
        // The starting value has to be set before the action is run, since relative actions and
        // midpoints are measured from it.
        c.prepare(halves);
        run(c.make(), halves);
        m_Manager.update(0.5f);
        const auto half = c.read(halves);
        EXPECT_NEAR(half[0], c.half[0], 1e-4f);
        EXPECT_NEAR(half[1], c.half[1], 1e-4f);
        m_Manager.update(0.5f);
        EXPECT_EQ(c.read(halves), c.end);

        Node* frames = makeNode();
        c.prepare(frames);
        run(c.make(), frames);
        // The summed 1/60 s frames may differ slightly from 1 s, yet the action must be finished
        // and dropped in the sixtieth frame, not one later.
        step(60, 1.0f / 60.0f);
        EXPECT_EQ(c.read(frames), c.end);
        EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(frames), 0u);
    }
}
