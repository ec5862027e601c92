/*
 * Checks that a node can be taken out of the scene by an action running on it. The headless driver
 * steps the director, which runs the actions of nodes in the scene, and a tracked node sets a flag
 * when it is destroyed. The tests then look for what must not happen, such as later actions of the
 * removed node still running or other nodes being disturbed.
 */
#include "ActionTestSupport.h"

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

using namespace engine;
using ActionTests::Tracked;

namespace {

// Removal with cleanup goes through the node and the director's own action
// manager, so these run in a scene on the director.
class RemoveSelfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Scene = Scene::create();
        m_Driver.runScene(m_Scene);
    }

    HeadlessDriver m_Driver;
    Scene* m_Scene = nullptr;
};

} // namespace

TEST_F(RemoveSelfTest, RemovesTheNodeAndEndsItsActionsWithoutTouchingOthers)
{
    bool destroyed = false;
    int afterRemoval = 0;
    int bystanderSteps = 0;
    Node* node = Tracked::create(&destroyed);
    m_Scene->addChild(node);
    Node* bystander = Node::create();
    m_Scene->addChild(bystander);

    node->runAction(MoveBy::create(1.0f, {100.0f, 0.0f}));
    node->runAction(
        Sequence::create({DelayTime::create(0.06f), RemoveSelf::create(), CallFunc::create([&] { ++afterRemoval; })}));
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
    bystander->runAction(RepeatForever::create(CallFunc::create([&] { ++bystanderSteps; })));

    // Three frames are 0.05 s, short of the 0.06 s delay; the fourth brings 0.067 s and triggers
    // the removal.
    m_Driver.step(3, 1.0f / 60.0f);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    m_Driver.step(1, 1.0f / 60.0f);
    // From here on node is a dangling pointer, so the checks use only the flag, the scene and the
    // counters.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(m_Scene->getChildrenCount(), 1u);
    EXPECT_EQ(afterRemoval, 0) << "the sequence went on after its node was cleaned up";
    // One call per step, including the step in which the other node and its three actions went
    // away.
    EXPECT_EQ(bystanderSteps, 4);
}

TEST_F(RemoveSelfTest, ACallbackMayRemoveItsNodeAndRunActionsElsewhere)
{
    bool destroyed = false;
    Node* node = Tracked::create(&destroyed);
    m_Scene->addChild(node);
    Node* survivor = Node::create();
    m_Scene->addChild(survivor);
    // The callback changes the manager while it is being stepped: it adds an action for another
    // node, then removes the node whose sequence is making the call.
    node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                          survivor->runAction(MoveBy::create(0.1f, {0.0f, 10.0f}));
                                          node->removeFromParent();
                                      })}));
    m_Driver.step(6, 1.0f / 60.0f);
    EXPECT_TRUE(destroyed);
    // Six frames reach the 0.1 s delay, and the move added in that step gets none of its time. It
    // starts with the next step and needs the following six frames to reach 10.
    EXPECT_EQ(survivor->getPositionY(), 0.0f);
    m_Driver.step(6, 1.0f / 60.0f);
    EXPECT_EQ(survivor->getPositionY(), 10.0f);
}
