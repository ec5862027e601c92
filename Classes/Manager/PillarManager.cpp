/*
 * Supplies the default path and passes createObject a lambda that sets it before the pillar
 * advances by t.
 */
#include "Manager/PillarManager.h"

#include "Util/ConstValue.h"

Pillar* PillarManager::createPillar(float t)
{
    return createPillar(ConstValue::PillarBegin, ConstValue::PillarEnd, t);
}

Pillar* PillarManager::createPillar(const engine::Vec2& begin, const engine::Vec2& end, float t)
{
    return createObject("createPillar", t, [&begin, &end](Pillar& pillar) { pillar.setData(begin, end); });
}
