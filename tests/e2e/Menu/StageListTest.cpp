/*
 * Plays the stage list screen with taps and the Back key, then checks which pages and buttons
 * show, which sounds and screen reports were recorded, and what reached the stored settings.
 * Starting conditions go into the store, the managers or the Bag before the list is opened, since
 * the screen takes its first state from them. The audio record is cleared just before an action
 * whose sounds are checked, so that earlier sounds do not count. Screen reports are not cleared,
 * so their counts add up over a test.
 */
#include "AreaPage.h"
#include "BuyBuffPage.h"
#include "CoinInfo.h"
#include "CreditPage.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Menu/MenuTest.h"
#include "SettingPage.h"
#include "SpeedModeTipLayer.h"
#include "StageInfo.h"
#include "StageInfoList.h"
#include "StageListLayer.h"
#include "StartLayer.h"
#include "Util/Bag.h"
#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/label/Label.h"
#include "engine/label/LabelAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"

#include <algorithm>

namespace {

// A spot on the start screen clear of the game-services button, so a tap here reaches the screen
// itself and leaves for the stage list.
constexpr engine::Vec2 Elsewhere{320.0f, 500.0f};
constexpr const char* Confirm = "res/sound/se_confirm.mp3";
constexpr const char* Cancel = "res/sound/se_cancel.mp3";

engine::UserDefault& store()
{
    return engine::UserDefault::getInstance();
}

size_t countOf(const std::vector<std::string>& paths, const std::string& path)
{
    return static_cast<size_t>(std::count(paths.begin(), paths.end(), path));
}

// What the three corner buttons and the pages show, in the terms of the screen's state table.
struct Shown {
    bool areaPage;
    bool buffPage;
    bool settingButton;
    bool rankingButton;
    bool speedButton;
};

// Uses EXPECT rather than ASSERT, so one wrong flag does not hide the others. The list must not be
// null.
void expectShown(const StageListLayer* list, const Shown& shown)
{
    EXPECT_EQ(list->getAreaPage()->isVisible(), shown.areaPage);
    EXPECT_EQ(list->getBuyBuffPage()->isVisible(), shown.buffPage);
    EXPECT_EQ(list->getSettingButton()->isVisible(), shown.settingButton);
    EXPECT_EQ(list->getRankingButton()->isVisible(), shown.rankingButton);
    EXPECT_EQ(list->getSpeedButton()->isVisible(), shown.speedButton);
}

} // namespace

using StageListScreen = MenuTest;

