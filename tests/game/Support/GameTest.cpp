/*
 * Gives a game test a fresh world: its own asset folder on disk, a headless engine and newly made
 * singletons. SetUp builds these and TearDown takes them apart, so a test may change global state
 * without the next one noticing. In between, tests fill the folder with small files or link the
 * real data, register blank sprite frames, and record events by name to count them later.
 */
#include "Support/GameTest.h"

#include "GameSingletons.h"
#include "Manager/StatusManager.h"
#include "Platform/Native.h"
#include "Util/ConstValue.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

void GameTest::destroySceneryManagers()
{
    GameSingletons::destroyScenery();
}

void GameTest::destroyPlayManagers()
{
    GameSingletons::destroyPlay();
}

void GameTest::addBlankFrame(const std::string& name, float width, float height)
{
    // One white pixel is enough, because the frame carries the requested size itself and code that
    // only measures sprites gets the right numbers.
    const uint8_t pixel[4] = {255, 255, 255, 255};
    engine::Texture* texture = engine::Texture::createWithRgba(pixel, 1, 1);
    // A failure here leaves this helper only: the frame stays unregistered and the calling test
    // goes on.
    ASSERT_NE(texture, nullptr);
    const engine::Rect rect(0.0f, 0.0f, width, height);
    engine::SpriteFrame* frame =
        engine::SpriteFrame::create(texture, rect, false, engine::Vec2(), engine::Size(width, height));
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
}

void GameTest::resetSingletons()
{
    // Destroying the singletons does not touch static members, so those are put back one by one
    // below.
    GameSingletons::destroyAll();
    StatusManager::setShieldSource(nullptr);
    Native::setAchievementIds(Native::AchievementFamily::AreaStars, {});
    ConstValue::IsDebug = false;
    ConstValue::IsInvincible = false;
    ConstValue::IsAdDebug = false;
}

void GameTest::SetUp()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two runs of the suite on one machine apart.
    m_Root = std::filesystem::temp_directory_path() /
             ("kestomar_game_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    // A run that broke off may have left a folder of the same name, and its files would show up as
    // assets of this test.
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root / "res");

    m_Driver = std::make_unique<engine::HeadlessDriver>();
    engine::setLanguageOverride("en");
    engine::FileUtils::getInstance().setAssetRoot(m_Root.string());
    // Comes last, so that singletons created from now on read from the new asset root in the
    // chosen language.
    resetSingletons();
}

void GameTest::TearDown()
{
    // The singletons go while the driver still exists. The recording listeners hold `this`, so
    // they are removed before the fixture is gone.
    resetSingletons();
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    for (engine::EventListenerCustom* listener : m_Listeners) {
        dispatcher->removeEventListener(listener);
    }
    m_Listeners.clear();
    m_Driver.reset();
    engine::setLanguageOverride("");
    engine::FileUtils::getInstance().setAssetRoot(".");
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be deleted does not
    // fail the test.
    std::filesystem::remove_all(m_Root, ec);
}

void GameTest::writeAsset(const std::string& path, const std::string& content) const
{
    const std::filesystem::path full = m_Root / path;
    std::filesystem::create_directories(full.parent_path());
    // The temporary stream closes at the end of the statement, so the content can be read back at
    // once. An existing file is replaced, and binary mode keeps line ends as written.
    std::ofstream(full, std::ios::binary) << content;
}

void GameTest::writeSmallCatalogue() const
{
    // Stages and areas are out of order on purpose of the data itself: area 1 holds stages 1 to 5,
    // area 2 holds 6 and 25, area 6 holds 26 and 27, so a test can tell file order from sorted
    // order.
    writeAsset("res/data/en/stage_list.csv", "2,25,Finale,bgm_area2.mp3\n"
                                             "1,2,Second,bgm_area1.mp3\n"
                                             "6,26,Endless,bgm_area6.mp3\n"
                                             "1,1,First,bgm_area1.mp3\n"
                                             "1,5,Fifth,bgm_area1.mp3\n"
                                             "2,6,Sixth,bgm_area2.mp3\n"
                                             "1,3,Third,bgm_area1.mp3\n"
                                             "6,27,Trial,bgm_area6.mp3\n"
                                             "1,4,Fourth,bgm_area1.mp3\n");
    writeAsset("res/data/en/area_list.csv", "6,Special,3,2,2,2,15,8\n"
                                            "2,Woods,4,3,0,2,12,6\n"
                                            "1,Meadow,4,2,3,1,15,8\n");
}

void GameTest::useRealData() const
{
    // SetUp has made res as a directory, and a link cannot take its place until it is removed.
    // Afterwards writeAsset below res would write into the linked data, so do not combine the two.
    // TearDown removes the link, not its target.
    std::filesystem::remove_all(m_Root / "res");
    std::filesystem::create_directory_symlink(KESTOMAR_DATA_DIR, m_Root / "res");
}

void GameTest::recordEvents(const std::vector<std::string>& names)
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    for (const std::string& name : names) {
        // The name is captured by value, as the list may be gone when the event fires. A name
        // passed twice gets two listeners and is then recorded twice per event.
        m_Listeners.push_back(dispatcher->addCustomEventListener(name, [this, name] { m_Events.push_back(name); }));
    }
}

size_t GameTest::countEvents(const std::string& name) const
{
    return static_cast<size_t>(std::count(m_Events.begin(), m_Events.end(), name));
}
