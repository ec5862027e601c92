#pragma once

namespace engine {
class Node;
}

// The play layer as the road's clipped scenery sees it: road covers and
// road sections are drawn only where the road picture is.
class RoadLayer {
public:
    virtual ~RoadLayer() = default;
    // Adds `node` to the road's clipping node at local order z; nothing without a clipper.
    virtual void addRoadClippingChild(engine::Node* node, int z) = 0;
};
