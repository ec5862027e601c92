#include "RenderTestSupport.h"
#include "SheetTestSupport.h"

#include "engine/director/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TransitionFade.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;
using namespace rendertest;

namespace {

// A screen as the game builds one: it leases its sheet and shows a frame of
// it. The lease goes before the sprite does, as in the game's screens.
class Screen : public Scene {
public:
    static Screen* create(const std::string& sheet, const std::string& frame)
    {
        auto* screen = new Screen();
        screen->init();
        screen->m_Lease = SpriteFrameCache::getInstance()->leaseSheet(sheet);
        screen->addChild(Sprite::createWithSpriteFrameName(frame));
        screen->autorelease();
        return screen;
    }

private:
    SpriteFrameCache::SheetLease m_Lease;
};

const char* const MenuSheet = "sheets/menu.plist";
const char* const MenuPage = "sheets/menu.png";
const char* const PlaySheet = "sheets/play.plist";
const char* const PlayPage = "sheets/play.png";

class FadeTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        writeSolidPng(MenuPage, 64, 32, Blue);
        writeSolidPng(PlayPage, 64, 32, Green);
        const Rect rect(0, 0, 16, 16);
        writeFile(MenuSheet, makePlist("menu.png", {{"menu_frame.png", rect, Vec2(), false, rect.size}}));
        writeFile(PlaySheet, makePlist("play.png", {{"play_frame.png", rect, Vec2(), false, rect.size}}));
    }

    static bool cached(const char* page) { return TextureCache::getInstance()->getTextureForKey(page) != nullptr; }
};

} // namespace

// The menu's page must be out of the driver before the play screen loads its
// own, and come back when a menu screen does.
TEST_F(FadeTest, APageNoScreenUsesLeavesAtTheSwapAndComesBackWithItsScreen)
{
    HeadlessDriver driver;
    Director* director = driver.director();
    driver.runScene(Screen::create(MenuSheet, "menu_frame.png"));
    ASSERT_TRUE(cached(MenuPage));

    int builds = 0;
    bool menuPageAtBuild = true;
    director->replaceScene(TransitionFade::create(0.8f, [&] {
        ++builds;
        menuPageAtBuild = cached(MenuPage);
        return Screen::create(PlaySheet, "play_frame.png");
    }));
    driver.step(24); // 0.4 s: the swap, whose frame draws the cover alone
    EXPECT_EQ(builds, 0);
    EXPECT_FALSE(cached(MenuPage));
    driver.step();
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(menuPageAtBuild);
    EXPECT_TRUE(cached(PlayPage));
    driver.step(24);
    EXPECT_FALSE(director->isInTransition());
    EXPECT_EQ(builds, 1);

    // Back to a menu built beforehand, as the game's result screen does it.
    director->replaceScene(TransitionFade::create(0.8f, Screen::create(MenuSheet, "menu_frame.png")));
    EXPECT_TRUE(cached(MenuPage));
    driver.step(24);
    EXPECT_FALSE(cached(PlayPage));
    EXPECT_TRUE(cached(MenuPage));
    EXPECT_TRUE(SpriteFrameCache::getInstance()->hasSpriteFrame("menu_frame.png"));
}

TEST_F(FadeTest, AFactoryThatBuildsNothingLeavesAnEmptyScene)
{
    HeadlessDriver driver;
    driver.expectError("TransitionFade: the incoming scene could not be built");
    driver.runScene(Screen::create(MenuSheet, "menu_frame.png"));
    driver.director()->replaceScene(TransitionFade::create(0.8f, [] { return static_cast<Scene*>(nullptr); }));
    driver.step(49);
    ASSERT_NE(driver.director()->getRunningScene(), nullptr);
    EXPECT_FALSE(driver.director()->isInTransition());
    EXPECT_EQ(driver.director()->getRunningScene()->getChildrenCount(), 0u);
}
