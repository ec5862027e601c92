/*
 * Checks where adornments stand, how large they are and how they are stacked as their clock
 * advances, going through AdornmentManager and never through the pictures drawn. A test creates an
 * adornment with a starting age, so a point late in a path can be checked without playing the
 * frames before it; where movement itself matters, the fixture's frame calls advance the clock.
 * Type 1 runs along the road's edges, type 2 rises beside the road and then comes forward, and
 * type 3 spreads out over the road. Positions and scales follow the square of the elapsed time,
 * apart from the linear rise of type 2.
 */
#include "AdornmentRule/RoadItem.h"
#include "AdornmentRule/SideCover.h"
#include "AdornmentRule/SideItem.h"
#include "Manager/AdornmentManager.h"
#include "Scenery/SceneryFixture.h"
#include "Util/ConstValue.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

class AdornmentTest : public SceneryFixture {
protected:
    AdornmentManager* adornments() const { return AdornmentManager::getInstance(); }
    // Uses the overload that takes an explicit path, from the top corner of the road to the end
    // point on the same side, so one chosen side can be tested at age t. The shorter overload,
    // called with just a type, a flag and an age, makes a left and right pair instead.
    Adornment* sideCover(bool left, float t) const
    {
        return left ? adornments()->createAdornment(1, ConstValue::RoadLeftTop, ConstValue::SideCoverLeftEnd, t)
                    : adornments()->createAdornment(1, ConstValue::RoadRightTop, ConstValue::SideCoverRightEnd, t);
    }
};

TEST_F(AdornmentTest, SideCoversRunAlongBothEdgesMirroredOnTheRight)
{
    struct Case {
        bool left;
        float t;
        engine::Vec2 position;
        float scale;
    };
    const float through = ConstValue::SideCoverThroughTime;
    // Progress is (t / through) squared. At half time it is 1/4, so the left cover has moved 66.75
    // of its 267 units, to x = 140.25, and its scale is 0.386579 + 0.228355 = 0.614934. The
    // right-hand rows mirror the left ones about x = 320: 207 + 433 and -60 + 700 both give 640.
    const Case cases[] = {
        {false, 0.0f, {433.0f, 957.0f}, 0.386579f},
        {false, through, {700.0f, 500.391f}, 1.3f},
        {true, 0.0f, {207.0f, 957.0f}, 0.386579f},
        {true, through, {-60.0f, 500.391f}, 1.3f},
        {true, through / 2.0f, {207.0f - 267.0f / 4.0f, 957.0f - 456.609f / 4.0f}, 0.386579f + 0.913421f / 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.t);
        Adornment* cover = sideCover(c.left, c.t);
        ASSERT_NE(cover, nullptr);
        EXPECT_NEAR(cover->getPositionX(), c.position.x, 2e-3);
        EXPECT_NEAR(cover->getPositionY(), c.position.y, 2e-3);
        // The right side reuses the left picture flipped, which shows as a negative x scale of the
        // same size; the y scale stays positive on both sides.
        EXPECT_NEAR(cover->getScaleX(), c.left ? c.scale : -c.scale, 1e-5);
        EXPECT_NEAR(cover->getScaleY(), c.scale, 1e-5);
        EXPECT_FALSE(cover->isBehindRoard());
        // The anchor is given in picture pixels over the picture's size, so it depends on the 300
        // by 400 side cover size that the fixture registers.
        EXPECT_EQ(cover->getSprite()->getAnchorPoint(), engine::Vec2(240.0f / 300.0f, 10.0f / 400.0f));
    }
}

TEST_F(AdornmentTest, SideCoverPairRetiresAtTheEndOfTheEdge)
{
    // Starting 0.01 s before the end lets a single 0.05 s frame carry both covers past it.
    const float t = ConstValue::SideCoverThroughTime - 0.01f;
    Adornment* left = adornments()->createAdornment(1, false, t);
    ASSERT_NE(left, nullptr);
    EXPECT_NEAR(left->getPositionX(), 207.0f - 267.0f * std::pow(t / ConstValue::SideCoverThroughTime, 2.0f), 1e-3);
    // One call yields two live covers although it returns just the left one, and the log line
    // below appears once for each of the pair.
    ASSERT_EQ(adornments()->getAliveCount(), 2);
    char line[64];
    std::snprintf(line, sizeof line, "createAdornment elapsedTime:%f", t);
    EXPECT_EQ(driver().countLogged(line), 2u);
    // The first frame takes the covers past the end and the second takes them off the layer. The
    // one child left on the layer is the clipper.
    frame(0.05f);
    frame(0.05f);
    EXPECT_EQ(adornments()->getAliveCount(), 0);
    EXPECT_EQ(m_Layer->getChildrenCount(), 1u);
}