TEST_F(StageListScreen, FreshInstallFromTheStartScreenToTheFirstBuffPageAndBack)
{
    launch();
    tap(Elsewhere);
    // Both screens are involved while the fade runs. Running it to the end is what makes the start
    // layer's absence below a fair check.
    finishFade();
    StageListLayer* list = stageList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(startLayer(), nullptr);

    // The speed button is hidden because a fresh store has neither speed unlocked.
    expectShown(list, {true, false, true, true, false});
    EXPECT_EQ(list->getSettingButton()->getPosition(), engine::Vec2(579.0f, 1074.0f));
    EXPECT_EQ(list->getRankingButton()->getPosition(), engine::Vec2(494.0f, 1074.0f));
    EXPECT_EQ(list->getSpeedButton()->getPosition(), engine::Vec2(405.0f, 1074.0f));
    EXPECT_EQ(list->getCoinInfo()->getAnchorPoint(), engine::Vec2(0.0f, 0.5f));
    EXPECT_EQ(list->getCoinInfo()->getPosition(), engine::Vec2(23.0f, 1068.0f));

    AreaPage* page = list->getAreaPage();
    EXPECT_EQ(page->getPosition(), engine::Vec2(320.0f, 0.0f));
    EXPECT_EQ(page->getTitle()->getString(), "Green Meadow");
    // The anchor point inside the title, turned into world coordinates, is the spot where the
    // title hangs on the screen, whatever the width of its text.
    EXPECT_EQ(page->getTitle()->convertToWorldSpace(page->getTitle()->getAnchorPointInPoints()),
              engine::Vec2(320.0f, 925.0f));
    EXPECT_EQ(page->getLeftArrow()->getAnchorPoint(), engine::Vec2(1.0f, 0.5f));
    EXPECT_EQ(page->getLeftArrow()->getPosition(), engine::Vec2(-165.0f, 925.0f));
    EXPECT_EQ(page->getRightArrow()->getAnchorPoint(), engine::Vec2(0.0f, 0.5f));
    EXPECT_EQ(page->getRightArrow()->getPosition(), engine::Vec2(165.0f, 925.0f));

    const std::vector<StageInfo*> column = cards();
    ASSERT_EQ(column.size(), 5u);
    for (size_t i = 0; i < column.size(); ++i) {
        SCOPED_TRACE(i);
        const engine::Vec2 centre = GameHarness::worldCentre(column[i]->getCardButton());
        // The cards run down the column 150 apart: card 0 is centred at y = 758, card 4 at 758 -
        // 600 = 158.
        EXPECT_EQ(centre, engine::Vec2(320.0f, 758.0f - 150.0f * static_cast<float>(i)));
        // On a fresh store only the first stage is open. The others show a lock in place of name
        // and stars, but their hidden stars must carry the empty frame as well.
        const bool first = i == 0;
        EXPECT_EQ(column[i]->getCardButton()->isEnabled(), first);
        EXPECT_EQ(column[i]->getLock()->isVisible(), !first);
        EXPECT_EQ(column[i]->getNameLabel()->isVisible(), first);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(column[i]->getStar(s)->isVisible(), first);
            EXPECT_TRUE(showsFrame(column[i]->getStar(s), "star_empty.png"));
        }
    }
    EXPECT_EQ(column[0]->getNameLabel()->getString(), "First Steps");
    EXPECT_EQ(m_Host.countScreen("stage list"), 1u);
    EXPECT_EQ(std::count_if(driver().audio().getCalls().begin(), driver().audio().getCalls().end(),
                            [](const auto& call) { return call.name == "playBackgroundMusic"; }),
              1)
        << "the start screen's music keeps playing";

    // Cleared so that the comparison below can ask for exactly one sound, with nothing before or
    // after it.
    driver().audio().clear();
    tapNode(column[0]->getCardButton());
    EXPECT_EQ(driver().audio().effectsPlayed(), std::vector<std::string>{Confirm});
    expectShown(list, {false, true, false, false, false});
    EXPECT_FALSE(list->isAreaPageShown());
    EXPECT_EQ(m_Host.countScreen("buy buff"), 1u);
    StageInfo* chosen = list->getBuyBuffPage()->getStageInfo();
    ASSERT_NE(chosen, nullptr);
    // The card on the buff page is checked through the Stage it points to, which must be the very
    // object StageManager holds for number 1.
    EXPECT_EQ(chosen->getStage(), stageBySn(1));
    EXPECT_EQ(chosen->getNameLabel()->getString(), "First Steps");
    EXPECT_FALSE(chosen->getCardButton()->isEnabled()) << "the card on the buff page cannot be tapped";

    driver().audio().clear();
    back();
    expectShown(list, {true, false, true, true, false});
    EXPECT_TRUE(list->isAreaPageShown());
    EXPECT_EQ(countOf(driver().audio().effectsPlayed(), Cancel), 1u) << "the Back key is the cancel button";
    // The first report came when the list opened, the second on the return from the buff page.
    EXPECT_EQ(m_Host.countScreen("stage list"), 2u);
    // The fallbacks -1 and true differ from the expected values, so these checks pass only if both
    // keys were really stored.
    EXPECT_EQ(store().getIntegerForKey("latest_area_index", -1), 0);
    EXPECT_FALSE(store().getBoolForKey("gpgs_off", true));
}

TEST_F(StageListScreen, BackKeyOnTheAreaPageReturnsToTheStartScreen)
{
    openStageList();
    back();
    // The second release must not start another change of scene on top of the first. The single
    // "start" report below shows that one start screen was made, as this test never launches one
    // itself.
    back(); // a second release before the fade begins
    finishFade();
    EXPECT_EQ(stageList(), nullptr);
    ASSERT_NE(startLayer(), nullptr);
    EXPECT_EQ(m_Host.countScreen("start"), 1u);
}

