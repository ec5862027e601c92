// Renders the menu screens offscreen into <build>/screens/ so that they can
// be looked at. The other screens' tests shoot theirs into the same folder:
// Play/, Overlay/, Shop/ and Tips/ each hold a *ScreensTest.cpp.

#include "AreaPage.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"
#include "Menu/MenuTest.h"
#include "StageListLayer.h"
#include "StartLayer.h"
#include "engine/io/Device.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"

#include <string>

namespace {

// A player well into the game: every stage open, stars of every count
// (slow shows one), a record on the unlimited stage.
void storeProgress()
{
    engine::UserDefault& store = engine::UserDefault::getInstance();
    for (int sn = 1; sn <= 28; ++sn) {
        const std::string prefix = "stage_" + std::to_string(sn);
        store.setBoolForKey(prefix + "_lock_state", true);
        store.setIntegerForKey(prefix + "_1x_star_count", sn % 4);
        store.setIntegerForKey(prefix + "_2x_star_count", (sn + 1) % 4);
        store.setIntegerForKey(prefix + "_slow_star_count", sn % 2);
    }
    store.setBoolForKey("speed_mode_unlock", true);
    store.setBoolForKey("slow_mode_unlock", true);
    store.setBoolForKey("slow_mode_tip_showed", true);
    store.setIntegerForKey("record", 754321);
    store.setIntegerForKey("coin", 4321);
    store.flush();
}

} // namespace

class Screens : public MenuTest {
protected:
    void shoot(const std::string& name) { EXPECT_TRUE(saveScreen(name)) << name; }
};

TEST_F(Screens, Menus)
{
    storeProgress();
    driver().runScene(StartLayer::createScene());
    step();
    shoot("start");

    driver().runScene(StageListLayer::createScene(false, false, stageBySn(1), false, false, false));
    advance(1.0f);
    auto* list = findNodeOfType<StageListLayer>(false);
    ASSERT_NE(list, nullptr);
    for (int area = 1; area <= StageManager::getInstance()->getAreaCount(); ++area) {
        shoot("stagelist_area" + std::to_string(area));
        tapNode(list->getAreaPage()->getRightArrow());
        advance(0.3f);
    }

    // Back on the first area: the stars at 2x, then at slow speed (one star each).
    for (const char* speed : {"2x", "slow"}) {
        tapNode(list->getSpeedButton());
        step();
        shoot(std::string("stagelist_area1_") + speed);
    }
}

class LanguageScreens : public Screens, public ::testing::WithParamInterface<const char*> {};

TEST_P(LanguageScreens, Menus)
{
    const std::string language = GetParam();
    engine::setLanguageOverride(language);
    StatusManager::destroyInstance();
    StageManager::destroyInstance();
    StringManager::destroyInstance();
    storeProgress();

    driver().runScene(StartLayer::createScene());
    step();
    shoot("start_" + language);
    driver().runScene(StageListLayer::createScene(false, false, stageBySn(21), false, false, false));
    advance(1.0f);
    shoot("stagelist_area5_" + language);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageScreens, ::testing::Values("ja", "zh"));
