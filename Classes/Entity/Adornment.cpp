/*
 * Moves a picture along a line from a begin to an end point in two phases: a linear rise over
 * m_HeadOutTime, then an accelerating run over m_DisplayTime. setData has to come first, since it
 * builds the rule, and without a rule update and move do nothing. Position is set before scale,
 * because the run's scale and the mirroring are both read back from the position.
 */
#include "Entity/Adornment.h"

#include "engine/director/Director.h"

#include <cmath>

Adornment* Adornment::create()
{
    auto* adornment = new Adornment();
    if (!adornment->init()) {
        delete adornment;
        return nullptr;
    }
    adornment->autorelease();
    return adornment;
}

void Adornment::setData(int type, const engine::Vec2& begin, const engine::Vec2& end)
{
    m_Type = type;
    // Cleared first because it points into m_Rule, whose old content is destroyed on the next
    // line. An unknown type then leaves it null.
    m_RuleBase = nullptr;
    m_Rule.emplace<std::monostate>();
    switch (type) {
    case TypeSideCover:
        m_RuleBase = &m_Rule.emplace<SideCover>(this);
        break;
    case TypeSideItem:
        m_RuleBase = &m_Rule.emplace<SideItem>(this);
        break;
    case TypeRoadItem:
        m_RuleBase = &m_Rule.emplace<RoadItem>(this);
        break;
    default:
        return;
    }
    m_RuleBase->getRandomImageName(frameNameBuffer());
    showFrame(frameNameBuffer());
    m_RuleBase->updateBeginEnd(begin, end);
    getSprite()->setAnchorPoint(m_RuleBase->getImageAnchorPoint());
}

void Adornment::move(float t)
{
    if (m_RuleBase == nullptr) {
        return;
    }
    if (t < m_HeadOutTime) {
        // The rise starts one begin height below the begin point and ends on it, where the run
        // takes over with k = 0, so there is no jump. A head-out time of 0 skips this branch and
        // its divisions.
        const float h = getBeginHeight();
        setHeadOutLocation(engine::Vec2(m_BeginPos.x, m_BeginPos.y - h + h * t / m_HeadOutTime), t);
        return;
    }
    const float progress = (t - m_HeadOutTime) / m_DisplayTime;
    // Squared so that the picture speeds up: half the display time covers a quarter of the way.
    const float k = progress * progress;
    setLocation(
        engine::Vec2(m_BeginPos.x + (m_EndPos.x - m_BeginPos.x) * k, m_BeginPos.y + (m_EndPos.y - m_BeginPos.y) * k));
}

void Adornment::setHeadOutLocation(const engine::Vec2& location, float t)
{
    setPosition(location);
    updateHeadOutScale(t);
}

void Adornment::setLocation(const engine::Vec2& location)
{
    setPosition(location);
    updateScale();
}

void Adornment::updateHeadOutScale(float t)
{
    applyScale(m_HeadOutBeginScale + (m_BeginScale - m_HeadOutBeginScale) * t / m_HeadOutTime);
}

void Adornment::updateScale()
{
    const float span = std::fabs(m_EndPos.y - m_BeginPos.y);
    // With begin and end at the same height there is nothing to divide by, and the begin scale
    // stays.
    const float travelled = span > 0.0f ? std::fabs(getPositionY() - m_BeginPos.y) / span : 0.0f;
    applyScale(m_BeginScale + (m_EndScale - m_BeginScale) * travelled);
}

void Adornment::applyScale(float scale)
{
    const bool side = m_Type == TypeSideCover || m_Type == TypeSideItem;
    setScale(side && !onLeft() ? -scale : scale, scale);
}

void Adornment::update(float dt)
{
    if (m_RuleBase == nullptr) {
        return;
    }
    SceneryObject::update(dt);
}

bool Adornment::reachedEnd()
{
    return reachedTimeLimit(m_DisplayTime + m_HeadOutTime);
}

float Adornment::getBeginHeight() const
{
    return getAdornmentContentSize().height * m_BeginScale;
}

engine::Size Adornment::getAdornmentContentSize() const
{
    return getSprite()->getContentSize();
}

bool Adornment::onLeft() const
{
    return getPositionX() < engine::Director::getInstance()->getVisibleSize().width / 2.0f;
}