TEST_F(AdornmentTest, SideItemRisesBehindTheRoadThenComesForward)
{
    Adornment* item = adornments()->createAdornment(2, true, 0.0f);
    ASSERT_NE(item, nullptr);
    // The start is picked at random within a strip beside the road, so the later checks are worked
    // out from the begin point actually chosen.
    const engine::Vec2 begin = item->getBeginPos();
    EXPECT_GE(begin.x, 47.0f);
    EXPECT_LE(begin.x, 160.0f);
    EXPECT_FLOAT_EQ(begin.y, 957.0f);
    // The end point lies on the ray from the centre line x = 320 through the begin point,
    // stretched by 1 / HorizonScale, so an item further out also drifts outwards faster.
    EXPECT_NEAR(item->getEndPos().x, 320.0f + (begin.x - 320.0f) / ConstValue::HorizonScale, 1e-3);
    EXPECT_FLOAT_EQ(item->getEndPos().y, 300.0f);
    EXPECT_EQ(item->getSprite()->getAnchorPoint(), engine::Vec2(0.5f, 20.0f / 200.0f));
    char line[64];
    std::snprintf(line, sizeof line, "begin:%f, %f", begin.x, begin.y);
    EXPECT_TRUE(driver().logged(line));

    // Rising by its own height at the begin scale, behind the road.
    const float height = SideItemSize.height * 0.353125f;
    EXPECT_NEAR(item->getPositionY(), 957.0f - height, 1e-3);
    EXPECT_NEAR(item->getScaleY(), 0.14125f, 1e-5);
    EXPECT_TRUE(item->isBehindRoard());
    EXPECT_EQ(item->getLocalZOrder(), 1999);
    // Half of the 2.5 s rise. The rise is linear in time, so both the height and the scale are
    // exactly halfway: y = 921.6875 and scale 0.2471875.
    frames(1.25f, 0.25f);
    EXPECT_NEAR(item->getPositionY(), 957.0f - height / 2.0f, 1e-3);
    EXPECT_NEAR(item->getScaleY(), (0.14125f + 0.353125f) / 2.0f, 1e-5);
    EXPECT_EQ(item->getLocalZOrder(), 1999);

    // The rise is complete at 2.5 s, where the item switches to the front of the road and its z
    // order moves from the behind range to the front one.
    frames(1.25f, 0.25f);
    EXPECT_FALSE(item->isBehindRoard());
    EXPECT_NEAR(item->getPositionY(), 957.0f, 1e-3);
    EXPECT_NEAR(item->getScaleY(), 0.353125f, 1e-5);
    frame(0.5f);
    EXPECT_EQ(item->getLocalZOrder(), 3999);

    // With the 0.5 s frame above, this makes 3 s on the second part of the path, enough to fall
    // from 957 to 300. The next frame then retires the item.
    frames(2.5f, 0.25f);
    EXPECT_NEAR(item->getPositionY(), 300.0f, 1e-2);
    EXPECT_NEAR(item->getPositionX(), item->getEndPos().x, 1e-2);
    EXPECT_NEAR(item->getScaleX(), 1.553125f, 1e-4);
    frame(0.25f);
    EXPECT_FALSE(item->isAlive());
}

TEST_F(AdornmentTest, SideItemsOnTheRightAreMirrored)
{
    // The start is random, so ten items sample the strip. It is the left strip mirrored about x =
    // 320: 640 - 160 = 480 and 640 - 47 = 593. An age of 3 s is past the 2.5 s rise, so the
    // mirroring is checked on the forward path.
    for (int i = 0; i < 10; ++i) {
        Adornment* item = adornments()->createAdornment(2, false, 3.0f);
        ASSERT_NE(item, nullptr);
        EXPECT_GE(item->getBeginPos().x, 480.0f);
        EXPECT_LE(item->getBeginPos().x, 593.0f);
        EXPECT_LT(item->getScaleX(), 0.0f);
        EXPECT_FLOAT_EQ(item->getScaleX(), -item->getScaleY());
    }
}