TEST_F(StageListScreen, OpensOnTheBuffPageOfTheStageAfterAnAdvertisementRetry)
{
    Stage* stage = stageBySn(1);
    // The flags in order: buff granted by the advertisement, open on the buff page, its stage,
    // start the main music, network present, no speed tip. The music flag is why bgm_main is
    // playing below, with no start screen to have begun it.
    StageListLayer* list = openStageList(true, true, stage, true, false, false);
    ASSERT_NE(list, nullptr);
    expectShown(list, {false, true, false, false, false});
    EXPECT_EQ(list->getBuyBuffPage()->getStageInfo()->getStage(), stage);
    EXPECT_EQ(driver().audio().getCurrentMusic(), "res/music/bgm_main.mp3");
    EXPECT_EQ(m_Host.countScreen("buy buff"), 1u);
    // The area page was never in front, so it must not have been reported, not even briefly while
    // the list was being built.
    EXPECT_EQ(m_Host.countScreen("stage list"), 0u);
}

TEST_F(StageListScreen, BuffPageWithoutAStageIsRefused)
{
    // Calls create directly to see its result: a request for the buff page without a stage gives
    // null and a log line, not a layer with an empty page.
    EXPECT_EQ(StageListLayer::create(false, true, nullptr, false, false, false), nullptr);
    EXPECT_TRUE(driver().logged("If showBuyBuff == true, stage can't be nullptr."));
}

TEST_F(StageListScreen, CoinDisplayFollowsTheBalance)
{
    // Coins are added before the list exists, so 120 tests the first reading of the balance. The
    // later -45 tests the update of a display already on screen: 120 - 45 = 75.
    StatusManager::getInstance()->addCoin(120);
    StageListLayer* list = openStageList();
    engine::LabelAtlas* number = list->getCoinInfo()->getCoinNum();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), "120");
    // No frame is stepped before the next check, so the label must change within the addCoin call
    // itself.
    StatusManager::getInstance()->addCoin(-45);
    EXPECT_EQ(number->getString(), "75");
}

struct SpeedCycleCase {
    bool fastUnlocked;
    bool slowUnlocked;
    // The speed expected after each tap in turn, counting from the 1x the screen opens with.
    std::vector<SpeedMode> presses;
};

class StageListSpeedCycle : public MenuTest, public ::testing::WithParamInterface<SpeedCycleCase> {
protected:
    // The speed button's colour: blue for 1x, red for 2x, green for slow.
    SpeedMode speedShownOnButton(const engine::ui::Button* button)
    {
        // The pixel is read from the last drawn frame, so a new one is drawn first. Otherwise the
        // button would still have the colour from before the tap.
        engine::Director::getInstance()->drawScene();
        const engine::Vec2 centre = GameHarness::worldCentre(button);
        const engine::Color4B c = renderer()->readPixel(static_cast<int>(centre.x), static_cast<int>(centre.y) - 30);
        // The strongest channel decides. For example (200, 60, 40) is red and gives Speed2x, (40,
        // 180, 60) gives SpeedSlow, and the rest, ties between green and blue included, count as
        // Speed1x.
        if (c.r > c.g && c.r > c.b) {
            return Speed2x;
        }
        return c.g > c.b ? SpeedSlow : Speed1x;
    }
};

