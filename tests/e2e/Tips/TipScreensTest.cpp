/*
 * Opens the tip screens as a player would, in play and from the menu, and checks what is drawn in
 * each of three languages. TipScreens adds the shared checks on top of either the play or the menu
 * harness, and the two fixtures below bind it to one each. A check saves the screen first, which
 * draws a fresh frame, and then measures that same frame. Taps between checks move from tip to
 * tip, so their order has to follow the pages.
 */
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
#include "engine/label/Label.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"

#include <string>
#include <vector>

namespace {

// The screen around the box is dimmed to a fifth of what is under it.
void expectDimmedCorner(engine::Renderer* renderer)
{
    // readPixel returns what was drawn last, so the present state has to be drawn first.
    engine::Director::getInstance()->drawScene();
    const engine::Color4B corner = renderer->readPixel(2, 1133);
    // A fifth of full white is 255 / 5 = 51, and one more is allowed for rounding.
    EXPECT_LE(corner.r, 52);
    EXPECT_LE(corner.g, 52);
    EXPECT_LE(corner.b, 52);
}

// Each screen is saved for a reader under <build>/screens and checked: a
// picture of many colours, and a tip page showing the tip it says it shows,
// its picture and its text drawn, unlike the tip before it; in English,
// Japanese and Chinese.
template <typename Harness> class TipScreens : public Harness, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // The harness has to be set up first, since useLanguage resets singletons that should then
        // find the asset root in place. `this->` is needed because the base class depends on the
        // template parameter.
        Harness::SetUp();
        this->useLanguage(GetParam());
    }

    void expectScreen(const std::string& name)
    {
        EXPECT_TRUE(this->saveScreen(this->shotName(name)));
        // At least 12 coarse colours among the 720 sample points; a flat screen gives 1.
        EXPECT_GE(this->distinctColours(this->screenSamples()), 12u) << name << ": a blank or flat screen";
    }

    void expectTip(const std::string& name, TipPage* page)
    {
        expectScreen(name);
        ASSERT_NE(page, nullptr) << name;
        // A negative index turns into a huge size_t, so the single upper bound check below rejects
        // it too, before the list is indexed.
        const size_t index = static_cast<size_t>(page->getCurrentIndex());
        ASSERT_LT(index, page->getTips().size()) << name;
        EXPECT_EQ(page->getText()->getString(), page->getTips()[index].text) << name;
        EXPECT_GT(this->nodeDetail(page->getTipImage()), 0.05f) << name << ": no picture";
        EXPECT_GT(this->nodeDetail(page->getText()), 0.02f) << name << ": no text";
        const std::vector<engine::Color4B> samples = this->screenSamples();
        // m_LastTip starts empty, so a test's first tip passes this. Afterwards the comparison
        // also spans lists: the first monster tip is held against the last control tip.
        EXPECT_NE(samples, m_LastTip) << name << " looks like the tip before it";
        m_LastTip = samples;
    }

private:
    // Samples of the tip checked last. GoogleTest makes a new fixture for each test and language,
    // so nothing carries over between them.
    std::vector<engine::Color4B> m_LastTip;
};

class PlayTipScreens : public TipScreens<PlayTest> {
protected:
    bool drawsFrames() const override { return true; }
};

class MenuTipScreens : public TipScreens<MenuTest> {
protected:
    // Checks every tip of the list the row opens, then goes back to the chooser.
    void checkList(TipSelectPage* chooser, engine::ui::Button* row, const std::string& name)
    {
        tapNode(row);
        // Fetched after the tap, because the tap on the row is what opens the list.
        TipPage* tips = chooser->getTipPage();
        // Counts from 1 to name the pictures, such as tips_control_1. "Next" is tapped once per
        // tip, including after the last one, before going back.
        for (size_t n = 1; n <= tips->getTips().size(); ++n) {
            expectTip(name + "_" + std::to_string(n), tips);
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
    // The tip layer is looked for only once the opening is over.
    finishOpening();
    ASSERT_NE(game->getTipLayer(), nullptr);
    TipPage* page = game->getTipLayer()->getTipPage();
    expectDimmedCorner(renderer());
    for (int n = 1; n <= 3; ++n) {
        expectTip("tips_stage1_" + std::to_string(n), page);
        // The last tip's back button takes the place of "next".
        tapNode(n < 3 ? page->getNextButton() : page->getBackButton());
    }
    // The back tap on the third tip has to close the layer, not just hide it from view: the game
    // must no longer hold one.
    EXPECT_EQ(game->getTipLayer(), nullptr);

    game = play(4);
    finishOpening();
    ASSERT_NE(game->getTipLayer(), nullptr);
    // Compared with the third tip of stage 1, which the same fixture still remembers.
    expectTip("tips_stage4", game->getTipLayer()->getTipPage());
}

TEST_P(MenuTipScreens, TheChooserAndEveryTipOfBothLists)
{
    StageListLayer* list = openStageList();
    ASSERT_NE(list, nullptr);
    tapNode(list->getSettingButton());
    tapNode(list->getSettingPage()->getTipsRow());
    TipSelectPage* chooser = list->getSettingPage()->getTipSelectPage();
    ASSERT_NE(chooser, nullptr);
    expectScreen("tips_chooser");
    // Both rows are measured while the chooser is still showing, before checkList taps one and
    // covers it.
    for (const engine::Node* row : {chooser->getControlTipsRow(), chooser->getMonsterTipsRow()}) {
        EXPECT_GT(nodeDetail(row), 0.05f);
    }
    checkList(chooser, chooser->getControlTipsRow(), "tips_control");
    checkList(chooser, chooser->getMonsterTipsRow(), "tips_monster");
}

TEST_P(MenuTipScreens, BothSpeedModeTips)
{
    engine::UserDefault& store = engine::UserDefault::getInstance();
    // The unlocks, the star count and the bag entry are all in place before the list opens, since
    // the tip is expected as soon as it does.
    store.setBoolForKey("speed_mode_unlock", true);
    store.setBoolForKey("slow_mode_unlock", true);
    store.setIntegerForKey("stage_25_1x_star_count", 1);
    store.flush();
    Bag::getInstance()->pack("show_slow_mode_tip", true);
    StageListLayer* list = openStageList();
    ASSERT_NE(list->getSpeedModeTipLayer(), nullptr);
    expectDimmedCorner(renderer());
    expectScreen("speed_mode_tip_slow");
    EXPECT_GT(nodeDetail(list->getSpeedModeTipLayer()->getAnnouncement()), 0.05f);
    tapNode(list->getSpeedModeTipLayer()->getSpeedButton());

    // After the ending the player is most likely at 1x.
    StatusManager::getInstance()->setSpeedMode(Speed1x);
    // Opens the list a second time and replaces the pointer, so the checks below look at the new
    // list's layer and not at the one already tapped.
    list = openStageList(false, false, nullptr, false, false, true);
    ASSERT_NE(list->getSpeedModeTipLayer(), nullptr);
    expectScreen("speed_mode_tip_2x");
    EXPECT_GT(nodeDetail(list->getSpeedModeTipLayer()->getAnnouncement()), 0.05f);
}

// Each test of a fixture runs once per language, which makes three runs here and six for the menu.
// shotName adds the language to the file name except in English, as in tips_stage4_ja, so the runs
// do not overwrite each other's pictures.
INSTANTIATE_TEST_SUITE_P(Languages, PlayTipScreens, ::testing::Values("en", "ja", "zh"));
INSTANTIATE_TEST_SUITE_P(Languages, MenuTipScreens, ::testing::Values("en", "ja", "zh"));