TEST_F(AdornmentTest, RoadItemsSpreadOutFromTheCentre)
{
    // The ratio of the road's half width at y = 0 to its half width at the top. An item keeps its
    // relative place across the road, so its distance from the centre grows by this factor: a
    // begin x of 225 is 95 left of the centre and ends about 565 left of it.
    const float spread = (ConstValue::RoadLeftEdgeAtZero.x - 320.0f) / (ConstValue::RoadLeftTop.x - 320.0f);
    EXPECT_NEAR(spread, 5.952, 1e-3);
    for (int i = 0; i < 20; ++i) {
        // At 3.62 s the item is at the end of its path, where y reaches 0.
        Adornment* item = adornments()->createAdornment(3, false, 3.62f);
        ASSERT_NE(item, nullptr);
        const float beginX = item->getBeginPos().x;
        EXPECT_GE(beginX, 225.0f);
        EXPECT_LE(beginX, 415.0f);
        EXPECT_NEAR(item->getPositionX(), 320.0f + spread * (beginX - 320.0f), 1e-2);
        EXPECT_NEAR(item->getPositionY(), 0.0f, 1e-3);
        // Never mirrored, even right of the centre.
        EXPECT_NEAR(item->getScaleX(), 1.35332f, 1e-4);
        EXPECT_NEAR(item->getScaleY(), 1.35332f, 1e-4);
    }
    Adornment* item = adornments()->createAdornment(3, false, 0.0f);
    EXPECT_NEAR(item->getScaleY(), ConstValue::HorizonScale, 1e-6);
    // Full size on the hero's line.
    frames(2.999f, 0.5f);
    EXPECT_NEAR(item->getPositionY(), 300.0f, 0.5f);
    EXPECT_NEAR(item->getScaleY(), 1.0f, 1e-3);
}

TEST_F(AdornmentTest, FrontSortsUpwardsAndBehindSortsDownwards)
{
    // Two items in front and two still behind. The type 2 ages stay under 2.5 s even after the
    // short frame, otherwise justRisen would already have moved to the front range.
    Adornment* low = adornments()->createAdornment(3, false, 3.0f);
    Adornment* high = adornments()->createAdornment(3, false, 1.0f);
    Adornment* justRisen = adornments()->createAdornment(2, true, 2.4f);
    Adornment* barelyRisen = adornments()->createAdornment(2, true, 0.1f);
    // The order is worked out in the manager's update, so one tiny frame sorts the list without
    // noticeably moving anything.
    frame(0.001f);
    ASSERT_LT(low->getBottomY(), high->getBottomY());
    ASSERT_GT(justRisen->getBottomY(), barelyRisen->getBottomY());
    // Both groups share one running index, subtracted from the top of their own range: the front
    // items take 3999 - 0 and 3999 - 1, the ones behind take 1999 - 2 and 1999 - 3. In front the
    // lowest bottom edge is drawn last; behind the road the highest one is.
    EXPECT_EQ(low->getLocalZOrder(), 3999);
    EXPECT_EQ(high->getLocalZOrder(), 3998);
    EXPECT_EQ(justRisen->getLocalZOrder(), 1997);
    EXPECT_EQ(barelyRisen->getLocalZOrder(), 1996);
}

TEST_F(AdornmentTest, InitialSideCoversLineBothEdgesFrozenUntilStarted)
{
    // Type 2 has no initial set, so the call leaves the list empty.
    adornments()->createInitAdornments(2);
    EXPECT_TRUE(adornments()->getObjects().empty());
    adornments()->createInitAdornments(1);
    const auto& all = adornments()->getObjects();
    // A fill count of 15 gives 16 places per edge, both ends included, hence 32 covers.
    ASSERT_EQ(all.size(), 32u);
    int left = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        Adornment* cover = all[i];
        // Pairs are made from the far end of the path back to its start, right cover first.
        // Indices 14 and 15 have n = 8 and k = 64 / 225 = 0.284, so the right one stands at about
        // x = 509. Equal steps in time become squared steps in distance.
        const float n = 15.0f - static_cast<float>(i / 2);
        const float k = n * n / 225.0f;
        const bool onLeft = i % 2 == 1;
        left += onLeft ? 1 : 0;
        EXPECT_NEAR(cover->getPositionX(), onLeft ? 207.0f - 267.0f * k : 433.0f + 267.0f * k, 1e-2) << i;
        EXPECT_FALSE(cover->isMoving());
    }
    EXPECT_EQ(left, 16);

    // Keyed by pointer rather than index, because the manager may reorder its list while the
    // frames run.
    std::map<Adornment*, engine::Vec2> frozen;
    for (Adornment* cover : all) {
        frozen[cover] = cover->getPosition();
    }
    frames(1.0f);
    EXPECT_EQ(adornments()->getAliveCount(), 32);
    for (Adornment* cover : all) {
        EXPECT_EQ(cover->getPosition(), frozen[cover]);
    }

    adornments()->createAdornment(3, false, 0.0f);
    // Starting type 3 must not set the waiting side covers in motion; the call for type 1 does
    // that.
    adornments()->startInitAdornments(3);
    adornments()->startInitAdornments(1);
    frame(0.1f);
    // The pair at the end of the edges has left.
    EXPECT_EQ(adornments()->getAliveCount(), 33);
    // The pair that stood at the end of its path is still counted after the first frame and is
    // gone after the second: 32 covers and one road item make 33, then 31.
    frame(0.1f);
    EXPECT_EQ(adornments()->getAliveCount(), 31);
}

