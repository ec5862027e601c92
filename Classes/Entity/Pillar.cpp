/*
 * Places and scales a pillar purely from elapsed time: a linear rise with linear growth, then
 * quadratic growth alone. SceneryObject::update() asks reachedEnd() first, which clamps the time,
 * and then calls move().
 */
#include "Entity/Pillar.h"

#include "Util/ConstValue.h"

Pillar* Pillar::create()
{
    auto* pillar = new Pillar();
    if (!pillar->init()) {
        delete pillar;
        return nullptr;
    }
    pillar->autorelease();
    return pillar;
}

bool Pillar::init()
{
    if (!SceneryObject::init()) {
        return false;
    }
    showFrame("pillar.png");
    getSprite()->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    m_BeginPos = ConstValue::PillarBegin;
    m_EndPos = ConstValue::PillarEnd;
    return true;
}

void Pillar::setData(const engine::Vec2& begin, const engine::Vec2& end)
{
    m_BeginPos = begin;
    m_EndPos = end;
    setHeadOutLocation(begin, 0.0f);
}

void Pillar::move(float t)
{
    if (t < m_HeadOutTime) {
        // Halfway through the rise, at 0.65 s, y is midway between begin and end and the scale is
        // 0.25.
        const float y = m_BeginPos.y + (m_EndPos.y - m_BeginPos.y) * t / m_HeadOutTime;
        setHeadOutLocation(engine::Vec2(m_BeginPos.x, y), t);
    } else {
        updateScale(t - m_HeadOutTime);
    }
}

void Pillar::setHeadOutLocation(const engine::Vec2& location, float t)
{
    setPosition(location);
    updateHeadOutScale(t);
}

void Pillar::updateHeadOutScale(float t)
{
    setScale(m_HeadOutBeginScale + (m_BeginScale - m_HeadOutBeginScale) * t / m_HeadOutTime);
}

void Pillar::updateScale(float t)
{
    const float progress = t / m_DisplayTime;
    // Starts at the 0.3 where the rise ends, so there is no jump; at 1.9 s progress is 0.5 and the
    // scale 0.85.
    setScale(m_BeginScale + (m_EndScale - m_BeginScale) * progress * progress);
}

bool Pillar::reachedEnd()
{
    return reachedTimeLimit(m_DisplayTime + m_HeadOutTime);
}