TEST_P(StageListSpeedCycle, SpeedButtonCyclesThroughTheUnlockedSpeeds)
{
    const SpeedCycleCase c = GetParam();
    store().setBoolForKey("speed_mode_unlock", c.fastUnlocked);
    store().setBoolForKey("slow_mode_unlock", c.slowUnlocked);
    store().setBoolForKey("slow_mode_tip_showed", true);
    // Each speed gets its own star count, 3, 2 and 1, so the stars on the card tell which speed's
    // record is being shown.
    store().setIntegerForKey("stage_1_1x_star_count", 3);
    store().setIntegerForKey("stage_1_2x_star_count", 2);
    store().setIntegerForKey("stage_1_slow_star_count", 1);
    // Flushed here so that the pending-changes check after each tap speaks of the tap's own write
    // and not of this preparation.
    store().flush();

    StageListLayer* list = openStageList();
    engine::ui::Button* speed = list->getSpeedButton();
    ASSERT_TRUE(speed->isVisible());
    EXPECT_EQ(speedShownOnButton(speed), Speed1x);

    for (SpeedMode expected : c.presses) {
        SCOPED_TRACE(static_cast<int>(expected));
        driver().audio().clear();
        tapNode(speed);
        EXPECT_TRUE(driver().audio().effectsPlayed().empty()) << "no sound";
        EXPECT_EQ(StatusManager::getInstance()->getSpeedMode(), expected);
        EXPECT_EQ(store().getIntegerForKey("speed_mode", -1), expected);
        // The tap must save the speed at once; nothing may be left waiting for a later flush.
        EXPECT_FALSE(store().hasPendingChanges());
        EXPECT_EQ(speedShownOnButton(speed), expected);

        StageInfo* first = cards().at(0);
        // The stars must follow the new speed's own record. 1x shows three full stars, and 2x
        // shows two of its own full picture and one empty.
        switch (expected) {
        case Speed1x:
            for (int s = 0; s < 3; ++s) {
                EXPECT_TRUE(first->getStar(s)->isVisible());
                EXPECT_TRUE(showsFrame(first->getStar(s), "star_full.png"));
            }
            break;
        case Speed2x:
            EXPECT_TRUE(showsFrame(first->getStar(0), "star_full_2x.png"));
            EXPECT_TRUE(showsFrame(first->getStar(1), "star_full_2x.png"));
            EXPECT_TRUE(showsFrame(first->getStar(2), "star_empty.png"));
            EXPECT_TRUE(first->getStar(2)->isVisible());
            break;
        // Slow speed has room for a single star: the other two are hidden, not shown empty as they
        // would be at the other speeds.
        case SpeedSlow:
            EXPECT_TRUE(first->getStar(0)->isVisible());
            EXPECT_TRUE(showsFrame(first->getStar(0), "star_full.png"));
            EXPECT_FALSE(first->getStar(1)->isVisible());
            EXPECT_FALSE(first->getStar(2)->isVisible());
            break;
        }
    }
}

// A locked speed is skipped, so with one unlocked the button goes back and forth between it and
// 1x. With both unlocked it goes 1x, 2x, slow and 1x again; the last press in each row proves that
// the cycle starts over.
INSTANTIATE_TEST_SUITE_P(Unlocks, StageListSpeedCycle,
                         ::testing::Values(SpeedCycleCase{true, false, {Speed2x, Speed1x, Speed2x}},
                                           SpeedCycleCase{false, true, {SpeedSlow, Speed1x, SpeedSlow}},
                                           SpeedCycleCase{true, true, {Speed2x, SpeedSlow, Speed1x, Speed2x}}));

TEST_F(StageListScreen, SpeedButtonStaysHiddenUntilASpeedIsUnlocked)
{
    StageListLayer* list = openStageList();
    EXPECT_FALSE(list->getSpeedButton()->isVisible());
    // A trip to the buff page and back makes the area page set its buttons again, which must not
    // bring up the speed button while both speeds are locked.
    tapNode(cards().at(0)->getCardButton());
    back();
    EXPECT_FALSE(list->getSpeedButton()->isVisible()) << "leaving the buff page keeps it hidden";
    // The cast makes 3, the first value past the range. The speed must stay as it was, not wrap
    // round or be stored.
    list->switchToSpeed(static_cast<SpeedMode>(3));
    EXPECT_EQ(StatusManager::getInstance()->getSpeedMode(), Speed1x) << "values outside 0..2 change nothing";
}

