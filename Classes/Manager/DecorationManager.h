#pragma once

#include "Entity/RoadCover.h"
#include "Manager/RoadLayer.h"
#include "Manager/SceneryPool.h"

// The road covers: stripes of road surface sliding down the road, drawn
// inside the road's clipping node. The lowest cover on the screen is drawn
// in front. The play layer fills the road with frozen covers when it is
// built and starts them when play begins.
//
// Singleton for the life of the process; the layer is not owned and must be
// reset (setLayer(nullptr) or another layer) before it is destroyed.
class DecorationManager : public SceneryPool<DecorationManager, RoadCover> {
public:
    void setLayer(RoadLayer* layer) { m_Layer = layer; }
    // A cover from the road's centre on the horizon, already t seconds down the road; null without a layer.
    RoadCover* createDecoration(float t);
    RoadCover* createDecoration(const engine::Vec2& begin, float t);
    // Covers the whole road with frozen covers spaced by the fill count.
    void createInitDecorations();
    void startInitDecorations();
    void hideAllDecoration() { hideAll(); }
    // Seconds a cover needs from the horizon to the bottom of the screen.
    float getRoadThroughTime();

private:
    friend class SceneryPool<DecorationManager, RoadCover>;

    DecorationManager() : SceneryPool({3001, 3300}, {3001, 3300}) {}
    ~DecorationManager() = default;

    bool hasLayer() const { return m_Layer != nullptr; }
    void attach(RoadCover* cover, int z) { m_Layer->addRoadClippingChild(cover, z); }
    // Lowest on the screen first: it gets the highest z-order.
    bool isBefore(const RoadCover& a, const RoadCover& b) const { return a.getBottomY() < b.getBottomY(); }

    RoadLayer* m_Layer = nullptr;
    float m_RoadThroughTime = 0.0f;
};
