#pragma once

#include "AdornmentRule/RoadItem.h"
#include "AdornmentRule/SideCover.h"
#include "AdornmentRule/SideItem.h"
#include "Entity/SceneryObject.h"

#include <variant>

// A picture streaming past beside or on the road. Its rule sets its picture,
// timing and scales; after an optional head-out phase (rising behind the
// road) it falls from the horizon like the road covers, growing with the
// distance travelled. Side adornments right of the centre are mirrored.
//
// Pooled by AdornmentManager; drawn on the play layer itself. Owns its rule.
class Adornment : public SceneryObject {
public:
    enum Type : int {
        TypeSideCover = 1,
        TypeSideItem = 2,
        TypeRoadItem = 3,
    };

    static Adornment* create();

    // A fresh rule for the type shapes the adornment; any other type leaves it without one, never moving.
    void setData(int type, const engine::Vec2& begin, const engine::Vec2& end);
    void move(float t) override;
    void setHeadOutLocation(const engine::Vec2& location, float t);
    void setLocation(const engine::Vec2& location);
    void updateHeadOutScale(float t);
    void updateScale();
    void update(float dt) override;

    int getType() const { return m_Type; }
    bool isBehindRoard() const override { return getElapsedTime() < m_HeadOutTime; }
    // The picture's height at the begin scale.
    float getBeginHeight() const;
    engine::Size getAdornmentContentSize() const;
    bool onLeft() const;
    AdornmentRule* getRule() const { return m_RuleBase; }

    void setBeginPos(const engine::Vec2& pos) { m_BeginPos = pos; }
    const engine::Vec2& getBeginPos() const { return m_BeginPos; }
    void setEndPos(const engine::Vec2& pos) { m_EndPos = pos; }
    const engine::Vec2& getEndPos() const { return m_EndPos; }
    void setDisplayTime(float t) { m_DisplayTime = t; }
    void setBeginScale(float scale) { m_BeginScale = scale; }
    void setEndScale(float scale) { m_EndScale = scale; }
    void setHeadOutTime(float t) { m_HeadOutTime = t; }
    void setHeadOutBeginScale(float scale) { m_HeadOutBeginScale = scale; }

protected:
    Adornment() = default;
    bool reachedEnd() override;

private:
    void applyScale(float scale);

    float m_DisplayTime = 0.0f;
    int m_Type = 0;
    engine::Vec2 m_BeginPos;
    engine::Vec2 m_EndPos;
    float m_BeginScale = 0.0f;
    float m_EndScale = 1.0f;
    // Built in place, so a reused adornment gets its fresh rule without a heap allocation.
    std::variant<std::monostate, SideCover, SideItem, RoadItem> m_Rule;
    AdornmentRule* m_RuleBase = nullptr;
    float m_HeadOutTime = 0.0f;
    float m_HeadOutBeginScale = 0.0f;
};
