#pragma once

#include "Manager/Area.h"
#include "Manager/RoadLayer.h"
#include "Support/GameTest.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/scene/Layer.h"

#include <memory>

// A play layer stand-in: clipped children go to a plain node at the road
// clipper's order, the rest straight onto the layer.
class FakeRoadLayer : public engine::Layer, public RoadLayer {
public:
    static FakeRoadLayer* create();
    bool init() override;
    void addRoadClippingChild(engine::Node* node, int z) override { m_Clipper->addChild(node, z); }
    engine::Node* getClipper() const { return m_Clipper; }

private:
    engine::Node* m_Clipper = nullptr;
};

// The scenery managers with a running play layer, an area of our own as the
// playing area, and every scenery frame of that area in the frame cache at
// the sizes below (the pictures need a GL context, nothing is drawn).
class SceneryFixture : public GameTest {
protected:
    static constexpr int AreaSn = 2;
    static constexpr engine::Size RoadCoverSize{640.0f, 120.0f};
    static constexpr engine::Size SideCoverSize{300.0f, 400.0f};
    static constexpr engine::Size SideItemSize{100.0f, 200.0f};
    static constexpr engine::Size RoadItemSize{80.0f, 60.0f};
    static constexpr engine::Size SectionSize{640.0f, 400.0f};
    static constexpr engine::Size PillarSize{120.0f, 1200.0f};

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Every manager gets the layer and the play scene's ranges.
    void connectManagers() const;
    // One frame as the game runs it: the action step, then the managers in the driver's order.
    void frame(float dt = engine::HeadlessDriver::FrameTime);
    void frames(float seconds, float dt = engine::HeadlessDriver::FrameTime);

    Area m_Area;
    FakeRoadLayer* m_Layer = nullptr;

private:
    static std::unique_ptr<engine::OffscreenSurface> s_Surface;
};