TEST_F(StageListScreen, SlowSpeedNoticeShowsTheTipOnTheAreaPageOnly)
{
    store().setBoolForKey("slow_mode_unlock", true);
    store().flush();
    // The notice is left in the Bag before the list opens. The list looks at it without removing
    // it; pressing the tip's button takes it out.
    Bag::getInstance()->pack("show_slow_mode_tip", true);

    // On the buff page the tip waits; cancelling brings it.
    StageListLayer* list = openStageList(false, true, stageBySn(1), true, false, false);
    EXPECT_EQ(list->getSpeedModeTipLayer(), nullptr);
    back();
    ASSERT_NE(list->getSpeedModeTipLayer(), nullptr);
    EXPECT_FALSE(list->getSpeedButton()->isVisible()) << "the tip's copy stands in for it";
    EXPECT_TRUE(Bag::getInstance()->checkBool("show_slow_mode_tip")) << "only peeked at";

    // Taps beside the copy button reach nothing under the tip.
    driver().audio().clear();
    // If the tip let taps through, either of these would play the confirm sound and hide the area
    // page, which is what the two checks after them look for.
    tapNode(list->getSettingButton());
    tapNode(cards().at(0)->getCardButton());
    EXPECT_TRUE(list->getAreaPage()->isVisible());
    EXPECT_TRUE(driver().audio().effectsPlayed().empty());

    auto* copy = list->getSpeedModeTipLayer()->getSpeedButton();
    ASSERT_NE(copy, nullptr);
    // Compared in world coordinates, since a position is relative to its parent and the copy
    // belongs to the tip layer.
    EXPECT_EQ(GameHarness::worldCentre(copy), GameHarness::worldCentre(list->getSpeedButton()));
    tapNode(copy);
    EXPECT_EQ(list->getSpeedModeTipLayer(), nullptr);
    // The check before this one shows that the list has let go of the tip; this one searches the
    // tree, so a tip left behind on the screen would be found.
    EXPECT_EQ(findNodeOfType<SpeedModeTipLayer>(false), nullptr) << "removed from the screen";
    EXPECT_TRUE(list->getSpeedButton()->isVisible());
    EXPECT_EQ(StatusManager::getInstance()->getSpeedMode(), SpeedSlow);
    EXPECT_TRUE(store().getBoolForKey("slow_mode_tip_showed", false));
    EXPECT_FALSE(Bag::getInstance()->checkBool("show_slow_mode_tip")) << "the notice is taken";
    // The second star is hidden only at slow speed, so this shows that the cards were redrawn
    // without another tap.
    EXPECT_FALSE(cards().at(0)->getStar(1)->isVisible()) << "stars redrawn for slow";
}

TEST_F(StageListScreen, TipAfterTheEndingSets2xEvenWithAnEmptyBag)
{
    store().setIntegerForKey("stage_25_1x_star_count", 1);
    store().setBoolForKey("speed_mode_unlock", true);
    store().flush();
    // The last argument asks for the tip directly, with no notice in the Bag. In that case its
    // button must choose 2x, not slow.
    StageListLayer* list = openStageList(false, false, StageManager::getInstance()->getFirstStage(), true, false, true);
    ASSERT_NE(list->getSpeedModeTipLayer(), nullptr);
    tapNode(list->getSpeedModeTipLayer()->getSpeedButton());
    EXPECT_EQ(StatusManager::getInstance()->getSpeedMode(), Speed2x);
    // The stored mark belongs to the slow tip alone, so using the 2x tip must leave it unset.
    EXPECT_FALSE(store().getBoolForKey("slow_mode_tip_showed", false));

    // The flag does not come back with the next stage list.
    list = openStageList();
    EXPECT_EQ(list->getSpeedModeTipLayer(), nullptr);
}

TEST_F(StageListScreen, SlowTipComesBackUntilItsButtonIsPressed)
{
    store().setBoolForKey("slow_mode_unlock", true);
    store().flush();
    Bag::getInstance()->pack("show_slow_mode_tip", true);
    StageListLayer* list = openStageList();
    ASSERT_NE(list->getSpeedModeTipLayer(), nullptr);

    back(); // the tip does not take the key: the area page under it leaves
    finishFade();
    ASSERT_NE(startLayer(), nullptr);
    tap(Elsewhere);
    finishFade();
    ASSERT_NE(stageList(), nullptr);
    // Leaving did not use up the notice in the Bag, so the new list finds it again. The layer is
    // looked up afresh because the earlier pointer belongs to the screen that was left.
    EXPECT_NE(stageList()->getSpeedModeTipLayer(), nullptr);
}

