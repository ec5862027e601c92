/*
 * Pins down how ActionManager steps, owns, pauses and drops actions, mostly with the fixture's
 * m_Manager driven by hand-made time steps. Lifetimes are checked by draining the autorelease
 * pool, so that the remaining references are the manager's, a parent's or the test's own. The
 * central test lets a callback change the running set in the middle of a step and compares the
 * state after two frames. Node positions and counters show which actions were stepped, and how
 * often.
 */
#include "ActionTestSupport.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

#include <functional>
#include <memory>
#include <string>

using namespace engine;
using ActionTests::ActionFixture;
using ActionTests::Tracked;

namespace {

class ActionManagerTest : public ActionFixture {};

// CallFunc takes no time and RepeatForever never finishes, so the function runs once per update
// until the action is removed.
FiniteTimeAction* everyStep(std::function<void()> function)
{
    return RepeatForever::create(CallFunc::create(std::move(function)));
}

} // namespace

TEST_F(ActionManagerTest, StepsActionsInTheOrderTheyWereAdded)
{
    std::string order;
    Node* first = makeNode();
    Node* second = makeNode();
    run(everyStep([&] { order += 'a'; }), first);
    run(everyStep([&] { order += 'b'; }), second);
    run(everyStep([&] { order += 'c'; }), first);
    step(2, 0.1f);
    // The third action shares a node with the first yet runs after the second. Stepping node by
    // node would give "acbacb".
    EXPECT_EQ(order, "abcabc");
}

TEST_F(ActionManagerTest, RunningActionsKeepThemselvesAndTheirNodeAlive)
{
    const int64_t before = Ref::liveCount();
    Node* node = makeNode();
    auto* move = MoveBy::create(0.2f, {10.0f, 0.0f});
    run(move, node);
    // Drops the pool's references, so the counts of 1 below are the manager's alone.
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(node->getReferenceCount(), 1u);
    EXPECT_EQ(move->getReferenceCount(), 1u);
    EXPECT_EQ(move->getTarget(), node);

    m_Manager.update(0.1f);
    // The two extra objects are the node and its move, halfway through its 0.2 seconds.
    EXPECT_EQ(Ref::liveCount(), before + 2);
    m_Manager.update(0.1f);
    // Done: stopped and dropped within the frame, so both are gone.
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(ActionManagerTest, FinishedActionsAreStoppedAndRemoved)
{
    RefPtr<Node> node = makeNode();
    RefPtr<Action> move = MoveBy::create(0.1f, {10.0f, 0.0f});
    run(move.get(), node.get());
    AutoreleasePool::getInstance().drain();
    // One reference is the RefPtr above, the other the manager's; after the move ends only the
    // first is left.
    EXPECT_EQ(move->getReferenceCount(), 2u);
    m_Manager.update(0.1f);
    EXPECT_TRUE(move->isDone());
    EXPECT_EQ(move->getTarget(), nullptr);
    // Stopping clears the current target but keeps the original one.
    EXPECT_EQ(move->getOriginalTarget(), node.get());
    EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node.get()), 0u);
    EXPECT_EQ(move->getReferenceCount(), 1u);
}

namespace {

// What a frame leaves behind in the callback world below.
struct State {
    // The fields from here on are given in this order by the brace lists of the case table.
    int before;     // steps of the action added before the callback on the same node
    int other;      // steps of another node's action, added after
    int fired;      // callbacks
    // The move adds 10 to x in a 0.1 second frame; y changes only if a callback starts a move of
    // its own.
    Vec2 position;  // of the callback's node: x from a move added after it
    size_t actions; // left on the callback's node
    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& out, const State& s)
{
    return out << "{before " << s.before << ", other " << s.other << ", fired " << s.fired << ", at (" << s.position.x
               << ", " << s.position.y << "), actions " << s.actions << "}";
}

// What a callback may act on. The pointers own nothing, and the three actions are filled in after
// the struct is made, so the callback must receive it by reference.
struct World {
    ActionManager* manager;
    Node* node;
    Action* before;
    Action* trigger;
    Action* after;
};

} // namespace

