#pragma once

#include "Entity/Pillar.h"
#include "Manager/SceneryPool.h"

// The pillars of area 5, drawn on the play layer itself: behind the road
// picture while they rise, in front of it while they grow.
//
// Singleton for the life of the process; the layer is not owned and must be
// reset before it is destroyed.
class PillarManager : public SceneryPool<PillarManager, Pillar> {
public:
    void setLayer(engine::Node* layer) { m_Layer = layer; }
    // The local z-orders of rising pillars, either argument order.
    void setZOrderBehindRoad(int a, int b) { setBehindRoadRange(a, b); }
    // A pillar on the default path, already t seconds along it; null without a layer.
    Pillar* createPillar(float t);
    Pillar* createPillar(const engine::Vec2& begin, const engine::Vec2& end, float t);
    void hideAllPillar() { hideAll(); }

private:
    friend class SceneryPool<PillarManager, Pillar>;

    PillarManager() : SceneryPool({3001, 3999}, {1001, 1999}) {}
    ~PillarManager() = default;

    bool hasLayer() const { return m_Layer != nullptr; }
    void attach(Pillar* pillar, int z) { m_Layer->addChild(pillar, z); }
    // Those in front of the road, then those behind it; the largest first in each.
    bool isBefore(const Pillar& a, const Pillar& b) const
    {
        if (a.isBehindRoard() != b.isBehindRoard()) {
            return b.isBehindRoard();
        }
        return a.getScaleY() > b.getScaleY();
    }

    engine::Node* m_Layer = nullptr;
};
