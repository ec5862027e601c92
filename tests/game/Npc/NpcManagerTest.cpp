/*
 * Exercises the opponent manager as a pool and as a chooser: which opponent a tap on one side
 * reaches, in what order opponents are drawn, and how dead ones are revived. Opponents are spawned
 * and set at a moment of their walk, where a later time means lower on the screen and nearer to
 * the hero. For the first 1.5 seconds they are still rising behind the horizon, and many cases
 * turn on that limit. update(0) sorts and layers the list without moving time on.
 */
#include "Manager/NpcManager.h"

#include "Entity/Npc.h"
#include "Manager/StatusManager.h"
#include "NpcFixture.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

namespace {

class NpcManagerTest : public NpcFixture {
protected:
    void SetUp() override
    {
        NpcFixture::SetUp();
        recordEvents({"combo_miss"});
    }

    NpcManager* manager() const { return NpcManager::getInstance(); }

    // Five hit points by default, so the opponent outlasts a single hit unless a test asks for
    // fewer.
    Npc* at(int kind, int track, float t, int hp = 5)
    {
        Npc* npc = spawn(kind, track, hp);
        placeAt(npc, t);
        return npc;
    }
};

TEST_F(NpcManagerTest, TargetsTheLowestLivingMovingOpponentOnTheRoadOnThatSide)
{
    // Track 2 is the middle one and can be reached from both sides, so the nearer of these two is
    // the target for left and right alike.
    Npc* middleNear = at(1, 2, 3.5f);
    Npc* middleFar = at(1, 2, 2.5f);
    EXPECT_EQ(manager()->findFrontmostNpc(NpcManager::FindLeft), middleNear);
    EXPECT_EQ(manager()->findFrontmostNpc(NpcManager::FindRight), middleNear);

    // Track 0 is the right one. At 4.0 s this opponent is the lowest of all, so it wins for right
    // and for all, while a search on the left still skips it.
    Npc* right = at(1, 0, 4.0f);
    EXPECT_EQ(manager()->findFrontmostNpc(NpcManager::FindRight), right);
    EXPECT_EQ(manager()->findFrontmostNpc(NpcManager::FindLeft), middleNear);
    EXPECT_EQ(manager()->findFrontmostNpc(NpcManager::FindAll), right);

    // A dying opponent is passed over: the next tap finds the one behind it.
    middleNear->setIsDying(true);
    middleNear->stopMove();
    EXPECT_EQ(manager()->findFrontmostNpc(NpcManager::FindLeft), middleFar);
}

TEST_F(NpcManagerTest, ARisingOpponentCannotBeAttackedPushedOrShotUntilItClearsTheHorizon)
{
    Npc* rising = spawn(0, 1, 1);
    // After 1.0 s it is still rising. The next 0.55 s bring it to 1.55 s, just past the 1.5 s at
    // which it clears the horizon.
    run(1.0f);
    manager()->pushLeft();
    EXPECT_FALSE(rising->IsDying());
    EXPECT_EQ(manager()->findFrontmostNpc(NpcManager::FindLeft), nullptr);
    run(0.55f);
    EXPECT_EQ(manager()->findFrontmostNpc(NpcManager::FindLeft), rising);
    manager()->pushLeft();
    EXPECT_TRUE(rising->IsDying());
}

TEST_F(NpcManagerTest, AnAttackWithNoTargetOnItsSideIsAMiss)
{
    // The only opponent is on the right track, so an attack to the left finds nobody, resets the
    // combo and reports one miss.
    at(1, 0, 3.0f);
    StatusManager::getInstance()->addCombo();
    manager()->attackLeft();
    EXPECT_EQ(StatusManager::getInstance()->getCombo(), 0);
    EXPECT_EQ(events(), std::vector<std::string>{"combo_miss"});
    // A push with no target does nothing at all.
    manager()->pushLeft();
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(NpcManagerTest, DepthOrderDrawsTheNearestOnTopAndTheRisingBehindTheRoad)
{
    Npc* far = at(1, 1, 2.5f);
    Npc* rising = at(1, 0, 0.5f);
    Npc* near = at(1, 2, 3.5f);
    Npc* dead = at(1, 2, 3.0f);
    dead->setAlive(false);
    manager()->update(0.0f);
    // The order is the top of the range minus the place in the list. The first two get 3999 and
    // 3998; the rising one is at index 2 of the range behind the road, so it gets 1999 - 2 = 1997.
    // With the ranges set below, the same place gives 20 - 2 = 18.
    EXPECT_EQ(near->getLocalZOrder(), 3999);
    EXPECT_EQ(far->getLocalZOrder(), 3998);
    EXPECT_EQ(rising->getLocalZOrder(), 1997);
    const auto& list = manager()->getNpcs();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], near);
    EXPECT_EQ(list[1], far);
    EXPECT_EQ(list[2], rising);
    EXPECT_EQ(list[3], dead);

    manager()->setZOrderRange(200, 100);
    manager()->setZOrderBehindRoad(20, 10);
    manager()->update(0.0f);
    EXPECT_EQ(near->getLocalZOrder(), 200);
    EXPECT_EQ(rising->getLocalZOrder(), 18);
}