TEST_F(ActionManagerTest, CallbacksMayStopAndStartActionsDuringTheStep)
{
    struct Case {
        const char* name;
        std::function<void(World&)> callback;
        State afterFirst; // frame in which the callback runs
        State afterSecond;
    };
    // The order of a step is before, trigger, after, other. With a callback that did nothing, the
    // second frame would end at before 2, other 2, fired 1, x 20 and two actions, the finished
    // trigger being gone. An x of 0 after the first frame thus means that the change stopped the
    // later move within the same step.
    const Case cases[] = {
        {"stop every action of its own node",
         [](World& w) { w.manager->removeAllActionsFromTarget(w.node); },
         {1, 1, 1, {0, 0}, 0},
         {1, 2, 1, {0, 0}, 0}},
        {"stop an action stepped earlier this frame",
         [](World& w) { w.manager->removeAction(w.before); },
         {1, 1, 1, {10, 0}, 1},
         {1, 2, 1, {20, 0}, 1}},
        {"stop the action due next",
         [](World& w) { w.manager->removeAction(w.after); },
         {1, 1, 1, {0, 0}, 1},
         {2, 2, 1, {0, 0}, 1}},
        {"stop everything",
         [](World& w) { w.manager->removeAllActions(); },
         {1, 0, 1, {0, 0}, 0},
         {1, 0, 1, {0, 0}, 0}},
        // The new action starts stepping next frame.
        {"run another action on its node",
         [](World& w) {
             // Added during the first frame, it makes three actions with y still 0. In the second
             // it runs its full 0.1 seconds, reaches y 10 and is dropped, leaving two.
             w.manager->addAction(MoveBy::create(0.1f, {0.0f, 10.0f}), w.node, false);
         },
         {1, 1, 1, {10, 0}, 3},
         {2, 2, 1, {20, 10}, 2}},
        {"restart its own sequence",
         [](World& w) {
             // Removal must come first, since a running action is refused. The pool is not drained
             // in this test, so the pointer stays valid in between. The restarted delay ends in
             // the next frame, which makes fired 2 and keeps the count at three.
             w.manager->removeAction(w.trigger);
             w.manager->addAction(w.trigger, w.node, false);
         },
         {1, 1, 1, {10, 0}, 3},
         {2, 2, 2, {20, 0}, 3}},
        {"pause its node",
         [](World& w) { w.manager->pauseTarget(w.node); },
         {1, 1, 1, {0, 0}, 2},
         {1, 2, 1, {0, 0}, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State state{};
        Node* node = makeNode();
        Node* other = makeNode();
        World world{&m_Manager, node, nullptr, nullptr, nullptr};
        world.before = everyStep([&] { ++state.before; });
        // The delay equals one update, so the callback runs in the first frame, between the steps
        // of before and after.
        world.trigger = Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                              ++state.fired;
                                              c.callback(world);
                                          })});
        world.after = MoveBy::create(1.0f, {100.0f, 0.0f});
        // The order of these calls is the stepping order that the table relies on.
        run(world.before, node);
        run(world.trigger, node);
        run(world.after, node);
        run(everyStep([&] { ++state.other; }), other);

        auto observe = [&] {
            // Works on a copy, so state keeps nothing but the running counters.
            State seen = state;
            seen.position = node->getPosition();
            seen.actions = m_Manager.getNumberOfRunningActionsInTarget(node);
            return seen;
        };
        m_Manager.update(0.1f);
        EXPECT_EQ(observe(), c.afterFirst);
        m_Manager.update(0.1f);
        EXPECT_EQ(observe(), c.afterSecond);
        // The callbacks refer to this round's state and world, so they must be gone before the
        // next round.
        m_Manager.removeAllActions();
        // Undoes the pause left by the last case.
        m_Manager.resumeTarget(node);
    }
}

