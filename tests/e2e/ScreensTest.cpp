// Renders the menu screens offscreen into <build>/screens/ so that they can
// be looked at. The other screens' tests shoot theirs into the same folder:
// Play/, Overlay/, Shop/ and Tips/ each hold a *ScreensTest.cpp.

#include "AreaPage.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"
#include "Menu/MenuTest.h"
#include "StageInfo.h"
#include "StageListLayer.h"
#include "StartLayer.h"
#include "engine/io/Device.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"

#include <string>
#include <utility>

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

// The stars stored above for a stage at a speed.
int storedStars(int sn, SpeedMode speed)
{
    switch (speed) {
    case Speed2x:
        return (sn + 1) % 4;
    case SpeedSlow:
        return sn % 2;
    default:
        return sn % 4;
    }
}

// Lit stars are gold (1x, slow) or coral (2x); empty ones grey.
bool isWarm(const engine::Color4B& c)
{
    return c.r > c.b + 60;
}

bool isGreen(const engine::Color4B& c)
{
    return c.g > c.r + 30 && c.g > c.b + 30;
}

bool isSkyBlue(const engine::Color4B& c)
{
    return c.b > c.r + 40 && c.b > 150;
}

} // namespace

class Screens : public MenuTest {
protected:
    void shoot(const std::string& name) { EXPECT_TRUE(saveScreen(shotName(name))) << shotName(name); }

    // The splash under the sky and the game-services button over it.
    void expectStartScreenDrawn()
    {
        StartLayer* start = startLayer();
        ASSERT_NE(start, nullptr);
        EXPECT_TRUE(isSkyBlue(screenPixel({20.0f, 1120.0f})));
        EXPECT_GT(shareOfPixels(start->getGPGSButton(), isGreen), 0.4f);
    }

    // Start screen, every area page, the first area at the other speeds.
    void shootMenus();

    // Each card's shown stars are lit as many as stored, the rest empty.
    void expectStarsAsStored(SpeedMode speed, bool starsShown = true)
    {
        int probed = 0;
        for (StageInfo* card : cards()) {
            if (card->getStage() == nullptr) {
                continue;
            }
            const int sn = card->getStage()->sn;
            for (int i = 0; i < 3; ++i) {
                engine::Sprite* star = card->getStar(i);
                if (!star->isVisibleInTree()) {
                    continue;
                }
                EXPECT_EQ(isWarm(screenPixel(worldCentre(star))), i < storedStars(sn, speed))
                    << "stage " << sn << " star " << i;
                ++probed;
            }
        }
        EXPECT_EQ(probed > 0, starsShown);
    }
};

void Screens::shootMenus()
{
    storeProgress();
    driver().runScene(StartLayer::createScene());
    step();
    shoot("start");
    expectStartScreenDrawn();

    driver().runScene(StageListLayer::createScene(false, false, stageBySn(1), false, false, false));
    advance(1.0f);
    auto* list = findNodeOfType<StageListLayer>(false);
    ASSERT_NE(list, nullptr);
    for (int area = 1; area <= StageManager::getInstance()->getAreaCount(); ++area) {
        shoot("stagelist_area" + std::to_string(area));
        SCOPED_TRACE(area);
        // The special area's stages show a record or nothing instead.
        expectStarsAsStored(Speed1x, area < StageManager::getInstance()->getAreaCount());
        tapNode(list->getAreaPage()->getRightArrow());
        advance(0.3f);
    }

    // Back on the first area: the stars at 2x, then at slow speed (one star each).
    for (const auto& [speed, mode] : {std::pair{"2x", Speed2x}, std::pair{"slow", SpeedSlow}}) {
        tapNode(list->getSpeedButton());
        step();
        shoot(std::string("stagelist_area1_") + speed);
        SCOPED_TRACE(speed);
        expectStarsAsStored(mode);
    }
}

class LanguageScreens : public Screens, public ::testing::WithParamInterface<const char*> {};

TEST_F(Screens, Menus)
{
    shootMenus();
}

// The same screens in each other language, with its own names and fonts.
TEST_P(LanguageScreens, Menus)
{
    useLanguage(GetParam());
    shootMenus();
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageScreens, ::testing::Values("ja", "zh"));
