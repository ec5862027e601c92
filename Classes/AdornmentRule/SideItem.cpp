/*
 * Gives a roadside picture its timing and scales on construction, then names it, anchors it and
 * works out its path. The start is moved a random distance to the right of the given begin point.
 * The end x is derived from that start, so the two ends stay on one line of perspective.
 */
#include "AdornmentRule/SideItem.h"

#include "Entity/Adornment.h"
#include "Manager/StageManager.h"
#include "Util/ConstValue.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"

namespace {
constexpr const char* SourceFile = "Classes/AdornmentRule/SideItem.cpp";
constexpr uint32_t BeginSpread = 114;
} // namespace

SideItem::SideItem(Adornment* adornment) : AdornmentRule(adornment)
{
    ADORNMENT_RULE_ASSERT(adornment != nullptr, SourceFile);
    if (adornment == nullptr) {
        return;
    }
    adornment->setDisplayTime(3.0f);
    adornment->setHeadOutTime(2.5f);
    // Written as a share of the begin scale, so the 0.4 ratio between the two holds if the
    // constant changes.
    adornment->setHeadOutBeginScale(0.4f * ConstValue::SideItemBeginScale);
    adornment->setBeginScale(ConstValue::SideItemBeginScale);
    adornment->setEndScale(ConstValue::SideItemEndScale);
}

void SideItem::getRandomImageName(std::string& name) const
{
    ADORNMENT_RULE_ASSERT(m_Adornment != nullptr, SourceFile);
    formatImageName(name, "area_%d_side_item_%d.png", StageManager::getInstance()->getSideItemCount());
}

engine::Vec2 SideItem::getImageAnchorPoint() const
{
    ADORNMENT_RULE_ASSERT(m_Adornment != nullptr, SourceFile);
    if (m_Adornment == nullptr) {
        return {0.5f, 0.5f};
    }
    const float height = m_Adornment->getAdornmentContentSize().height;
    // A fixed 20 units above the bottom edge whatever the picture's height, so 100 high gives 0.2;
    // zero height gives 0 instead of a division by zero.
    return {0.5f, height > 0.0f ? 20.0f / height : 0.0f};
}

void SideItem::updateBeginEnd(const engine::Vec2& begin, const engine::Vec2& end)
{
    ADORNMENT_RULE_ASSERT(m_Adornment != nullptr, SourceFile);
    if (m_Adornment == nullptr) {
        return;
    }
    const float centre = engine::Director::getInstance()->getVisibleSize().width / 2.0f;
    // The remainder is 0 to 113 and is added, so the item never starts left of the given begin x.
    const engine::Vec2 from(begin.x + static_cast<float>(engine::random32() % BeginSpread), begin.y);
    // Undoes the horizon's shrinking of the distance from the centre. If the scale were 0.25, a
    // start 100 right of a centre at 320 would end 400 right of it, at 720. The scale must not be
    // zero.
    const engine::Vec2 to(centre + (from.x - centre) / ConstValue::HorizonScale, end.y);
    engine::log("begin:%f, %f", from.x, from.y);
    engine::log("end:%f, %f", to.x, to.y);
    m_Adornment->setBeginPos(from);
    m_Adornment->setEndPos(to);
    m_Adornment->setPosition(from);
}
