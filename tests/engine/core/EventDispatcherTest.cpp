/*
 * Sends simulated touches, keys and custom events through the dispatcher and checks who hears them
 * and in what order. Listeners append letters to a shared log, lower case when a touch begins and
 * upper case when it ends, so one string shows order, claiming and swallowing together. Several
 * tests change the listeners or the node tree from inside a callback, which the dispatcher has to
 * survive while it is still delivering. The scene is already running when a test starts, since
 * listeners on nodes outside it are not called.
 */
#include "engine/events/EventDispatcher.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Scene = Scene::create();
        m_Driver.runScene(m_Scene);
    }

    EventDispatcher& dispatcher() { return *m_Driver.director()->getEventDispatcher(); }

    // A node at `z` under `parent` whose listener records `name` for each phase.
    EventListenerTouchOneByOne* listen(Node* parent, int z, char name, bool claim, bool swallow)
    {
        Node* node = Node::create();
        parent->addChild(node, z);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claim](Touch*) {
            m_Log += name;
            return claim;
        };
        // Runs only for a listener that claimed the touch, so a capital in the log is proof of a
        // claim.
        listener->onTouchEnded = [this, name](Touch*) { m_Log += static_cast<char>(std::toupper(name)); };
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    HeadlessDriver m_Driver;
    Scene* m_Scene = nullptr;
    std::string m_Log;
};

} // namespace

TEST_F(EventDispatcherTest, FrontMostNodeIsAskedFirst)
{
    Node* back = Node::create();
    Node* front = Node::create();
    m_Scene->addChild(back, 1);
    m_Scene->addChild(front, 2);
    listen(back, 0, 'a', false, false);
    listen(front, -1, 'b', false, false); // behind its parent, still in front of `back`
    listen(front, 3, 'c', false, false);
    listen(back, 10, 'd', false, false); // high z, but under a parent drawn earlier
    // The listening nodes are drawn in the order a, d, b, c, and a touch visits them in reverse.
    // Position in the tree decides before z does: d has z 10 but loses to b at -1, because its
    // parent is drawn earlier. Nobody claims, so all four are asked and no capitals follow.
    m_Driver.tap({10.0f, 10.0f});
    EXPECT_EQ(m_Log, "cbda");
}

TEST_F(EventDispatcherTest, SwallowingAndClaiming)
{
    struct Case {
        bool frontClaims;
        bool frontSwallows;
        std::string expected;
    };
    const Case cases[] = {
        {true, true, "fF"},    // claimed and swallowed: nothing behind hears it
        {true, false, "fbFB"}, // claimed, not swallowed: both get their ended
        {false, true, "fbB"},  // not claimed: no ended for the front, swallowing moot
    };
    for (const Case& c : cases) {
        Node* group = Node::create();
        m_Scene->addChild(group);
        // The listener behind would always claim, so its absence from the log can only come from
        // the front one swallowing the touch.
        listen(group, 1, 'b', true, true);
        listen(group, 2, 'f', c.frontClaims, c.frontSwallows);
        m_Log.clear();
        m_Driver.tap({0.0f, 0.0f});
        EXPECT_EQ(m_Log, c.expected);
        // Takes this case's listeners out of the running scene, or they would also hear the next
        // case's tap.
        group->removeFromParent();
    }
}

TEST_F(EventDispatcherTest, ListenerRemovedDuringDeliveryHearsNothingMore)
{
    EventListenerTouchOneByOne* behind = listen(m_Scene, 1, 'b', true, true);
    EventListenerTouchOneByOne* front = listen(m_Scene, 2, 'f', false, false);
    front->onTouchBegan = [this, behind](Touch*) {
        m_Log += 'f';
        // The front listener does not claim, so without this removal the touch would go on to the
        // one behind and the log would read "fb".
        dispatcher().removeEventListener(behind);
        return false;
    };
    m_Driver.tap({0.0f, 0.0f});
    EXPECT_EQ(m_Log, "f");
}

