/*
 * Slides a road stripe down by the square of its elapsed time and derives its scale from the
 * distance fallen, so the position drives both its size and its retirement.
 */
#include "Entity/RoadCover.h"

#include "Manager/StageManager.h"
#include "Util/ConstValue.h"

RoadCover* RoadCover::create()
{
    auto* cover = new RoadCover();
    if (!cover->init()) {
        delete cover;
        return nullptr;
    }
    cover->autorelease();
    return cover;
}

bool RoadCover::init()
{
    if (!SceneryObject::init()) {
        return false;
    }
    getSprite()->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    return true;
}

void RoadCover::setData(const engine::Vec2& begin)
{
    StageManager* stages = StageManager::getInstance();
    showFrame("area_%d_road_cover_%d.png", stages->getPlayingAreaSn(), randomPictureIndex(stages->getRoadCoverCount()));
    m_BeginPos = begin;
    setLocation(begin);
}

void RoadCover::move(float t)
{
    setLocation(engine::Vec2(getPositionX(), m_BeginPos.y - ConstValue::RoadFallAcceleration * t * t));
}

void RoadCover::setLocation(const engine::Vec2& location)
{
    setPosition(location);
    // The scale is computed from the position, so it must be set after it.
    updateScale();
}

void RoadCover::updateScale()
{
    setScale((m_BeginPos.y - getPositionY()) * ConstValue::RoadCoverScaleSlope + ConstValue::RoadCoverBeginScale);
}

bool RoadCover::reachedEnd()
{
    // No time limit here: update() asks before move(), so this judges the position set by the
    // previous step.
    return getTopY() < 0.0f;
}