TEST_F(AdornmentTest, OtherTypesHaveNoRuleAndNeverMove)
{
    // A type without a rule still yields a live object, but nothing gives it a position or retires
    // it, so it stays at the origin through twenty frames of 0.5 s.
    Adornment* adornment = adornments()->createAdornment(7, false, 1.0f);
    ASSERT_NE(adornment, nullptr);
    EXPECT_EQ(adornment->getRule(), nullptr);
    EXPECT_EQ(adornment->getType(), 7);
    frames(10.0f, 0.5f);
    EXPECT_TRUE(adornment->isAlive());
    EXPECT_EQ(adornment->getPosition(), engine::Vec2());
}

TEST_F(AdornmentTest, ReusedAdornmentTakesTheRuleOfItsNewType)
{
    // At 1 s this item is still behind the road, and being on the right it is mirrored. Both must
    // be overwritten when the same object comes back as a left side cover, which the flag and the
    // positive x scale below confirm.
    Adornment* item = adornments()->createAdornment(2, false, 1.0f);
    adornments()->hideAllAdornment();
    Adornment* cover = adornments()->createAdornment(1, ConstValue::RoadLeftTop, ConstValue::SideCoverLeftEnd, 0.0f);
    ASSERT_EQ(cover, item);
    EXPECT_NE(dynamic_cast<SideCover*>(cover->getRule()), nullptr);
    EXPECT_FALSE(cover->isBehindRoard());
    EXPECT_EQ(cover->getPosition(), ConstValue::RoadLeftTop);
    EXPECT_FLOAT_EQ(cover->getScaleX(), ConstValue::SideCoverBeginScale);
}

TEST_F(AdornmentTest, RulesWithoutAnAdornmentSayWhereAndGoOn)
{
    struct Case {
        // The text stops at "line:", so a match does not depend on the number after it.
        const char* line;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Building the rule inside the loop keeps its constructor's log lines within the test of
        // that case.
        std::unique_ptr<AdornmentRule> (*make)();
    };
    // Every call of a rule without its adornment says where it was.
    driver().expectError("Classes/AdornmentRule/");
    const Case cases[] = {
        {"Classes/AdornmentRule/SideCover.cpp function:SideCover line:",
         [] { return std::unique_ptr<AdornmentRule>(new SideCover(nullptr)); }},
        {"Classes/AdornmentRule/SideItem.cpp function:updateBeginEnd line:",
         [] { return std::unique_ptr<AdornmentRule>(new SideItem(nullptr)); }},
        {"Classes/AdornmentRule/RoadItem.cpp function:getImageAnchorPoint line:",
         [] { return std::unique_ptr<AdornmentRule>(new RoadItem(nullptr)); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<AdornmentRule> rule = c.make();
        // With no adornment to place, the call must return normally, and the anchor falls back to
        // the picture's centre.
        rule->updateBeginEnd(engine::Vec2(1.0f, 2.0f), engine::Vec2(3.0f, 4.0f));
        EXPECT_EQ(rule->getImageAnchorPoint(), engine::Vec2(0.5f, 0.5f));
        EXPECT_TRUE(driver().logged(c.line)) << c.line;
    }
    EXPECT_TRUE(driver().logged("Classes/AdornmentRule/AdornmentRule.cpp function:AdornmentRule line:"));
}

} // namespace