TEST_F(ActionManagerTest, ACallbackMayDestroyItsOwnNodeAndAnother)
{
    bool selfDestroyed = false;
    bool otherDestroyed = false;
    RefPtr<Node> parent = makeNode();
    // Tracked sets its flag when the node is destroyed, which shows the moment without touching
    // the node.
    Node* self = Tracked::create(&selfDestroyed);
    Node* doomed = Tracked::create(&otherDestroyed);
    parent->addChild(self);
    parent->addChild(doomed);
    int laterSteps = 0;
    Node* bystander = makeNode();

    run(MoveBy::create(1.0f, {5.0f, 0.0f}), self);
    run(Sequence::create({CallFunc::create([&] {
                              // Actions keep their node alive, so they have to go before
                              // removeFromParent can release the last reference. This call also
                              // removes the sequence that is running the lambda, whose captures
                              // are still read below; the manager must keep it alive until the
                              // call returns.
                              m_Manager.removeAllActionsFromTarget(self);
                              self->removeFromParent();
                              m_Manager.removeAllActionsFromTarget(doomed);
                              doomed->removeFromParent();
                          }),
                          MoveBy::create(1.0f, {5.0f, 0.0f})}),
        self);
    run(MoveBy::create(1.0f, {5.0f, 0.0f}), self);
    run(MoveBy::create(1.0f, {5.0f, 0.0f}), doomed);
    run(everyStep([&] { ++laterSteps; }), bystander);
    AutoreleasePool::getInstance().drain(); // the parent and the manager are the only owners now
    ASSERT_FALSE(selfDestroyed);

    m_Manager.update(0.1f);
    EXPECT_TRUE(selfDestroyed);
    EXPECT_TRUE(otherDestroyed);
    // The bystander comes after the removed actions and must still be stepped exactly once in that
    // frame.
    EXPECT_EQ(laterSteps, 1);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(ActionManagerTest, PausedTargetsDoNotStepAndResumeWhereTheyStopped)
{
    Node* node = makeNode();
    Node* other = makeNode();
    run(MoveBy::create(1.0f, {100.0f, 0.0f}), node);
    run(MoveBy::create(1.0f, {100.0f, 0.0f}), other);
    m_Manager.update(0.25f);
    m_Manager.pauseTarget(node);
    EXPECT_TRUE(m_Manager.isTargetPaused(node));
    step(2, 0.25f);
    // The node stays at its first quarter, 25, while the other covers three quarters.
    EXPECT_NEAR(node->getPositionX(), 25.0f, 1e-4f);
    EXPECT_NEAR(other->getPositionX(), 75.0f, 1e-4f);

    // An action added to a paused node waits too, whatever the flag says.
    run(MoveBy::create(0.5f, {0.0f, 10.0f}), node);
    m_Manager.update(0.25f);
    EXPECT_EQ(node->getPositionY(), 0.0f);

    m_Manager.resumeTarget(node);
    m_Manager.update(0.25f);
    // Paused time is not made up: one more quarter takes x from 25 to 50, and the new move is at
    // half of its 10.
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 5.0f, 1e-4f);
    EXPECT_EQ(other->getPositionX(), 100.0f);
}