TEST_F(EventDispatcherTest, NodeDestroyedDuringItsOwnCallback)
{
    Node* node = Node::create();
    m_Scene->addChild(node);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*) { return true; };
    // The node goes away while the callback of its own listener is still running, so the
    // dispatcher must not depend on either of them surviving the call.
    listener->onTouchEnded = [node](Touch*) { node->removeFromParent(); };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);
    m_Driver.tap({0.0f, 0.0f});
    // The counts are read after a further frame, which leaves room for clean-up that waits until
    // delivery is over.
    m_Driver.step();
    EXPECT_EQ(m_Scene->getChildrenCount(), 0u);
    EXPECT_EQ(dispatcher().getListenerCount(), 0u);
    m_Driver.tap({0.0f, 0.0f}); // nothing left to hear it, nothing dangling
}

TEST_F(EventDispatcherTest, ListenersOfNodesOutsideTheSceneHearNothing)
{
    Node* detached = Node::create();
    // No parent holds this node, so the test keeps its own reference until the release at the end.
    detached->retain();
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*) {
        m_Log += 'x';
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, detached);
    m_Driver.tap({0.0f, 0.0f});
    EXPECT_EQ(m_Log, "");
    detached->release();
}

TEST_F(EventDispatcherTest, CustomEventsInRegistrationOrderAndNested)
{
    dispatcher().addCustomEventListener("outer", [this] {
        m_Log += '1';
        dispatcher().dispatchCustomEvent("inner");
    });
    EventListenerCustom* second = dispatcher().addCustomEventListener("outer", [this] { m_Log += '2'; });
    dispatcher().addCustomEventListener("inner", [this, second] {
        m_Log += 'i';
        dispatcher().removeEventListener(second);
        // Added during delivery: hears the next event only.
        dispatcher().addCustomEventListener("outer", [this] { m_Log += '3'; });
    });
    dispatcher().dispatchCustomEvent("outer");
    // The nested event is delivered in full before the outer one goes on. By then the second
    // listener has been removed, so '2' is never written, and the one just added does not join
    // this round.
    EXPECT_EQ(m_Log, "1i");
    m_Log.clear();
    dispatcher().dispatchCustomEvent("outer");
    // This '3' comes from the listener added in the first round. The one added in this round has
    // to wait, or the log would end in "33".
    EXPECT_EQ(m_Log, "1i3");
    dispatcher().removeCustomEventListeners("outer");
    m_Log.clear();
    dispatcher().dispatchCustomEvent("outer");
    EXPECT_EQ(m_Log, "");
}

TEST_F(EventDispatcherTest, BackKeyReachesEveryKeyListener)
{
    for (char name : {'a', 'b'}) {
        Node* node = Node::create();
        m_Scene->addChild(node);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this, name](KeyCode key) {
            if (key == KeyCode::Back) {
                m_Log += name;
            }
        };
        dispatcher().addEventListenerWithSceneGraphPriority(keys, node);
    }
    m_Driver.keyRelease(KeyCode::Back);
    // Both nodes have the same z, so the one added later is in front and hears the key first. Keys
    // are not claimed, and the other still gets its turn.
    EXPECT_EQ(m_Log, "ba");
    // Pins the number as well as the name, so inserting a key before this one in the enum fails
    // here.
    EXPECT_EQ(static_cast<int>(KeyCode::Back), 6);
}

TEST_F(EventDispatcherTest, TouchMovesGoToTheClaimer)
{
    auto* listener = listen(m_Scene, 1, 'a', true, true);
    Vec2 moved;
    listener->onTouchMoved = [&moved](Touch* touch) { moved = touch->getDelta(); };
    m_Driver.touchBegin({10.0f, 10.0f});
    m_Driver.touchMove({30.0f, 5.0f});
    // The delta is measured from the previous point, here where the touch began: 30 - 10 = 20 and
    // 5 - 10 = -5.
    EXPECT_EQ(moved, Vec2(20.0f, -5.0f));
    m_Driver.touchEnd({30.0f, 5.0f});
    EXPECT_EQ(m_Log, "aA");
}
