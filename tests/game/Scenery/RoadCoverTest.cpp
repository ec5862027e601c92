/*
 * Checks the covers that DecorationManager sends down the road. A cover falls from y = 957 by 73 *
 * t * t while its scale grows with the same square, so tests can start one at a chosen age and
 * compare it with numbers worked out by hand. Frame stepping is used for what depends on the
 * manager's update: sorting, retirement and reuse of retired covers. The initial set is created
 * frozen and has to be started by a separate call.
 */
#include "Manager/DecorationManager.h"
#include "Scenery/SceneryFixture.h"
#include "Util/ConstValue.h"
#include "engine/render/SpriteFrameCache.h"

#include <set>

namespace {

class RoadCoverTest : public SceneryFixture {
protected:
    DecorationManager* covers() const { return DecorationManager::getInstance(); }
};

TEST_F(RoadCoverTest, FallsFromTheHorizonAndGrowsWithTheDistance)
{
    struct Case {
        float t;
        float y;
        float scale;
    };
    // At t = 3 the fall is 73 * 9 = 657, leaving y = 300, and the scale has gained 9 * 0.13339 =
    // 1.2005 over its start of 0.353125. The last row is the moment the bottom edge reaches y = 0,
    // the square root of 957 / 73.
    const Case cases[] = {
        {0.0f, 957.0f, 0.353125f},
        {1.0f, 884.0f, 0.486520f},
        {3.0f, 300.0f, 1.553661f},
        {3.620718f, 0.0f, 2.101880f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        RoadCover* cover = covers()->createDecoration(c.t);
        ASSERT_NE(cover, nullptr);
        EXPECT_FLOAT_EQ(cover->getPositionX(), 320.0f);
        EXPECT_NEAR(cover->getPositionY(), c.y, 1e-2);
        EXPECT_NEAR(cover->getScaleX(), c.scale, 1e-4);
        EXPECT_NEAR(cover->getScaleY(), c.scale, 1e-4);
        // Covers hang in the clipper, not on the layer itself, so that they are cut to the road.
        EXPECT_EQ(cover->getParent(), m_Layer->getClipper());
        // With the anchor at the bottom edge, the cover's y is the y of its lower side, which the
        // retirement test below relies on.
        EXPECT_FLOAT_EQ(cover->getSprite()->getAnchorPoint().y, 0.0f);
    }
    EXPECT_TRUE(driver().logged("createDecoration elapsedTime:3.000000"));
}

TEST_F(RoadCoverTest, KeepsItsOwnXAndAdvancesFrameByFrame)
{
    RoadCover* cover = covers()->createDecoration(engine::Vec2(100.0f, 957.0f), 0.0f);
    ASSERT_NE(cover, nullptr);
    // Eight steps of 0.25 s must land where one step of 2 s would: 957 - 292 = 665. The x given at
    // creation is kept instead of the centre, 320.
    frames(2.0f, 0.25f);
    EXPECT_FLOAT_EQ(cover->getPositionX(), 100.0f);
    EXPECT_NEAR(cover->getPositionY(), 957.0f - 73.0f * 4.0f, 1e-2);
    EXPECT_NEAR(cover->getElapsedTime(), 2.0f, 1e-5);
}

TEST_F(RoadCoverTest, RetiresOnceItsPictureHasLeftTheScreenAndIsReusedNext)
{
    RoadCover* cover = covers()->createDecoration(covers()->getRoadThroughTime());
    ASSERT_NE(cover, nullptr);
    // Bottom on the screen's edge, the picture still above it.
    frame(0.1f);
    EXPECT_TRUE(cover->isAlive());
    float lastTop = 0.0f;
    // The limit of 10 s ends the loop if the cover fails to retire.
    while (cover->isAlive() && cover->getElapsedTime() < 10.0f) {
        const float scale = cover->getScaleY();
        // Measured before the step, so after the loop it holds the top edge as it was before the
        // step that retired the cover. A value below 0 shows that no visible part was taken away.
        lastTop = cover->getPositionY() + RoadCoverSize.height * scale;
        frame(0.05f);
    }
    EXPECT_FALSE(cover->isAlive());
    EXPECT_FALSE(cover->isMoving());
    EXPECT_EQ(cover->getParent(), nullptr);
    EXPECT_LT(lastTop, 0.0f);
    // The top crosses y = 0 at t = 4.187 s; seen on the next update, gone on the action step after.
    EXPECT_GT(cover->getElapsedTime(), 4.18f);
    EXPECT_LT(cover->getElapsedTime(), 4.19f + 0.1f);
    EXPECT_EQ(covers()->getAliveCount(), 0);

    // The retired cover is handed out again with a fresh clock, and the list does not grow.
    RoadCover* next = covers()->createDecoration(0.5f);
    EXPECT_EQ(next, cover);
    EXPECT_TRUE(next->isAlive());
    EXPECT_TRUE(next->isMoving());
    EXPECT_FLOAT_EQ(next->getElapsedTime(), 0.5f);
    EXPECT_EQ(covers()->getObjects().size(), 1u);
}

TEST_F(RoadCoverTest, LowestCoverIsDrawnInFront)
{
    RoadCover* top = covers()->createDecoration(0.5f);
    RoadCover* bottom = covers()->createDecoration(3.0f);
    RoadCover* middle = covers()->createDecoration(2.0f);
    // New covers take the next lower order in the sequence they were created, whatever their
    // height, until an update sorts them.
    EXPECT_EQ(top->getLocalZOrder(), 3300);
    EXPECT_EQ(bottom->getLocalZOrder(), 3299);
    EXPECT_EQ(middle->getLocalZOrder(), 3298);
    // The y values are about 939, 300 and 665, so sorting by the lowest bottom edge gives bottom,
    // middle, top. The frame is too short to change that order.
    frame(0.001f);
    EXPECT_EQ(bottom->getLocalZOrder(), 3300);
    EXPECT_EQ(middle->getLocalZOrder(), 3299);
    EXPECT_EQ(top->getLocalZOrder(), 3298);
    EXPECT_EQ(covers()->getObjects()[0], bottom);
}

TEST_F(RoadCoverTest, InitialCoversFillTheRoadFrozenUntilStarted)
{
    covers()->createInitDecorations();
    const auto& all = covers()->getObjects();
    // A fill count of 8 divides the fall into eight equal times, and both ends get a cover, hence
    // nine.
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(driver().countLogged("createDecoration elapsedTime:"), 9u);
    for (size_t i = 0; i < all.size(); ++i) {
        // The first cover is the oldest. For i = 4, n is 4 and y = 957 * (1 - 16 / 64) = 717.75:
        // half the time is a quarter of the fall.
        const float n = 8.0f - static_cast<float>(i);
        EXPECT_NEAR(all[i]->getPositionY(), 957.0f * (1.0f - n * n / 64.0f), 1e-2) << i;
        EXPECT_FALSE(all[i]->isMoving());
    }
    EXPECT_NEAR(all[0]->getPositionY(), 0.0f, 1e-2);
    EXPECT_FLOAT_EQ(all[8]->getPositionY(), 957.0f);

    frames(1.0f);
    EXPECT_FLOAT_EQ(all[8]->getPositionY(), 957.0f);
    EXPECT_FLOAT_EQ(all[8]->getElapsedTime(), 0.0f);

    covers()->startInitDecorations();
    // Two steps of 0.5 add up to exactly 1.0 in floating point, which makes the equality test on
    // the clock below reliable.
    frames(1.0f, 0.5f);
    // The cover that started at the horizon is looked up by its clock, since sorting and
    // retirement can change its index. The others began at multiples of about 0.4526 s and do not
    // read exactly 1.
    RoadCover* horizon = nullptr;
    for (RoadCover* cover : all) {
        EXPECT_TRUE(!cover->isAlive() || cover->isMoving());
        if (cover->getElapsedTime() == 1.0f) {
            horizon = cover;
        }
    }
    ASSERT_NE(horizon, nullptr);
    EXPECT_NEAR(horizon->getPositionY(), 957.0f - 73.0f, 1e-2);
}

TEST_F(RoadCoverTest, AreasWithoutCoversGetNone)
{
    struct Case {
        int fillCount;
        int pictureCount;
    };
    // Either count being zero is enough to get no covers. The area is changed after SetUp, which
    // works because StageManager was given a pointer to m_Area.
    for (const Case c : {Case{0, 2}, Case{8, 0}}) {
        m_Area.roadCoverFillCount = c.fillCount;
        m_Area.roadCoverCount = c.pictureCount;
        covers()->createInitDecorations();
        EXPECT_TRUE(covers()->getObjects().empty());
    }
}

TEST_F(RoadCoverTest, PicturesComeFromThePlayingArea)
{
    std::set<const engine::SpriteFrame*> shown;
    // Twenty random picks, repeatable through the fixture's seed, are enough to meet both
    // pictures. The cache also holds a third road cover frame, but the area's count is 2, so the
    // third must not turn up.
    for (int i = 0; i < 20; ++i) {
        shown.insert(covers()->createDecoration(1.0f)->getSprite()->getSpriteFrame());
    }
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    const std::set<const engine::SpriteFrame*> expected = {cache->getSpriteFrameByName("area_2_road_cover_1.png"),
                                                           cache->getSpriteFrameByName("area_2_road_cover_2.png")};
    EXPECT_EQ(shown, expected);
}

TEST_F(RoadCoverTest, RoadThroughTimeIsTheFallFromTheHorizonToTheBottom)
{
    EXPECT_NEAR(covers()->getRoadThroughTime(), 3.620718f, 1e-5);
    EXPECT_EQ(covers()->getRoadThroughTime(), covers()->getRoadThroughTime());
}

} // namespace