TEST_F(ActionManagerTest, PauseStateBelongsToTheTarget)
{
    // Added paused, as a node that is not yet on the stage adds its actions.
    Node* offstage = makeNode();
    m_Manager.addAction(MoveBy::create(0.5f, {10.0f, 0.0f}), offstage, true);
    m_Manager.update(0.25f);
    EXPECT_EQ(offstage->getPositionX(), 0.0f);
    m_Manager.resumeTarget(offstage);
    m_Manager.update(0.25f);
    // Half of the 0.5 seconds gives 5; the update before the resume did not count.
    EXPECT_NEAR(offstage->getPositionX(), 5.0f, 1e-4f);

    // Paused before it has any action.
    Node* idle = makeNode();
    // The pause must be remembered for a node the manager has no actions for yet.
    m_Manager.pauseTarget(idle);
    run(MoveBy::create(0.5f, {10.0f, 0.0f}), idle);
    m_Manager.update(0.25f);
    EXPECT_EQ(idle->getPositionX(), 0.0f);

    // Removing all of a target's actions, as cleanup does, forgets the pause.
    m_Manager.removeAllActionsFromTarget(idle);
    EXPECT_FALSE(m_Manager.isTargetPaused(idle));
    run(MoveBy::create(0.5f, {10.0f, 0.0f}), idle);
    m_Manager.update(0.25f);
    EXPECT_NEAR(idle->getPositionX(), 5.0f, 1e-4f);
}

TEST_F(ActionManagerTest, TagsFindAndRemoveTheFirstMatch)
{
    Node* node = makeNode();
    Node* other = makeNode();
    // Returns the action so that it can be created and tagged in one expression.
    auto tagged = [](Action* action, int tag) {
        action->setTag(tag);
        return action;
    };
    Action* first = tagged(DelayTime::create(1.0f), 7);
    Action* second = tagged(DelayTime::create(1.0f), 7);
    Action* elsewhere = tagged(DelayTime::create(1.0f), 7);
    run(first, node);
    run(second, node);
    run(elsewhere, other);
    EXPECT_EQ(m_Manager.getActionByTag(7, node), first);
    EXPECT_EQ(m_Manager.getActionByTag(8, node), nullptr);

    // Holds the action so that its target can still be read after the manager lets go of it.
    RefPtr<Action> keep = first;
    m_Manager.removeActionByTag(7, node);
    EXPECT_EQ(keep->getTarget(), nullptr); // stopped
    EXPECT_EQ(m_Manager.getActionByTag(7, node), second);
    EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), 1u);
    // The same tag on another node is not affected.
    EXPECT_EQ(m_Manager.getActionByTag(7, other), elsewhere);
}

TEST_F(ActionManagerTest, RefusesAnActionThatIsAlreadyRunningAndNulls)
{
    std::string lines;
    // The sink writes to a local string, so it is removed before the test ends.
    const int sink = addLogSink([&](LogLevel, const std::string& line) { lines += line + "\n"; });
    Node* node = makeNode();
    Action* move = MoveBy::create(1.0f, {10.0f, 0.0f});
    run(move, node);
    run(move, node);
    // A running action is refused for a different node as well, not just for its own.
    run(move, makeNode());
    run(nullptr, node);
    run(DelayTime::create(1.0f), nullptr);
    removeLogSink(sink);
    EXPECT_EQ(m_Manager.getNumberOfRunningActionsInTarget(node), 1u);
    EXPECT_NE(lines.find("function:addAction"), std::string::npos) << lines;
    m_Manager.update(0.5f);
    // Half of the move gives 5; an action entered twice would have reached 10.
    EXPECT_NEAR(node->getPositionX(), 5.0f, 1e-4f); // stepped once a frame, not twice
}

TEST_F(ActionManagerTest, DestroyingTheManagerReleasesWhatItHeld)
{
    const int64_t before = Ref::liveCount();
    {
        // A manager of its own, so that its destructor runs at the end of the block and can be
        // observed.
        ActionManager manager;
        Node* node = makeNode();
        manager.addAction(RepeatForever::create(MoveBy::create(0.1f, {1.0f, 0.0f})), node, false);
        manager.addAction(DelayTime::create(1.0f), makeNode(), true);
        manager.update(0.05f);
        // Leaves the manager as the owner, so the live objects counted next are those it holds,
        // the paused action and its node included.
        AutoreleasePool::getInstance().drain();
        EXPECT_GT(Ref::liveCount(), before);
    }
    EXPECT_EQ(Ref::liveCount(), before);
}