TEST_F(StageListScreen, SettingsFromTheAreaPageReturnThereWithStarsRedrawn)
{
    StageListLayer* list = openStageList();
    driver().audio().clear();
    tapNode(list->getSettingButton());
    ASSERT_NE(list->getSettingPage(), nullptr);
    EXPECT_TRUE(list->getSettingPage()->isVisible());
    expectShown(list, {false, false, true, true, false});
    EXPECT_EQ(countOf(driver().audio().effectsPlayed(), Confirm), 1u);
    EXPECT_EQ(m_Host.countScreen("setting"), 1u);
    EXPECT_EQ(m_Analytics.count("setting_button_click"), 1u);

    // Stars won meanwhile (as a developer switch would) show once the page closes.
    StageManager::getInstance()->setStarCountByStage(stageBySn(1), 2, Speed1x);
    tapNode(list->getSettingButton()); // the home button now
    EXPECT_FALSE(list->getSettingPage()->isVisible());
    expectShown(list, {true, false, true, true, false});
    EXPECT_TRUE(showsFrame(cards().at(0)->getStar(1), "star_full.png"));
    EXPECT_TRUE(showsFrame(cards().at(0)->getStar(2), "star_empty.png"));
    // One report from opening the list and one from closing the settings.
    EXPECT_EQ(m_Host.countScreen("stage list"), 2u);

    // Reopened, then closed with the Back key at its root.
    SettingPage* settings = list->getSettingPage();
    tapNode(list->getSettingButton());
    // The same page object must be used again, so the pointer taken before the second opening
    // stays good for the checks after it.
    EXPECT_EQ(list->getSettingPage(), settings) << "kept for the next opening";
    back();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(list->getAreaPage()->isVisible());
}

TEST_F(StageListScreen, BackKeyStepsOutOfTheCreditsOneLevelAtATime)
{
    StageListLayer* list = openStageList();
    tapNode(list->getSettingButton());
    SettingPage* settings = list->getSettingPage();
    tapNode(settings->getCreditsRow());
    ASSERT_NE(settings->getCreditPage(), nullptr);
    ASSERT_TRUE(settings->getCreditPage()->isVisible());

    // The first Back closes only the credits and brings back the settings box; the area page stays
    // hidden. It takes a second Back to leave the settings.
    back();
    EXPECT_FALSE(settings->getCreditPage()->isVisible());
    EXPECT_TRUE(settings->getSettingsBox()->isVisible());
    EXPECT_TRUE(settings->isVisible()) << "still on the settings";
    EXPECT_FALSE(list->getAreaPage()->isVisible());

    back();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(list->getAreaPage()->isVisible());
}

TEST_F(StageListScreen, AfterTheEndingReplayedFromTheCreditsTheListOpensOnThem)
{
    // Set before the list is built, because the list decides while opening whether to start on the
    // credits. The settings page then clears the flag, so it works once.
    StatusManager::getInstance()->setBackToCredit(true);
    StageListLayer* list =
        openStageList(false, false, StageManager::getInstance()->getFirstStage(), true, false, false);
    ASSERT_NE(list->getSettingPage(), nullptr);
    EXPECT_TRUE(list->getSettingPage()->isVisible());
    ASSERT_NE(list->getSettingPage()->getCreditPage(), nullptr);
    EXPECT_TRUE(list->getSettingPage()->getCreditPage()->isVisible());
    EXPECT_FALSE(StatusManager::getInstance()->isBackToCredit()) << "taken by the settings page";
    expectShown(list, {false, false, true, true, false});
    // Both counts are unsigned, so the sum is zero only if neither page was reported.
    EXPECT_EQ(m_Host.countScreen("stage list") + m_Host.countScreen("buy buff"), 0u) << "no page of its own to report";

    tapNode(list->getSettingButton()); // the home button
    EXPECT_FALSE(list->getSettingPage()->isVisible());
    EXPECT_TRUE(list->getAreaPage()->isVisible());
    // This is the first report of the area page: it is made when the page comes to the front, not
    // when the list is made.
    EXPECT_EQ(m_Host.countScreen("stage list"), 1u);
}

TEST_F(StageListScreen, RankingSwitchesGameServicesBackOn)
{
    // Game services are on after a fresh install, so they are switched off first; otherwise the
    // check after the tap would prove nothing.
    StatusManager::getInstance()->setGPGS(false);
    StageListLayer* list = openStageList();
    driver().audio().clear();
    tapNode(list->getRankingButton());
    EXPECT_FALSE(StatusManager::getInstance()->isGPGSOff());
    EXPECT_EQ(driver().audio().effectsPlayed(), std::vector<std::string>{Confirm});
    // The click is counted even though the leaderboard itself cannot open yet.
    EXPECT_EQ(m_Analytics.count("ranking_button_click"), 1u);
    // Not signed in: the request waits for the sign-in it starts.
    EXPECT_TRUE(Bag::getInstance()->checkBool("ShowAllLeaderboard"));
}
