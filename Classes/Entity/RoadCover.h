#pragma once

#include "Entity/SceneryObject.h"

// A stripe of road surface that slides down the road from its begin point,
// falling faster and growing as it comes closer; it retires once its picture
// has left the bottom of the screen. Drawn from its bottom centre.
//
// Pooled by DecorationManager; drawn inside the road's clipping node.
class RoadCover : public SceneryObject {
public:
    static RoadCover* create();
    bool init() override;

    // Picks one of the playing area's cover pictures and starts at `begin`.
    void setData(const engine::Vec2& begin);
    void move(float t) override;
    void setLocation(const engine::Vec2& location);
    void updateScale();
    const engine::Vec2& getBeginPos() const { return m_BeginPos; }

protected:
    RoadCover() = default;
    bool reachedEnd() override;

private:
    engine::Vec2 m_BeginPos;
};
