#pragma once

#include "Support/GameTest.h"

#include "engine/base/Types.h"

#include <memory>
#include <string>

namespace engine {
class Layer;
class Node;
class OffscreenSurface;
} // namespace engine

// A running scene with one layer to put a display node on, and sheet frames
// of chosen sizes, so layouts can be checked against known numbers. Frames
// need a texture, so the first one opens a small GL surface.
class HudFixture : public GameTest {
protected:
    HudFixture();
    ~HudFixture() override;
    void SetUp() override;
    void TearDown() override;

    void addFrame(const std::string& name, float width, float height);
    // A picture file of this size below the test's asset folder ("res/x.png").
    void writePicture(const std::string& path, int width, int height);
    // Steps frames of 1/60 s.
    void frames(int count) { driver().step(count); }

    // Right edge of a node's box in the coordinates of its parent.
    static float rightEdge(const engine::Node* node);

    engine::Layer* m_Layer = nullptr;

private:
    void openSurface();

    std::unique_ptr<engine::OffscreenSurface> m_Surface;
};
