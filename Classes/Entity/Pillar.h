#pragma once

#include "Entity/SceneryObject.h"

// A pillar that rises from behind the horizon during its head-out phase and
// then grows where that phase left it. Behind the road while it rises, in
// front of it afterwards. Hangs from its top centre.
//
// Pooled by PillarManager; drawn on the play layer itself.
class Pillar : public SceneryObject {
public:
    static Pillar* create();
    bool init() override;

    void setData(const engine::Vec2& begin, const engine::Vec2& end);
    void move(float t) override;
    void setHeadOutLocation(const engine::Vec2& location, float t);
    void updateHeadOutScale(float t);
    // t counts from the end of the head-out phase.
    void updateScale(float t);
    bool isBehindRoard() const override { return getElapsedTime() < m_HeadOutTime; }

protected:
    Pillar() = default;
    bool reachedEnd() override;

private:
    float m_DisplayTime = 3.8f;
    engine::Vec2 m_BeginPos;
    engine::Vec2 m_EndPos;
    float m_BeginScale = 0.3f;
    float m_EndScale = 2.5f;
    float m_HeadOutTime = 1.3f;
    float m_HeadOutBeginScale = 0.2f;
};