TEST_F(NpcManagerTest, DepthComparisonTable)
{
    addFrame("m1_deebay1_2.png", 100.0f, 200.0f); // rising ones need a height to rise by
    Npc* low = at(1, 1, 4.0f);
    Npc* high = at(1, 1, 2.0f);
    Npc* risingHigh = at(1, 1, 1.2f);
    Npc* risingLow = at(1, 1, 0.2f);
    Npc* dead = at(1, 1, 3.0f);
    dead->setAlive(false);
    struct Case {
        Npc* a;
        Npc* b;
        bool before;
    };
    // Those on the road come first, the lowest leading; then the rising ones, the highest leading;
    // then the dead, wherever they stand. Comparing an opponent with itself must give false,
    // because sorting needs a strict order.
    const Case cases[] = {
        {dead, low, false},
        {low, high, true},
        {high, low, false},
        {low, risingHigh, true},
        {low, dead, true},
        {risingHigh, low, false},
        {risingHigh, risingLow, true},
        {risingLow, risingHigh, false},
        {risingLow, dead, true},
        {low, low, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(comparePosYFromSmallToLarge(c.a, c.b), c.before);
    }
}

TEST_F(NpcManagerTest, CreationRevivesTheLastDeadOpponentAndStartsLateEntriesAlongTheirWay)
{
    Npc* first = spawn(1, 1);
    EXPECT_EQ(first->getLocalZOrder(), 1999);
    Npc* second = spawn(1, 1);
    EXPECT_EQ(second->getLocalZOrder(), 1998);
    first->setAlive(false);
    second->setAlive(false);
    // With both dead, the one later in the list is taken.
    EXPECT_EQ(manager()->findDeadNpc(), second);

    const StageData late = entry(1, 2, 3);
    // An entry that is 2.0 s late is already beyond the 1.5 s rise, so it starts on the road.
    Npc* reused = manager()->createNpc(&late, 2.0f);
    EXPECT_EQ(reused, second);
    EXPECT_EQ(reused->getParent(), static_cast<engine::Node*>(m_Layer));
    EXPECT_FLOAT_EQ(reused->getElapsedTime(), 2.0f);
    EXPECT_FALSE(reused->isBehindRoard());
    EXPECT_EQ(manager()->getNpcs().size(), 2u);
}

TEST_F(NpcManagerTest, ThePoolHoldsAsManyOpponentsAsWereAliveAtOnce)
{
    // Waves of four, each gone before the next: four objects serve them all.
    for (int wave = 0; wave < 5; ++wave) {
        for (int i = 0; i < 4; ++i) {
            // A walking time of 1.0 s after the 1.5 s rise ends at 2.5 s, so the 2.6 s run below
            // sees the whole wave off.
            spawn(i % 2 == 0 ? 1 : 0, i % 3, 1, 1.0f);
        }
        EXPECT_EQ(manager()->getAliveCount(), 4);
        run(2.6f);
        EXPECT_TRUE(manager()->isNpcAllDead());
    }
    EXPECT_EQ(manager()->getNpcs().size(), 4u);
}

// What the stage makes when it is built is all that play needs: spares are
// neither alive nor counted, and spawning as many as were made makes no new
// opponent.
TEST_F(NpcManagerTest, OpponentsMadeAheadAreRevivedWithoutMakingNew)
{
    manager()->prepare(4);
    ASSERT_EQ(manager()->getNpcs().size(), 4u);
    EXPECT_TRUE(manager()->isNpcAllDead());
    // Spares are kept off the layer until they are spawned.
    EXPECT_EQ(m_Layer->getChildrenCount(), 0u);

    // The counter covers engine objects in general, so a revival that made a new label or sprite
    // would show up too, not just a new opponent.
    const uint64_t made = engine::Ref::madeCount();
    for (int i = 0; i < 4; ++i) {
        spawn(1, i % 3);
    }
    EXPECT_EQ(manager()->getAliveCount(), 4);
    EXPECT_EQ(manager()->getNpcs().size(), 4u);
    EXPECT_EQ(engine::Ref::madeCount(), made);
    spawn(1, 0);
    EXPECT_EQ(manager()->getNpcs().size(), 5u) << "past what was made, the pool still grows";
}

TEST_F(NpcManagerTest, NoLayerNoOpponent)
{
    manager()->setLayer(nullptr);
    const StageData data = entry(1, 1);
    EXPECT_EQ(manager()->createNpc(&data, 0.0f), nullptr);
    EXPECT_TRUE(manager()->getNpcs().empty());
}

TEST_F(NpcManagerTest, AliveDyingAndStoppedQueries)
{
    Npc* a = at(1, 1, 2.0f);
    Npc* b = at(1, 0, 2.0f);
    EXPECT_EQ(manager()->getAliveCount(), 2);
    // A dying opponent is still alive for the pool. It satisfies the "dead or dying" query but not
    // the "dead" one.
    a->setIsDying(true);
    EXPECT_FALSE(manager()->isNpcAllDeadOrDying());
    b->setIsDying(true);
    EXPECT_TRUE(manager()->isNpcAllDeadOrDying());
    EXPECT_FALSE(manager()->isNpcAllDead());

    b->setIsDying(false);
    manager()->stopAllNpcMove();
    EXPECT_FALSE(b->isMoving());
    EXPECT_TRUE(a->isMoving()) << "a dying opponent plays its exit out";

    manager()->hideAllNpc();
    EXPECT_TRUE(manager()->isNpcAllDead());
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(NpcManagerTest, TheCannonPushesVillagersByTheirTrackAndSparesTheRising)
{
    Npc* left = at(0, 1, 2.0f, 1);
    Npc* middle = at(0, 2, 2.0f, 1);
    Npc* right = at(0, 0, 2.0f, 1);
    // At 1.0 s, and still at 1.1 s after the short run, this one is rising and must be spared. The
    // middle track stays at x 320 by itself, so a smaller x there shows a push to the left.
    Npc* rising = at(1, 2, 1.0f, 1);
    manager()->mapCannonFire();
    run(0.1f);
    EXPECT_LT(left->getPositionX(), 280.0f);
    EXPECT_LT(middle->getPositionX(), 320.0f);
    EXPECT_GT(right->getPositionX(), 360.0f);
    EXPECT_FALSE(rising->IsDying());
}

} // namespace
