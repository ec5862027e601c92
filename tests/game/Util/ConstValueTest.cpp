#include "Util/ConstValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ConstValue;

// The road's figures as the game's geometry publishes them, to the digits
// given there: a change to a defining point or a formula shows here.
TEST(ConstValueTest, PublishedFigures)
{
    const struct {
        const char* name;
        float value;
        double figure;
        double tolerance;
    } cases[] = {
        {"RoadTopWidth", RoadTopWidth, 226.0, 0.0},
        {"RoadScreenEdgeWidth", RoadScreenEdgeWidth, 640.0, 0.0},
        {"RoadLeftEdgeAtZero", RoadLeftEdgeAtZero.x, -352.602, 1e-3},
        {"RoadRightEdgeAtZero", RoadRightEdgeAtZero.x, 992.602, 1e-3},
        {"HorizonScale", HorizonScale, 0.227364, 1e-6},
        {"SideItemBeginScale", SideItemBeginScale, 0.353125, 1e-6},
        {"SideItemEndScale", SideItemEndScale, 1.55313, 1e-5},
        {"SideCoverBeginScale", SideCoverBeginScale, 0.386579, 1e-6},
        {"RoadCoverBeginScale", RoadCoverBeginScale, 0.353125, 1e-6},
        {"RoadCoverScaleSlope", RoadCoverScaleSlope, 0.00182733, 1e-8},
        {"RoadItemBeginScale", RoadItemBeginScale, 0.227364, 1e-6},
        {"RoadItemEndScale", RoadItemEndScale, 1.35332, 1e-5},
        {"LeftSideItemEnd", LeftSideItemEnd.x, -880.717, 1e-3},
        {"SideCoverLeftEnd", SideCoverLeftEnd.y, 500.391, 1e-3},
        {"SideCoverRightEnd", SideCoverRightEnd.y, 500.391, 1e-3},
        {"RoadFallAcceleration", RoadFallAcceleration, 73.0, 1e-5},
        {"SideCoverThroughTime", SideCoverThroughTime, 2.50098, 1e-5},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.value, c.figure, c.tolerance) << c.name;
    }
}

// What the picture needs whatever the figures: a road symmetric about the
// screen's middle, covers at full size where the road meets the screen's
// sides, 3 s from the horizon to the hero's line.
TEST(ConstValueTest, Symmetries)
{
    EXPECT_FLOAT_EQ(LeftTrackBegin.x + RightTrackBegin.x, 640.0f);
    EXPECT_FLOAT_EQ(LeftTrackEnd.x + RightTrackEnd.x, 640.0f);
    EXPECT_NEAR(RoadLeftEdgeAtZero.x + RoadRightEdgeAtZero.x, 640.0f, 1e-3);
    EXPECT_NEAR(RoadCoverBeginScale + RoadCoverScaleSlope * 354.0f, 1.0f, 1e-6);
    EXPECT_NEAR(RoadFallAcceleration * 9.0f, 957.0f - 300.0f, 1e-4);
    EXPECT_NEAR(std::sqrt(957.0f / RoadFallAcceleration), 3.62072f, 1e-5);
}

} // namespace
