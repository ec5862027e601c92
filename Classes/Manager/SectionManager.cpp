/*
 * Creates sections through the pool, setting the position before the t seconds of movement are
 * applied.
 */
#include "Manager/SectionManager.h"

#include "Util/ConstValue.h"

Section* SectionManager::createSection(float t)
{
    return createSection(ConstValue::SectionBegin, t);
}

Section* SectionManager::createSection(const engine::Vec2& position, float t)
{
    return createObject("createSection", t, [&position](Section& section) { section.setData(position); });
}
