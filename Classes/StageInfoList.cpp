/*
 * Keeps one card per stage of an area and reuses the cards when the area or the stage states
 * change. setList() stores the area and the delegate and runs refresh(), which fits the number of
 * cards and then sets each one up from StageManager and StatusManager. switchSpeedMode() is the
 * lighter path that touches only the stars.
 */
#include "StageInfoList.h"

#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "StageInfo.h"

#include <algorithm>

StageInfoList* StageInfoList::create()
{
    auto* list = new StageInfoList();
    if (!list->init()) {
        delete list;
        return nullptr;
    }
    list->autorelease();
    return list;
}

// No cards exist until setList() is called.
bool StageInfoList::init()
{
    return Node::init();
}

void StageInfoList::setList(int areaIndex, SelectStageDelegate* delegate)
{
    m_AreaIndex = areaIndex;
    m_Delegate = delegate;
    refresh();
}

void StageInfoList::refresh()
{
    StageManager* stages = StageManager::getInstance();
    StatusManager* status = StatusManager::getInstance();
    Area* area = stages->getAreaByIndex(m_AreaIndex);
    // An unknown area counts as empty: all cards go, and the loops below never touch the null
    // pointer.
    const size_t count = area != nullptr ? area->stages.size() : 0;

    while (m_StageInfos.size() > count) {
        // Detached first, while the vector still holds the card; popBack() then drops that
        // reference.
        m_StageInfos.back()->removeFromParent();
        m_StageInfos.popBack();
    }
    while (m_StageInfos.size() < count) {
        StageInfo* card = StageInfo::create();
        // The size before the push is the new card's index: the third card gets 758 - 300 = 458.
        card->setPosition(0.0f, FirstCardY - CardSpacing * static_cast<float>(m_StageInfos.size()));
        addChild(card);
        m_StageInfos.pushBack(card);
    }

    const SpeedMode speed = status->getSpeedMode();
    for (size_t j = 0; j < count; ++j) {
        Stage* stage = area->stages[j];
        StageInfo* card = m_StageInfos.at(j);
        if (stage->isUnlock) {
            // The order matters: unlock() reads the speed stored by setStage(), and it shows the
            // stars and hides the marks that the special cases below set again.
            card->setStage(stage, stages->getStarCountByStage(stage, speed), speed);
            card->unlock();
            if (stages->isSpecialArea(area)) {
                card->setStarVisible(false);
                if (stages->isAdOutStage(stage)) {
                    card->setSuccessVisible(status->isAdOutStageClear());
                } else if (stages->isUnlimitStage(stage)) {
                    card->setRecordVisible(status->getUnlimitChallengeRecord());
                }
            }
        } else {
            // A reused card also drops its former stage here.
            card->lock();
        }
        card->setDelegate(m_Delegate);
    }
}

void StageInfoList::switchSpeedMode()
{
    StageManager* stages = StageManager::getInstance();
    Area* area = stages->getAreaByIndex(m_AreaIndex);
    if (area == nullptr) {
        return;
    }
    const SpeedMode speed = StatusManager::getInstance()->getSpeedMode();
    // The area may have changed since the last refresh, so only pairs of stage and card that both
    // exist are visited.
    const size_t count = std::min(area->stages.size(), m_StageInfos.size());
    for (size_t j = 0; j < count; ++j) {
        Stage* stage = area->stages[j];
        // Locked cards are skipped because refreshStar() would make their stars visible over the
        // lock look.
        if (stage->isUnlock) {
            m_StageInfos.at(j)->refreshStar(stages->getStarCountByStage(stage, speed), speed);
        }
    }
}
