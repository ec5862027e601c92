/*
 * Gives a side cover its timing and scales, its picture name and an anchor measured in units from
 * the picture's edges. It leaves the path to the base class, which stores both ends unchanged.
 */
#include "AdornmentRule/SideCover.h"

#include "Entity/Adornment.h"
#include "Manager/StageManager.h"
#include "Util/ConstValue.h"
#include "engine/base/Log.h"

namespace {
constexpr const char* SourceFile = "Classes/AdornmentRule/SideCover.cpp";
}

SideCover::SideCover(Adornment* adornment) : AdornmentRule(adornment)
{
    ADORNMENT_RULE_ASSERT(adornment != nullptr, SourceFile);
    if (adornment == nullptr) {
        return;
    }
    adornment->setDisplayTime(ConstValue::SideCoverThroughTime);
    adornment->setHeadOutTime(0.0f);
    adornment->setHeadOutBeginScale(0.0f);
    adornment->setBeginScale(ConstValue::SideCoverBeginScale);
    adornment->setEndScale(1.3f);
}

void SideCover::getRandomImageName(std::string& name) const
{
    ADORNMENT_RULE_ASSERT(m_Adornment != nullptr, SourceFile);
    formatImageName(name, "area_%d_side_cover_%d.png", StageManager::getInstance()->getSideCoverCount());
}

engine::Vec2 SideCover::getImageAnchorPoint() const
{
    ADORNMENT_RULE_ASSERT(m_Adornment != nullptr, SourceFile);
    if (m_Adornment == nullptr) {
        return {0.5f, 0.5f};
    }
    const engine::Size size = m_Adornment->getAdornmentContentSize();
    if (size.width <= 0.0f || size.height <= 0.0f) {
        return {0.5f, 0.5f};
    }
    // The point is 60 units in from the right edge and 10 up from the bottom: a picture of 300 by
    // 200 gives (0.8, 0.05). Both parts divide by the size, which is why an empty one returns the
    // centre above.
    return {(size.width - 60.0f) / size.width, 10.0f / size.height};
}
