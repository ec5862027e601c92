/*
 * Checks what the four scenery managers have in common: they keep retired objects in their list
 * and revive them instead of making new ones. The tests follow an object from creation through
 * retirement to reuse, including a missing layer, a replaced layer and a retirement still pending.
 * The list's size tells how many objects were made, and the alive count tells how many are in use,
 * so comparing the two shows whether something was reused.
 */
#include "Manager/AdornmentManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/PillarManager.h"
#include "Manager/SectionManager.h"
#include "Scenery/SceneryFixture.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace {

class SceneryPoolTest : public SceneryFixture {};

TEST_F(SceneryPoolTest, WithoutALayerNothingIsCreated)
{
    // SetUp has already connected the layer, so it is taken away again. Clearing the log makes
    // sure that a creation line found later comes from the calls below.
    AdornmentManager::getInstance()->setLayer(nullptr);
    DecorationManager::getInstance()->setLayer(nullptr);
    PillarManager::getInstance()->setLayer(nullptr);
    SectionManager::getInstance()->setLayer(nullptr);
    driver().clearLog();

    EXPECT_EQ(AdornmentManager::getInstance()->createAdornment(1, false, 0.0f), nullptr);
    EXPECT_EQ(AdornmentManager::getInstance()->createAdornment(3, false, 0.0f), nullptr);
    AdornmentManager::getInstance()->createInitAdornments(1);
    EXPECT_EQ(DecorationManager::getInstance()->createDecoration(0.0f), nullptr);
    DecorationManager::getInstance()->createInitDecorations();
    EXPECT_EQ(PillarManager::getInstance()->createPillar(0.0f), nullptr);
    EXPECT_EQ(SectionManager::getInstance()->createSection(0.0f), nullptr);
    // An update without a layer and without objects has to pass quietly.
    frame();

    EXPECT_TRUE(AdornmentManager::getInstance()->getObjects().empty());
    EXPECT_TRUE(DecorationManager::getInstance()->getObjects().empty());
    EXPECT_TRUE(PillarManager::getInstance()->getObjects().empty());
    EXPECT_TRUE(SectionManager::getInstance()->getObjects().empty());
    EXPECT_FALSE(driver().logged("elapsedTime"));
    EXPECT_EQ(m_Layer->getClipper()->getChildrenCount(), 0u);
}

TEST_F(SceneryPoolTest, TheLastRetiredObjectIsTheNextOneCreated)
{
    PillarManager* pillars = PillarManager::getInstance();
    Pillar* first = pillars->createPillar(0.0f);
    Pillar* second = pillars->createPillar(0.5f);
    Pillar* third = pillars->createPillar(1.0f);
    // The first and third are retired directly, leaving the second alive between them, so the
    // frame below has to reorder the list to second, first, third.
    first->setAlive(false);
    third->setAlive(false);
    frame();
    // Sorting put the retired ones last, in their old order.
    ASSERT_EQ(pillars->getObjects().back(), third);
    EXPECT_EQ(pillars->getAliveCount(), 1);

    // Revival takes from the back of the list: third, then first. With no retired object left, the
    // third call makes a new one, which brings the list to four.
    EXPECT_EQ(pillars->createPillar(0.2f), third);
    EXPECT_EQ(pillars->createPillar(0.2f), first);
    EXPECT_NE(pillars->createPillar(0.2f), second);
    EXPECT_EQ(pillars->getObjects().size(), 4u);
    EXPECT_EQ(pillars->getAliveCount(), 4);
    // Each revived object starts afresh.
    EXPECT_FLOAT_EQ(first->getElapsedTime(), 0.2f);
    EXPECT_TRUE(first->isMoving());
    // Being retired took the pillar off its parent, so revival has to attach it to the layer
    // again.
    EXPECT_EQ(first->getParent(), m_Layer);
}

