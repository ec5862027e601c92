#pragma once

#include "Entity/SceneryObject.h"

// A picture of the road that grows out of the point where the road edges
// meet: slowly during its head-out phase, then with the square of the time.
// Its position never changes. Hangs from its top centre.
//
// Pooled by SectionManager; drawn inside the road's clipping node.
class Section : public SceneryObject {
public:
    static Section* create();
    bool init() override;

    void setData(const engine::Vec2& position);
    void move(float t) override;
    void updateHeadOutScale(float t);
    // t counts from the end of the head-out phase.
    void updateScale(float t);

protected:
    Section() = default;
    bool reachedEnd() override;

private:
    float m_DisplayTime = 3.8f;
    engine::Vec2 m_Position;
    float m_BeginScale = 0.3f;
    float m_EndScale = 2.5f;
    float m_HeadOutTime = 1.3f;
    float m_HeadOutBeginScale = 0.2f;
};
