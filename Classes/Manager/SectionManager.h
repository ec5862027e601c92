#pragma once

#include "Entity/Section.h"
#include "Manager/RoadLayer.h"
#include "Manager/SceneryPool.h"

// The road sections of area 5, growing out of the point where the road
// edges meet, drawn inside the road's clipping node; the largest in front.
//
// Singleton for the life of the process; the layer is not owned and must be
// reset before it is destroyed.
class SectionManager : public SceneryPool<SectionManager, Section> {
public:
    void setLayer(RoadLayer* layer) { m_Layer = layer; }
    // A section where the road edges meet, already t seconds into its path; null without a layer.
    Section* createSection(float t);
    Section* createSection(const engine::Vec2& position, float t);
    void hideAllSection() { hideAll(); }

private:
    friend class SceneryPool<SectionManager, Section>;

    SectionManager() : SceneryPool({3001, 3999}, {3001, 3999}) {}
    ~SectionManager() = default;

    bool hasLayer() const { return m_Layer != nullptr; }
    void attach(Section* section, int z) { m_Layer->addRoadClippingChild(section, z); }
    // Largest (nearest) first: it gets the highest z-order.
    bool isBefore(const Section& a, const Section& b) const { return a.getScaleY() > b.getScaleY(); }

    RoadLayer* m_Layer = nullptr;
};