TEST_F(SceneryPoolTest, HideAllRetiresEveryObjectAtOnce)
{
    AdornmentManager::getInstance()->createInitAdornments(1);
    DecorationManager::getInstance()->createInitDecorations();
    PillarManager::getInstance()->createPillar(0.0f);
    SectionManager::getInstance()->createSection(0.0f);
    // A path that ends in this frame has its retirement pending.
    Section* ending = SectionManager::getInstance()->createSection(5.09f);
    frame(0.05f);
    ASSERT_TRUE(ending->isAlive());

    AdornmentManager::getInstance()->hideAllAdornment();
    DecorationManager::getInstance()->hideAllDecoration();
    PillarManager::getInstance()->hideAllPillar();
    SectionManager::getInstance()->hideAllSection();
    EXPECT_EQ(AdornmentManager::getInstance()->getAliveCount(), 0);
    EXPECT_EQ(DecorationManager::getInstance()->getAliveCount(), 0);
    EXPECT_EQ(PillarManager::getInstance()->getAliveCount(), 0);
    EXPECT_EQ(SectionManager::getInstance()->getAliveCount(), 0);
    // The clipper is the one child left on the layer.
    EXPECT_EQ(m_Layer->getChildrenCount(), 1u);
    EXPECT_EQ(m_Layer->getClipper()->getChildrenCount(), 0u);

    // The cancelled retirement does not take the revived section off the road.
    SectionManager::getInstance()->createSection(0.0f);
    SectionManager::getInstance()->createSection(0.0f);
    ASSERT_EQ(SectionManager::getInstance()->getObjects().size(), 2u);
    // Two frames are enough for a leftover removal to run. If hiding had not cancelled it, the
    // revived section would lose its parent here.
    frame();
    frame();
    EXPECT_TRUE(ending->isAlive());
    EXPECT_EQ(ending->getParent(), m_Layer->getClipper());
    EXPECT_LT(ending->getElapsedTime(), 0.1f);
}

TEST_F(SceneryPoolTest, ObjectsLeftOnADestroyedLayerAreReused)
{
    DecorationManager* covers = DecorationManager::getInstance();
    covers->createInitDecorations();
    ASSERT_EQ(covers->getAliveCount(), 9);

    engine::Scene* scene = engine::Scene::create();
    FakeRoadLayer* next = FakeRoadLayer::create();
    scene->addChild(next);
    driver().runScene(scene);
    // connectManagers reads m_Layer, so the member has to point at the new layer before the
    // managers are connected again.
    m_Layer = next;
    connectManagers();
    // The update notices that the covers' old layer is gone and counts them as retired. The next
    // initial set can then reuse all nine, and the list stays at nine.
    frame();
    EXPECT_EQ(covers->getAliveCount(), 0);

    covers->createInitDecorations();
    EXPECT_EQ(covers->getObjects().size(), 9u);
    EXPECT_EQ(covers->getAliveCount(), 9);
    EXPECT_EQ(next->getClipper()->getChildrenCount(), 9u);
}

TEST_F(SceneryPoolTest, ObjectsMadeAheadAreRevivedWithoutMakingNew)
{
    PillarManager* pillars = PillarManager::getInstance();
    // Prepared objects go into the list as retired ones, ready to be picked up by the next
    // creation.
    pillars->prepare(3);
    ASSERT_EQ(pillars->getObjects().size(), 3u);
    EXPECT_EQ(pillars->getAliveCount(), 0);
    frame();

    // The counter belongs to the base class Ref, so the comparison also catches a helper object
    // made during revival, not just a new pillar. It is read after the frame, so that whatever
    // preparing left to do is not counted.
    const uint64_t made = engine::Ref::madeCount();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(pillars->createPillar(0.3f * static_cast<float>(i)), nullptr);
    }
    EXPECT_EQ(pillars->getAliveCount(), 3);
    EXPECT_EQ(pillars->getObjects().size(), 3u);
    EXPECT_EQ(engine::Ref::madeCount(), made);
}

TEST_F(SceneryPoolTest, ZRangesTakeTheirBoundsInEitherOrder)
{
    SectionManager* sections = SectionManager::getInstance();
    // The bounds are given high to low on purpose. The first section still gets the larger number
    // and the next one counts down from it.
    sections->setZOrderRange(600, 500);
    PillarManager* pillars = PillarManager::getInstance();
    pillars->setZOrderBehindRoad(20, 10);
    EXPECT_EQ(sections->createSection(0.0f)->getLocalZOrder(), 600);
    EXPECT_EQ(sections->createSection(0.0f)->getLocalZOrder(), 599);
    // A pillar of age 0 is still behind the road and takes its order from that range.
    EXPECT_EQ(pillars->createPillar(0.0f)->getLocalZOrder(), 20);
}

} // namespace
