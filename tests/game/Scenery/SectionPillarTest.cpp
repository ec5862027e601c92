/*
 * Checks how sections and pillars grow along a path of 5.1 seconds and how they are layered. For
 * the first 1.3 seconds the scale climbs evenly from 0.2 to 0.3, then for 3.8 seconds it follows
 * 0.3 + 2.2 * p * p, where p is the share of that phase already done. The tests create objects
 * partway along the path through the managers, step frames, and read back scale, position and Z
 * order. timeForScale inverts the growth formula, so it needs a scale of at least 0.3: 0.85 gives
 * 1.3 + 3.8 * 0.5 = 3.2.
 */
#include "Manager/PillarManager.h"
#include "Manager/SectionManager.h"
#include "Scenery/SceneryFixture.h"

#include <cmath>

namespace {

class SectionPillarTest : public SceneryFixture {
protected:
    SectionManager* sections() const { return SectionManager::getInstance(); }
    PillarManager* pillars() const { return PillarManager::getInstance(); }

    // The creation time at which a section or pillar has grown to `scale`.
    static float timeForScale(float scale) { return 1.3f + 3.8f * std::sqrt((scale - 0.3f) / 2.2f); }
};

TEST_F(SectionPillarTest, SectionGrowsInPlaceThroughHeadOutAndGrowth)
{
    struct Case {
        float t;
        float scale;
    };
    // Halfway through the head-out, at 0.65, the scale is 0.25; halfway through the growth, at
    // 3.2, it is 0.3 + 2.2 * 0.25 = 0.85.
    const Case cases[] = {{0.0f, 0.2f}, {0.65f, 0.25f}, {1.3f, 0.3f}, {3.2f, 0.85f}, {5.1f, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Section* section = sections()->createSection(c.t);
        ASSERT_NE(section, nullptr);
        EXPECT_NEAR(section->getScaleY(), c.scale, 1e-5);
        EXPECT_EQ(section->getPosition(), engine::Vec2(320.0f, 1150.0f));
        EXPECT_EQ(section->getParent(), m_Layer->getClipper());
        EXPECT_EQ(section->getSprite()->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
    }
    EXPECT_TRUE(driver().logged("createSection elapsedTime:0.650000"));
}

TEST_F(SectionPillarTest, SectionRetiresAtTheEndOfItsPath)
{
    Section* section = sections()->createSection(5.0f);
    frame(0.05f);
    EXPECT_TRUE(section->isAlive());
    // 5.05 + 0.1 would be 5.15, so this step overshoots the path and has to be cut back to 5.1.
    frame(0.1f);
    // The path is over: clamped at its end, and drawn there for one more frame.
    EXPECT_FLOAT_EQ(section->getElapsedTime(), 5.1f);
    EXPECT_NEAR(section->getScaleY(), 2.5f, 1e-5);
    EXPECT_TRUE(section->isAlive());
    frame(0.1f);
    EXPECT_FALSE(section->isAlive());
    EXPECT_EQ(section->getParent(), nullptr);
    EXPECT_FLOAT_EQ(section->getElapsedTime(), 5.1f);
    // A retired section goes back into use: the next creation must hand out the same object, so a
    // pointer kept past retirement may come to mean a new section.
    EXPECT_EQ(sections()->createSection(0.0f), section);
}

TEST_F(SectionPillarTest, LargestSectionGetsTheHighestZ)
{
    Section* large = sections()->createSection(timeForScale(2.0f));
    Section* small = sections()->createSection(timeForScale(0.8f));
    Section* medium = sections()->createSection(timeForScale(1.2f));
    EXPECT_NEAR(medium->getScaleY(), 1.2f, 1e-4);
    // Ranking by size is checked after an update. Creation order was large, small, medium, so
    // ranking by age would put small above medium.
    frame(0.001f);
    EXPECT_EQ(large->getLocalZOrder(), 3999);
    EXPECT_EQ(small->getLocalZOrder(), 3997);
    EXPECT_EQ(medium->getLocalZOrder(), 3998);
}

TEST_F(SectionPillarTest, PillarRisesBehindTheRoadThenGrowsInFront)
{
    struct Case {
        float t;
        float y;
        float scale;
        bool behind;
    };
    // Created past its head-out phase, a pillar grows where it began.
    const Case cases[] = {{0.0f, 985.0f, 0.2f, true},
                          {0.65f, 1067.5f, 0.25f, true},
                          {3.2f, 985.0f, 0.85f, false},
                          {5.1f, 985.0f, 2.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // The alive count lowers a new pillar's Z order, so each case starts with none alive to
        // get the top of its range, 1999 or 3999.
        pillars()->hideAllPillar();
        Pillar* pillar = pillars()->createPillar(c.t);
        ASSERT_NE(pillar, nullptr);
        EXPECT_NEAR(pillar->getPositionY(), c.y, 1e-3);
        EXPECT_FLOAT_EQ(pillar->getPositionX(), 320.0f);
        EXPECT_NEAR(pillar->getScaleY(), c.scale, 1e-5);
        EXPECT_EQ(pillar->isBehindRoard(), c.behind);
        EXPECT_EQ(pillar->getLocalZOrder(), c.behind ? 1999 : 3999);
        EXPECT_EQ(pillar->getParent(), m_Layer);
    }
    EXPECT_TRUE(driver().logged("createPillar elapsedTime:0.650000"));
}

TEST_F(SectionPillarTest, PillarStopsRisingWhereItsLastHeadOutStepLeftIt)
{
    Pillar* pillar = pillars()->createPillar(0.0f);
    frames(1.3f);
    frames(2.0f);
    EXPECT_FALSE(pillar->isBehindRoard());
    // Rising covers 165 units in 1.3 seconds, about 127 a second. The last step before the phase
    // ends can fall short of 1150, and 2.5 units allow for about 0.02 seconds of that.
    EXPECT_NEAR(pillar->getPositionY(), 1150.0f, 2.5f);
    EXPECT_NEAR(pillar->getScaleY(), 0.3f + 2.2f * (2.0f / 3.8f) * (2.0f / 3.8f), 0.02f);

    pillars()->hideAllPillar();
    pillar = pillars()->createPillar(0.65f);
    // One long step goes from 0.65 to 1.65 and skips the rest of the head-out, so no further rise
    // is applied.
    frame(1.0f);
    EXPECT_NEAR(pillar->getPositionY(), 1067.5f, 1e-3);
}

TEST_F(SectionPillarTest, PillarChangesRangeOnTheUpdateAfterItsHeadOut)
{
    Pillar* pillar = pillars()->createPillar(1.0f);
    EXPECT_EQ(pillar->getLocalZOrder(), 1999);
    frame(0.5f);
    EXPECT_FALSE(pillar->isBehindRoard());
    EXPECT_EQ(pillar->getLocalZOrder(), 1999);
    frame(0.01f);
    EXPECT_EQ(pillar->getLocalZOrder(), 3999);
}

TEST_F(SectionPillarTest, PillarsInFrontAndBehindShareOneCount)
{
    Pillar* behind = pillars()->createPillar(0.5f);
    Pillar* front = pillars()->createPillar(2.0f);
    Pillar* smallFront = pillars()->createPillar(1.5f);
    // On creation the Z order is the top of the range less the pillars already alive, here one,
    // whatever their size.
    EXPECT_EQ(front->getLocalZOrder(), 3999 - 1);
    frame(0.01f);
    EXPECT_EQ(front->getLocalZOrder(), 3999);
    EXPECT_EQ(smallFront->getLocalZOrder(), 3998);
    // The update ranks all three by scale together: front is 0, smallFront 1 and behind 2. The
    // rank is taken from each pillar's own range, so behind gets 1999 - 2 although it is alone
    // there.
    EXPECT_EQ(behind->getLocalZOrder(), 1997);
}

TEST_F(SectionPillarTest, PillarRetiresAfterItsWholePath)
{
    Pillar* pillar = pillars()->createPillar(0.0f);
    // The path takes 51 steps of 0.1 and retirement one more; 5.4 leaves room for both and for
    // rounding.
    frames(5.4f, 0.1f);
    EXPECT_FALSE(pillar->isAlive());
    EXPECT_EQ(pillar->getParent(), nullptr);
    EXPECT_NEAR(pillar->getScaleY(), 2.5f, 1e-5);
    EXPECT_EQ(pillars()->getAliveCount(), 0);
}

} // namespace
