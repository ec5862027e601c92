/*
 * Pins the derived road constants of ConstValue in two ways: recomputed in double from the points
 * that define them, and compared with fixed figures. Further checks hold the left and right sides
 * to mirror each other and the fall times to fit the acceleration. Changing a base point therefore
 * means changing the formulas and the figures here together.
 */
#include "Util/ConstValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ConstValue;

TEST(ConstValueTest, DerivedValuesMatchTheirDefinitions)
{
    // Recomputed in double from the defining points.
    const double roadBottomWidth = 817.0 - -177.0;
    // Follows the left road edge, the line through (207, 957) and (0, 603), down to y = 0: 207 -
    // 207 / 354 * 957 is about -352.6. The right edge below mirrors it through (433, 957) and
    // (640, 603).
    const double leftAtZero = ((0.0 - 207.0) / (957.0 - 603.0)) * 957.0 + 207.0;
    const double rightAtZero = ((640.0 - 433.0) / (957.0 - 603.0)) * 957.0 + 433.0;
    // The height at which the left edge line reaches x = -60: 957 - 354 / 207 * 267 is about
    // 500.39.
    const double sideCoverY = 957.0 - ((957.0 - 603.0) / (207.0 - 0.0)) * (207.0 + 60.0);
    const double horizon = 226.0 / roadBottomWidth;

    struct Case {
        const char* name;
        float value;
        double expected;
    };
    const Case cases[] = {
        {"RoadTopWidth", RoadTopWidth, 226.0},
        {"RoadScreenEdgeWidth", RoadScreenEdgeWidth, 640.0},
        {"RoadLeftEdgeAtZero", RoadLeftEdgeAtZero.x, leftAtZero},
        {"RoadRightEdgeAtZero", RoadRightEdgeAtZero.x, rightAtZero},
        {"HorizonScale", HorizonScale, horizon},
        {"SideItemBeginScale", SideItemBeginScale, 226.0 / 640.0},
        {"SideItemEndScale", SideItemEndScale, roadBottomWidth / 640.0},
        {"SideCoverBeginScale", SideCoverBeginScale, 226.0 / 760.0 * 1.3},
        {"RoadCoverBeginScale", RoadCoverBeginScale, 226.0 / 640.0},
        {"RoadCoverScaleSlope", RoadCoverScaleSlope, (1.0 - 226.0 / 640.0) / 354.0},
        {"RoadItemBeginScale", RoadItemBeginScale, horizon},
        {"RoadItemEndScale", RoadItemEndScale, (rightAtZero - leftAtZero) / roadBottomWidth},
        {"LeftSideItemEnd", LeftSideItemEnd.x, 320.0 - (320.0 - 47.0) / horizon},
        {"SideCoverLeftEnd", SideCoverLeftEnd.y, sideCoverY},
        {"SideCoverRightEnd", SideCoverRightEnd.y, sideCoverY},
        {"RoadFallAcceleration", RoadFallAcceleration, 73.0},
        {"SideCoverThroughTime", SideCoverThroughTime, std::sqrt((957.0 - sideCoverY) * 9.0 / 657.0)},
    };
    for (const Case& c : cases) {
        // The relative part allows for float rounding, about 0.001 at 992.6; the absolute part
        // keeps a small margin for values near zero. The margin uses the magnitude because some
        // expected values are negative.
        EXPECT_NEAR(c.value, c.expected, std::abs(c.expected) * 1e-6 + 1e-6) << c.name;
    }
}

TEST(ConstValueTest, PublishedFiguresAndSymmetries)
{
    EXPECT_NEAR(RoadLeftEdgeAtZero.x, -352.602, 1e-3);
    EXPECT_NEAR(RoadRightEdgeAtZero.x, 992.602, 1e-3);
    EXPECT_NEAR(HorizonScale, 0.227364, 1e-6);
    EXPECT_NEAR(SideItemEndScale, 1.55313, 1e-5);
    EXPECT_NEAR(SideCoverBeginScale, 0.386579, 1e-6);
    EXPECT_NEAR(RoadCoverScaleSlope, 0.00182733, 1e-8);
    EXPECT_NEAR(RoadItemEndScale, 1.35332, 1e-5);
    EXPECT_NEAR(LeftSideItemEnd.x, -880.717, 1e-3);
    EXPECT_NEAR(SideCoverLeftEnd.y, 500.391, 1e-3);
    EXPECT_NEAR(SideCoverThroughTime, 2.50098, 1e-5);

    // Mirrored points add up to 640, twice the centre line at x = 320.
    EXPECT_FLOAT_EQ(LeftTrackBegin.x + RightTrackBegin.x, 640.0f);
    EXPECT_FLOAT_EQ(LeftTrackEnd.x + RightTrackEnd.x, 640.0f);
    EXPECT_NEAR(RoadLeftEdgeAtZero.x + RoadRightEdgeAtZero.x, 640.0f, 1e-3);
    // The scale grows to exactly 1 over the 354 units between y = 957 and y = 603.
    EXPECT_NEAR(RoadCoverBeginScale + RoadCoverScaleSlope * 354.0f, 1.0f, 1e-6);
    // 3 s from the horizon to the hero's line, and the road's through time.
    EXPECT_NEAR(RoadFallAcceleration * 9.0f, 957.0f - 300.0f, 1e-4);
    EXPECT_NEAR(std::sqrt(957.0f / RoadFallAcceleration), 3.62072f, 1e-5);
}

} // namespace
