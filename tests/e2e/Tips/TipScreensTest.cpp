#include "Menu/MenuTest.h"
#include "Play/PlayTest.h"

#include "GameLayer.h"
#include "SettingPage.h"
#include "SpeedModeTipLayer.h"
#include "StageListLayer.h"
#include "TipLayer.h"
#include "TipPage.h"
#include "TipSelectPage.h"

#include "Manager/StatusManager.h"
#include "Util/Bag.h"

#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"

#include <string>

namespace {

// The screen around the box is dimmed to a fifth of what is under it.
void expectDimmedCorner(engine::Renderer* renderer)
{
    engine::Director::getInstance()->drawScene();
    const engine::Color4B corner = renderer->readPixel(2, 1133);
    EXPECT_LE(corner.r, 52);
    EXPECT_LE(corner.g, 52);
    EXPECT_LE(corner.b, 52);
}

// Each screen in English, Japanese and Chinese.
class PlayTipScreens : public PlayTest, public ::testing::WithParamInterface<const char*> {
protected:
    bool drawsFrames() const override { return true; }
    void SetUp() override
    {
        PlayTest::SetUp();
        useLanguage(GetParam());
    }
};

class MenuTipScreens : public MenuTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        useLanguage(GetParam());
    }

protected:
    // Saves every tip of the list the row opens, then goes back to the chooser.
    void saveList(TipSelectPage* chooser, engine::ui::Button* row, const std::string& name)
    {
        tapNode(row);
        TipPage* tips = chooser->getTipPage();
        for (size_t n = 1; n <= tips->getTips().size(); ++n) {
            EXPECT_TRUE(saveScreen(shotName(name + "_" + std::to_string(n))));
            tapNode(tips->getNextButton());
        }
        tapNode(tips->getBackButton());
    }
};

} // namespace

TEST_P(PlayTipScreens, TipsBeforeTheFirstAndFourthStages)
{
    GameLayer* game = play(1);
    ASSERT_NE(game, nullptr);
    finishOpening();
    ASSERT_NE(game->getTipLayer(), nullptr);
    TipPage* page = game->getTipLayer()->getTipPage();
    expectDimmedCorner(renderer());
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(saveScreen(shotName("tips_stage1_" + std::to_string(n))));
        // The last tip's back button takes the place of "next".
        tapNode(n < 3 ? page->getNextButton() : page->getBackButton());
    }
    EXPECT_EQ(game->getTipLayer(), nullptr);

    game = play(4);
    finishOpening();
    ASSERT_NE(game->getTipLayer(), nullptr);
    EXPECT_TRUE(saveScreen(shotName("tips_stage4")));
}

TEST_P(MenuTipScreens, TheChooserAndEveryTipOfBothLists)
{
    StageListLayer* list = openStageList();
    ASSERT_NE(list, nullptr);
    tapNode(list->getSettingButton());
    tapNode(list->getSettingPage()->getTipsRow());
    TipSelectPage* chooser = list->getSettingPage()->getTipSelectPage();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(saveScreen(shotName("tips_chooser")));
    saveList(chooser, chooser->getControlTipsRow(), "tips_control");
    saveList(chooser, chooser->getMonsterTipsRow(), "tips_monster");
}

TEST_P(MenuTipScreens, BothSpeedModeTips)
{
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setBoolForKey("speed_mode_unlock", true);
    store.setBoolForKey("slow_mode_unlock", true);
    store.setIntegerForKey("stage_25_1x_star_count", 1);
    store.flush();
    Bag::getInstance()->pack("show_slow_mode_tip", true);
    StageListLayer* list = openStageList();
    ASSERT_NE(list->getSpeedModeTipLayer(), nullptr);
    expectDimmedCorner(renderer());
    EXPECT_TRUE(saveScreen(shotName("speed_mode_tip_slow")));
    tapNode(list->getSpeedModeTipLayer()->getSpeedButton());

    // After the ending the player is most likely at 1x.
    StatusManager::getInstance()->setSpeedMode(Speed1x);
    list = openStageList(false, false, nullptr, false, false, true);
    ASSERT_NE(list->getSpeedModeTipLayer(), nullptr);
    EXPECT_TRUE(saveScreen(shotName("speed_mode_tip_2x")));
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayTipScreens, ::testing::Values("en", "ja", "zh"));
INSTANTIATE_TEST_SUITE_P(Languages, MenuTipScreens, ::testing::Values("en", "ja", "zh"));
