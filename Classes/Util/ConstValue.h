#pragma once

#include "engine/base/Types.h"

// The road's geometry on the 640 x 1136 design screen, and the developer
// flags. Every derived value is computed from its definition at compile
// time, so no static initialiser can see it unset.
namespace ConstValue {

namespace detail {

constexpr float sqrtNewton(float x, float guess, int steps)
{
    return steps == 0 ? guess : sqrtNewton(x, 0.5f * (guess + x / guess), steps - 1);
}

// Enough for the small positive arguments used here.
constexpr float constSqrt(float x)
{
    return x <= 0.0f ? 0.0f : sqrtNewton(x, x > 1.0f ? x : 1.0f, 40);
}

} // namespace detail

// Road outline.
constexpr engine::Vec2 RoadLeftTop{207.0f, 957.0f};
constexpr engine::Vec2 RoadLeftBottom{-177.0f, 300.0f};
constexpr engine::Vec2 RoadRightTop{433.0f, 957.0f};
constexpr engine::Vec2 RoadRightBottom{817.0f, 300.0f};
constexpr engine::Vec2 RoadLeftScreenEdge{0.0f, 603.0f};
constexpr engine::Vec2 RoadRightScreenEdge{640.0f, 603.0f};
constexpr float RoadTopWidth = RoadRightTop.x - RoadLeftTop.x;
constexpr float RoadScreenEdgeWidth = RoadRightScreenEdge.x - RoadLeftScreenEdge.x;
constexpr engine::Vec2 RoadLeftEdgeAtZero{
    ((RoadLeftScreenEdge.x - RoadLeftTop.x) / (RoadLeftTop.y - RoadLeftScreenEdge.y)) * RoadLeftTop.y + RoadLeftTop.x,
    0.0f};
constexpr engine::Vec2 RoadRightEdgeAtZero{
    ((RoadRightScreenEdge.x - RoadRightTop.x) / (RoadRightTop.y - RoadRightScreenEdge.y)) * RoadRightTop.y +
        RoadRightTop.x,
    0.0f};

// Opponent tracks: 1 left, 2 middle, 0 (or anything else) right.
constexpr engine::Vec2 LeftTrackBegin{280.0f, 957.0f};
constexpr engine::Vec2 LeftTrackEnd{144.0f, 300.0f};
constexpr engine::Vec2 MiddleTrackBegin{320.0f, 957.0f};
constexpr engine::Vec2 MiddleTrackEnd{320.0f, 300.0f};
constexpr engine::Vec2 RightTrackBegin{360.0f, 957.0f};
constexpr engine::Vec2 RightTrackEnd{496.0f, 300.0f};

// Scenery lines.
constexpr float HorizonScale = RoadTopWidth / (RoadRightBottom.x - RoadLeftBottom.x);
constexpr engine::Vec2 LeftSideItemBegin{47.0f, 957.0f};
constexpr engine::Vec2 LeftSideItemEnd{320.0f - (320.0f - LeftSideItemBegin.x) / HorizonScale, 300.0f};
constexpr engine::Vec2 RightSideItemBegin{480.0f, 957.0f};
constexpr engine::Vec2 RightSideItemEnd{1024.0f, 300.0f};
constexpr engine::Vec2 SideCoverLeftEnd{
    -60.0f, RoadLeftTop.y - ((RoadLeftTop.y - RoadLeftScreenEdge.y) / (RoadLeftTop.x - RoadLeftScreenEdge.x)) *
                                (RoadLeftTop.x + 60.0f)};
constexpr engine::Vec2 SideCoverRightEnd{700.0f, SideCoverLeftEnd.y};
constexpr engine::Vec2 RoadCoverBegin{320.0f, 957.0f};
constexpr engine::Vec2 PillarBegin{320.0f, 985.0f};
constexpr engine::Vec2 PillarEnd{320.0f, 1150.0f};
constexpr engine::Vec2 SectionBegin{320.0f, 1150.0f};

// Scales and ratios.
constexpr float SideItemBeginScale = RoadTopWidth / RoadScreenEdgeWidth;
constexpr float SideItemEndScale = (RoadRightBottom.x - RoadLeftBottom.x) / RoadScreenEdgeWidth;
constexpr float SideCoverBeginScale = (RoadTopWidth / (SideCoverRightEnd.x - SideCoverLeftEnd.x)) * 1.3f;
constexpr float RoadCoverBeginScale = SideItemBeginScale;
constexpr float RoadCoverScaleSlope = (1.0f - RoadCoverBeginScale) / (RoadLeftTop.y - RoadLeftScreenEdge.y);
constexpr float RoadItemBeginScale = HorizonScale;
constexpr float RoadItemEndScale =
    (RoadRightEdgeAtZero.x - RoadLeftEdgeAtZero.x) / (RoadRightBottom.x - RoadLeftBottom.x);

// Motion: scenery falls as y(t) = y0 - RoadFallAcceleration * t^2, 3 s from
// the horizon to the hero's line.
constexpr float RoadFallAcceleration = (LeftTrackBegin.y - LeftTrackEnd.y) / 9.0f;
constexpr float SideCoverThroughTime =
    detail::constSqrt((RoadLeftTop.y - SideCoverLeftEnd.y) * 3.0f * 3.0f / (RoadLeftTop.y - RoadLeftBottom.y));

// Developer flags, off at every launch, switched by SecretManager.
extern bool IsDebug;
extern bool IsInvincible;
extern bool IsAdDebug;

} // namespace ConstValue
