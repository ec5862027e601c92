/*
 * Fills the road with covers taken from the shared pool. createInitDecorations places them frozen
 * along the whole fall, and startInitDecorations later sets the living ones moving. Both depend on
 * a layer being set first, since creation yields null without one.
 */
#include "Manager/DecorationManager.h"

#include "Manager/StageManager.h"
#include "Util/ConstValue.h"

#include <cmath>

RoadCover* DecorationManager::createDecoration(float t)
{
    return createDecoration(ConstValue::RoadCoverBegin, t);
}

RoadCover* DecorationManager::createDecoration(const engine::Vec2& begin, float t)
{
    return createObject("createDecoration", t, [&begin](RoadCover& cover) { cover.setData(begin); });
}

void DecorationManager::createInitDecorations()
{
    StageManager* stages = StageManager::getInstance();
    const int fillCount = stages->getRoadCoverFillCount();
    if (m_Layer == nullptr || fillCount == 0 || stages->getRoadCoverCount() == 0) {
        return;
    }
    const float throughTime = getRoadThroughTime();
    // From the bottom of the screen up to the horizon.
    for (int n = fillCount; n >= 0; --n) {
        const float t = throughTime * static_cast<float>(n) / static_cast<float>(fillCount);
        if (RoadCover* cover = createDecoration(ConstValue::RoadCoverBegin, t)) {
            cover->stopMove();
        }
    }
}

void DecorationManager::startInitDecorations()
{
    for (RoadCover* cover : getObjects()) {
        if (cover->isAlive()) {
            cover->resumeMove();
        }
    }
}

float DecorationManager::getRoadThroughTime()
{
    // Solves y = RoadFallAcceleration * t² for t once; 0 means not computed yet.
    if (m_RoadThroughTime == 0.0f) {
        m_RoadThroughTime = std::sqrt(ConstValue::RoadCoverBegin.y / ConstValue::RoadFallAcceleration);
    }
    return m_RoadThroughTime;
}
