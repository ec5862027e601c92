/*
 * Sets up and takes down the surroundings of the menu tests, and finds the layers, cards and
 * stages they look at. Set-up puts the recording host and analytics kit in place before a test
 * runs a scene. The launching helpers then run a scene, step it and look the layer up in the node
 * tree, so they return null when no such layer is there. Tear-down releases the textures first and
 * unhooks the recorders last.
 */
#include "Menu/MenuTest.h"

#include "AreaPage.h"
#include "Manager/StageManager.h"
#include "Platform/Analytics.h"
#include "Platform/Native.h"
#include "StageInfo.h"
#include "StageInfoList.h"
#include "StageListLayer.h"
#include "StartLayer.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

#include <algorithm>

size_t MenuHost::countScreen(const std::string& name) const
{
    // This is the lock faSetCurrentScreen takes, so a report from another thread cannot grow the
    // vector during the count.
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<size_t>(
        std::count_if(screens.begin(), screens.end(), [&](const auto& screen) { return screen.first == name; }));
}

size_t MenuAnalytics::count(const std::string& name) const
{
    return static_cast<size_t>(std::count(events.begin(), events.end(), name));
}

void MenuTest::SetUp()
{
    GameHarness::SetUp();
    // Textures, and with them every sprite frame, need a GL context.
    enableRendering();
    Native::setHostActivity(&m_Host);
    Analytics::setKit(&m_Analytics);
}

void MenuTest::TearDown()
{
    releaseTextures();
    GameHarness::TearDown();
    // Both recorders are members of the test object, so these pointers must be cleared before it
    // is destroyed.
    Analytics::setKit(nullptr);
    Native::setHostActivity(nullptr);
}

void releaseTextures()
{
    // Textures are names in this test's GL context: they go before it does,
    // or the next test's context would draw with stale names.
    engine::Director::getInstance()->end();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    // Objects still waiting in the pool may hold textures, so they are freed here too, before the
    // context goes.
    engine::AutoreleasePool::getInstance().drain();
}

StartLayer* MenuTest::launch()
{
    driver().runScene(StartLayer::createScene());
    step();
    return startLayer();
}

StageListLayer* MenuTest::openStageList(bool adBuffGranted, bool showBuyBuff, Stage* stage, bool playMainBgm,
                                        bool noNetwork, bool showSpeedModeTip)
{
    driver().runScene(
        StageListLayer::createScene(adBuffGranted, showBuyBuff, stage, playMainBgm, noNetwork, showSpeedModeTip));
    step();
    return stageList();
}

StartLayer* MenuTest::startLayer() const
{
    return findNodeOfType<StartLayer>(false);
}

StageListLayer* MenuTest::stageList() const
{
    return findNodeOfType<StageListLayer>(false);
}

std::vector<StageInfo*> MenuTest::cards() const
{
    std::vector<StageInfo*> result;
    // With no stage list on screen the result is empty, so cards().at(0) throws instead of giving
    // a null card.
    if (StageListLayer* list = stageList()) {
        for (StageInfo* card : list->getAreaPage()->getStageInfoList()->getStageInfos()) {
            result.push_back(card);
        }
    }
    return result;
}

Stage* MenuTest::stageBySn(int sn)
{
    for (Stage* stage : StageManager::getInstance()->getStages()) {
        if (stage->sn == sn) {
            return stage;
        }
    }
    return nullptr;
}

bool MenuTest::showsFrame(const engine::Sprite* sprite, const std::string& frameName)
{
    const engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    // Frames are compared by address. Without the null check on the frame, a sprite with no frame
    // would match a name the cache does not know.
    return sprite != nullptr && frame != nullptr && sprite->getSpriteFrame() == frame;
}
