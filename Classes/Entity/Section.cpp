/*
 * Scales a fixed picture by elapsed time, linearly from 0.2 to 0.3 in 1.3 s, then quadratically to
 * 2.5 in 3.8 s.
 */
#include "Entity/Section.h"

#include "Util/ConstValue.h"

Section* Section::create()
{
    auto* section = new Section();
    if (!section->init()) {
        delete section;
        return nullptr;
    }
    section->autorelease();
    return section;
}

bool Section::init()
{
    if (!SceneryObject::init()) {
        return false;
    }
    showFrame("section.png");
    getSprite()->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    m_Position = ConstValue::SectionBegin;
    setPosition(m_Position);
    return true;
}

void Section::setData(const engine::Vec2& position)
{
    m_Position = position;
    setPosition(position);
    // Without this a reused section would keep its old, large scale until its first move().
    updateHeadOutScale(0.0f);
}

void Section::move(float t)
{
    if (t < m_HeadOutTime) {
        updateHeadOutScale(t);
    } else {
        updateScale(t - m_HeadOutTime);
    }
}

void Section::updateHeadOutScale(float t)
{
    setScale(m_HeadOutBeginScale + (m_BeginScale - m_HeadOutBeginScale) * t / m_HeadOutTime);
}

void Section::updateScale(float t)
{
    const float progress = t / m_DisplayTime;
    setScale(m_BeginScale + (m_EndScale - m_BeginScale) * progress * progress);
}

bool Section::reachedEnd()
{
    // Clamping the time to 5.1 s makes the last move() end at progress 1, exactly the end scale.
    return reachedTimeLimit(m_DisplayTime + m_HeadOutTime);
}
