/*
 * Chooses the path an adornment travels from its type and side, then has the pool create the
 * object with that path. Side covers also get a two-step start: createInitAdornments() lays them
 * out frozen along both edges, and startInitAdornments() later sets them moving.
 */
#include "Manager/AdornmentManager.h"

#include "Manager/StageManager.h"
#include "Util/ConstValue.h"

Adornment* AdornmentManager::createAdornment(int type, bool side, float t)
{
    switch (type) {
    case Adornment::TypeRoadItem:
        return createAdornment(type, ConstValue::RoadLeftTop, ConstValue::RoadLeftEdgeAtZero, t);
    case Adornment::TypeSideItem:
        return side ? createAdornment(type, ConstValue::LeftSideItemBegin, ConstValue::LeftSideItemEnd, t)
                    : createAdornment(type, ConstValue::RightSideItemBegin, ConstValue::RightSideItemEnd, t);
    case Adornment::TypeSideCover:
        // Only the left cover is returned. A caller that needs both, as createInitAdornments()
        // does to freeze them, has to create each one by its path.
        createAdornment(type, ConstValue::RoadRightTop, ConstValue::SideCoverRightEnd, t);
        return createAdornment(type, ConstValue::RoadLeftTop, ConstValue::SideCoverLeftEnd, t);
    default:
        return createAdornment(type, engine::Vec2(), engine::Vec2(), t);
    }
}

Adornment* AdornmentManager::createAdornment(int type, const engine::Vec2& begin, const engine::Vec2& end, float t)
{
    return createObject("createAdornment", t,
                        [type, &begin, &end](Adornment& adornment) { adornment.setData(type, begin, end); });
}

void AdornmentManager::createInitAdornments(int type)
{
    if (type != Adornment::TypeSideCover || m_Layer == nullptr) {
        return;
    }
    StageManager* stages = StageManager::getInstance();
    const int fillCount = stages->getSideCoverFillCount();
    // A fill count of 0 must stop here, because the loop divides by it.
    if (fillCount == 0 || stages->getSideCoverCount() == 0) {
        return;
    }
    // Both ends are included, so a fill count of 4 makes five pairs, at 1, 0.75, 0.5, 0.25 and 0
    // of SideCoverThroughTime.
    for (int n = fillCount; n >= 0; --n) {
        const float t = ConstValue::SideCoverThroughTime * static_cast<float>(n) / static_cast<float>(fillCount);
        if (Adornment* right = createAdornment(type, ConstValue::RoadRightTop, ConstValue::SideCoverRightEnd, t)) {
            right->stopMove();
        }
        if (Adornment* left = createAdornment(type, ConstValue::RoadLeftTop, ConstValue::SideCoverLeftEnd, t)) {
            left->stopMove();
        }
    }
}

void AdornmentManager::startInitAdornments(int type)
{
    if (type != Adornment::TypeSideCover) {
        return;
    }
    for (Adornment* adornment : getObjects()) {
        if (adornment->isAlive() && adornment->getType() == type) {
            adornment->resumeMove();
        }
    }
}
