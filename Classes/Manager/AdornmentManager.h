#pragma once

#include "Entity/Adornment.h"
#include "Manager/SceneryPool.h"

// The side covers, side items and road items, drawn on the play layer
// itself: behind the road picture during their head-out phase, in front of
// it afterwards. The play layer lines the road edges with frozen side
// covers when it is built and starts them when play begins.
//
// Singleton for the life of the process; the layer is not owned and must be
// reset before it is destroyed.
class AdornmentManager : public SceneryPool<AdornmentManager, Adornment> {
public:
    void setLayer(engine::Node* layer) { m_Layer = layer; }
    // The local z-orders of adornments in their head-out phase, either argument order.
    void setZOrderBehindRoad(int a, int b) { setBehindRoadRange(a, b); }
    // On the path of the type (side true: the left one, for side items); a
    // side cover comes as a pair, right then left. Returns the one made
    // last; null without a layer.
    Adornment* createAdornment(int type, bool side, float t);
    Adornment* createAdornment(int type, const engine::Vec2& begin, const engine::Vec2& end, float t);
    // Side covers only (type 1): both road edges lined with frozen covers.
    void createInitAdornments(int type);
    void startInitAdornments(int type);
    void hideAllAdornment() { hideAll(); }

private:
    friend class SceneryPool<AdornmentManager, Adornment>;

    AdornmentManager() : SceneryPool({3301, 3999}, {1001, 1999}) {}
    ~AdornmentManager() = default;

    bool hasLayer() const { return m_Layer != nullptr; }
    void attach(Adornment* adornment, int z) { m_Layer->addChild(adornment, z); }
    // In front of the road, lowest on the screen first; then behind it,
    // highest first (the one that has risen least is the furthest).
    bool isBefore(const Adornment& a, const Adornment& b) const
    {
        if (a.isBehindRoard() != b.isBehindRoard()) {
            return b.isBehindRoard();
        }
        return a.isBehindRoard() ? a.getBottomY() > b.getBottomY() : a.getBottomY() < b.getBottomY();
    }

    engine::Node* m_Layer = nullptr;
};
