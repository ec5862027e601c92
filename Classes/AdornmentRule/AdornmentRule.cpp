/*
 * Shared behaviour for the rules that shape an adornment: a centred anchor, a path stored exactly
 * as given, and a picture name built from a format. Subclasses override the parts that differ and
 * hand formatImageName their own format and picture count.
 */
#include "AdornmentRule/AdornmentRule.h"

#include "Entity/Adornment.h"
#include "Manager/StageManager.h"
#include "engine/base/Log.h"

#include <cstdio>

namespace {
constexpr const char* SourceFile = "Classes/AdornmentRule/AdornmentRule.cpp";
}

AdornmentRule::AdornmentRule(Adornment* adornment) : m_Adornment(adornment)
{
    ADORNMENT_RULE_ASSERT(adornment != nullptr, SourceFile);
}

AdornmentRule::~AdornmentRule() = default;

engine::Vec2 AdornmentRule::getImageAnchorPoint() const
{
    ADORNMENT_RULE_ASSERT(m_Adornment != nullptr, SourceFile);
    return {0.5f, 0.5f};
}

void AdornmentRule::updateBeginEnd(const engine::Vec2& begin, const engine::Vec2& end)
{
    ADORNMENT_RULE_ASSERT(m_Adornment != nullptr, SourceFile);
    if (m_Adornment == nullptr) {
        return;
    }
    m_Adornment->setBeginPos(begin);
    m_Adornment->setEndPos(end);
    m_Adornment->setPosition(begin);
}

void AdornmentRule::formatImageName(std::string& name, const char* format, int count)
{
    char buffer[64];
    // The format must take two %d values, the area number first and the picture index second.
    // snprintf cuts a longer name to 63 characters and still ends it with a null.
    std::snprintf(buffer, sizeof buffer, format, StageManager::getInstance()->getPlayingAreaSn(),
                  SceneryObject::randomPictureIndex(count));
    name.assign(buffer);
}
