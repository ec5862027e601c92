/*
 * Gives a road picture its timing and scales on construction, then names it, anchors it and
 * replaces the path it is handed with one of its own. The start x is random. The given path
 * supplies the two heights and the factor by which x moves away from the screen centre.
 */
#include "AdornmentRule/RoadItem.h"

#include "Entity/Adornment.h"
#include "Manager/StageManager.h"
#include "Util/ConstValue.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"

namespace {
constexpr const char* SourceFile = "Classes/AdornmentRule/RoadItem.cpp";
constexpr float BeginLeft = 225.0f;
constexpr uint32_t BeginSpread = 191;
} // namespace

RoadItem::RoadItem(Adornment* adornment) : AdornmentRule(adornment)
{
    ADORNMENT_RULE_ASSERT(adornment != nullptr, SourceFile);
    // The assertion macro has no return of its own, so this check is what keeps the setters below
    // off a null pointer.
    if (adornment == nullptr) {
        return;
    }
    adornment->setDisplayTime(3.62f);
    adornment->setHeadOutTime(0.0f);
    adornment->setHeadOutBeginScale(0.0f);
    adornment->setBeginScale(ConstValue::RoadItemBeginScale);
    adornment->setEndScale(ConstValue::RoadItemEndScale);
}

void RoadItem::getRandomImageName(std::string& name) const
{
    ADORNMENT_RULE_ASSERT(m_Adornment != nullptr, SourceFile);
    formatImageName(name, "area_%d_road_item_%d.png", StageManager::getInstance()->getRoadItemCount());
}

engine::Vec2 RoadItem::getImageAnchorPoint() const
{
    ADORNMENT_RULE_ASSERT(m_Adornment != nullptr, SourceFile);
    if (m_Adornment == nullptr) {
        return {0.5f, 0.5f};
    }
    const float height = m_Adornment->getAdornmentContentSize().height;
    // The anchor lies 20 units above the bottom edge: a picture 80 high gives 0.25. A height of
    // zero would divide by zero, so it gives 0.
    return {0.5f, height > 0.0f ? 20.0f / height : 0.0f};
}

void RoadItem::updateBeginEnd(const engine::Vec2& begin, const engine::Vec2& end)
{
    ADORNMENT_RULE_ASSERT(m_Adornment != nullptr, SourceFile);
    if (m_Adornment == nullptr) {
        return;
    }
    const float centre = engine::Director::getInstance()->getVisibleSize().width / 2.0f;
    // The remainder is 0 to 190, so x runs from 225 to 415, which is 95 to either side of the
    // centre on a view 640 wide.
    const engine::Vec2 from(BeginLeft + static_cast<float>(engine::random32() % BeginSpread), begin.y);
    // The given path's spread from the centre, applied to this item's offset.
    const float spread = begin.x != centre ? (end.x - centre) / (begin.x - centre) : 1.0f;
    // With the centre at 320, a given path from x 300 to 120 has a factor of 10, so an item
    // starting at 330 ends at 420. A given begin x right on the centre would divide by zero; the
    // factor is then 1 and x stays the same.
    const engine::Vec2 to(centre + spread * (from.x - centre), end.y);
    engine::log("begin:%f, %f", from.x, from.y);
    engine::log("end:%f, %f", to.x, to.y);
    m_Adornment->setBeginPos(from);
    m_Adornment->setEndPos(to);
    m_Adornment->setPosition(from);
}
