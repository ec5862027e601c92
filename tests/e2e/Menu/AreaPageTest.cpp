/*
 * Checks the stage list's area page and its stage cards by tapping them as a player would and
 * reading back titles, columns, labels and stored values. Each case first writes its lock states,
 * star counts and latest area to the user defaults, then opens the list, because the page is built
 * from them. An arrow tap changes the title at once and slides a second column in, so a case has
 * to advance time before it reads the settled column.
 */
#include "AreaPage.h"

#include "BuyBuffPage.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Menu/MenuTest.h"
#include "StageInfo.h"
#include "StageInfoList.h"
#include "StageListLayer.h"
#include "StartLayer.h"
#include "Util/Bag.h"
#include "engine/io/UserDefault.h"
#include "engine/label/Label.h"
#include "engine/ui/Button.h"

#include <string>
#include <vector>

namespace {

engine::UserDefault& store()
{
    return engine::UserDefault::getInstance();
}

// Stage numbers whose stored lock state is written before the catalogue loads.
void setUnlocked(const std::vector<int>& sns, bool unlocked)
{
    // Stage 26 is stored under stage_26_lock_state. Despite the key's name, true means the stage
    // is open.
    for (int sn : sns) {
        store().setBoolForKey("stage_" + std::to_string(sn) + "_lock_state", unlocked);
    }
    store().flush();
}

// The special area's stages are open from the start; these cases close them.
void lockSpecialArea()
{
    setUnlocked({26, 27, 28}, false);
}

// Looks at direct children only. A settled page gives one column and a sliding page two, and
// callers do not rely on their order.
std::vector<StageInfoList*> columnsOf(const AreaPage* page)
{
    std::vector<StageInfoList*> columns;
    for (engine::Node* child : page->getChildren()) {
        if (auto* column = dynamic_cast<StageInfoList*>(child)) {
            columns.push_back(column);
        }
    }
    return columns;
}

} // namespace

using AreaPaging = MenuTest;

TEST_F(AreaPaging, WithOnlyTheFirstAreaEitherArrowSlidesTheSameAreaIn)
{
    lockSpecialArea();
    AreaPage* page = openStageList()->getAreaPage();
    for (engine::ui::Button* arrow : {page->getRightArrow(), page->getLeftArrow()}) {
        const bool right = arrow == page->getRightArrow();
        SCOPED_TRACE(right ? "right" : "left");
        // Kept from before the tap, so that the incoming column can be told from the outgoing one.
        StageInfoList* old = page->getStageInfoList();
        driver().audio().clear();
        tapNode(arrow);
        EXPECT_TRUE(driver().audio().effectsPlayed().empty()) << "no sound";
        EXPECT_TRUE(page->isSwitching());
        EXPECT_EQ(page->getAreaIndex(), 0);
        EXPECT_EQ(page->getTitle()->getString(), "Green Meadow");
        std::vector<StageInfoList*> columns = columnsOf(page);
        ASSERT_EQ(columns.size(), 2u);
        // Takes whichever column is not the old one, so the order in which the page adds its
        // children does not matter.
        StageInfoList* fresh = columns[0] == old ? columns[1] : columns[0];
        EXPECT_NE(fresh, old);
        // The incoming column starts one screen width away, on the side of the arrow that was
        // pressed.
        EXPECT_FLOAT_EQ(fresh->getPositionX(), right ? 640.0f : -640.0f);

        // Half-way through the slide, a right tap has brought the new column from 640 to about 320
        // and pushed the old one from 0 to about -320. The 12 units of slack allow for where the
        // frames fall.
        advance(0.125f);
        EXPECT_NEAR(fresh->getPositionX(), right ? 320.0f : -320.0f, 12.0f);
        EXPECT_NEAR(old->getPositionX(), right ? -320.0f : 320.0f, 12.0f);
        tapNode(arrow); // pressed again mid-slide: ignored
        EXPECT_EQ(columnsOf(page).size(), 2u);

        // With the wait above this makes 0.325 seconds, enough for the slide to end and the old
        // column to be removed.
        advance(0.2f);
        columns = columnsOf(page);
        ASSERT_EQ(columns.size(), 1u) << "the old column slid out and is gone";
        EXPECT_EQ(columns[0], fresh);
        EXPECT_EQ(page->getStageInfoList(), fresh);
        EXPECT_FLOAT_EQ(fresh->getPositionX(), 0.0f);
        EXPECT_FALSE(page->isSwitching());
        EXPECT_EQ(fresh->getStageInfos().size(), 5u);
    }
    // The fallback of -1 is no valid index, so a key that was never written cannot pass for area
    // 0.
    EXPECT_EQ(store().getIntegerForKey("latest_area_index", -1), 0);
}

// One arrow press. The two areas are zero-based indexes, and the title and first stage are those
// of the area arrived at.
struct PagingCase {
    const char* arrow;
    int from;
    int to;
    const char* title;
    const char* firstStage;
};

class AreaPagingSkips : public MenuTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(AreaPagingSkips, ArrowsSkipLockedAreasAndWrap)
{
    const PagingCase c = GetParam();
    // Leaves only indexes 0 and 2 open. Right from 0 passes over 1 and stops at 2; right from 2
    // passes over 3, 4 and the special area at 5, then wraps to 0.
    lockSpecialArea();
    setUnlocked({11}, true); // the third area (index 2) open, the second not
    store().setIntegerForKey("latest_area_index", c.from);
    store().flush();

    AreaPage* page = openStageList()->getAreaPage();
    // Confirms that the page opened on the stored area, since the paging below is counted from
    // there.
    ASSERT_EQ(page->getAreaIndex(), c.from);
    tapNode(std::string(c.arrow) == "right" ? page->getRightArrow() : page->getLeftArrow());
    EXPECT_EQ(page->getTitle()->getString(), c.title) << "the title changes at once";
    const engine::Rect title = page->getTitle()->getBoundingBox();
    EXPECT_GE(title.origin.x, page->getLeftArrow()->getPositionX()) << "the title stays clear of the arrows";
    EXPECT_LE(title.origin.x + title.size.width, page->getRightArrow()->getPositionX());
    advance(0.3f);
    EXPECT_EQ(page->getAreaIndex(), c.to);
    EXPECT_EQ(cards().at(0)->getNameLabel()->getString(), c.firstStage);
    EXPECT_EQ(store().getIntegerForKey("latest_area_index", -1), c.to);
    EXPECT_FALSE(store().hasPendingChanges()) << "flushed at once";
}

// With two open areas either arrow leads to the other one, so the four cases cover both
// directions, each with a plain skip and a wrap round the end.
INSTANTIATE_TEST_SUITE_P(Areas, AreaPagingSkips,
                         ::testing::Values(PagingCase{"right", 0, 2, "Sunset Canyon", "Red Rocks"},
                                           PagingCase{"right", 2, 0, "Green Meadow", "First Steps"},
                                           PagingCase{"left", 0, 2, "Sunset Canyon", "Red Rocks"},
                                           PagingCase{"left", 2, 0, "Green Meadow", "First Steps"}));

TEST_F(AreaPaging, TheLastAreaReachedIsWhereTheNextListOpensUnlessAStageIsNamed)
{
    setUnlocked({11}, true);
    AreaPage* page = openStageList()->getAreaPage();
    tapNode(page->getRightArrow());
    advance(0.3f);
    ASSERT_EQ(page->getAreaIndex(), 2);

    // From the start screen: the area reached with the arrows.
    launch();
    tap({320.0f, 500.0f});
    finishFade();
    EXPECT_EQ(stageList()->getAreaPage()->getAreaIndex(), 2);
    EXPECT_EQ(stageList()->getAreaPage()->getTitle()->getString(), "Sunset Canyon");

    // After play on a stage of the first area: that area, the stored index untouched.
    page = openStageList(false, false, stageBySn(3), true, false, false)->getAreaPage();
    EXPECT_EQ(page->getAreaIndex(), 0);
    EXPECT_EQ(page->getTitle()->getString(), "Green Meadow");
    // Opening on a named stage does not count as paging, so the stored index survives.
    EXPECT_EQ(store().getIntegerForKey("latest_area_index", -1), 2);
}

TEST_F(AreaPaging, SpeedChangeDuringASlideReachesTheIncomingColumn)
{
    store().setBoolForKey("speed_mode_unlock", true);
    store().setIntegerForKey("stage_26_2x_star_count", 0);
    // Three stars at double speed fill the last star of the first card, which is the star checked
    // at the end.
    store().setIntegerForKey("stage_1_2x_star_count", 3);
    store().flush();
    // With the special area closed the right arrow comes back to the first area, so the incoming
    // column holds stage 1.
    lockSpecialArea();
    StageListLayer* list = openStageList();
    tapNode(list->getAreaPage()->getRightArrow());
    // Short enough that the slide is still running and both columns exist when the speed button is
    // tapped.
    advance(0.1f);
    tapNode(list->getSpeedButton());
    ASSERT_EQ(StatusManager::getInstance()->getSpeedMode(), Speed2x);
    advance(0.3f);
    // Index 2 is the third star. Its double-speed picture shows that the new column took the
    // change, not just the one sliding out.
    EXPECT_TRUE(showsFrame(cards().at(0)->getStar(2), "star_full_2x.png"));
}

using StageCards = MenuTest;

TEST_F(StageCards, LockedCardShowsOnlyTheLockAndCannotBeTapped)
{
    StageListLayer* list = openStageList();
    // The second card is locked in the untouched store, and a locked card hands out no stage, so
    // callers have to expect null.
    StageInfo* locked = cards().at(1);
    EXPECT_EQ(locked->getStage(), nullptr);
    EXPECT_TRUE(locked->getLock()->isVisible());
    EXPECT_EQ(locked->getLock()->getPosition(),
              engine::Vec2(locked->getCardButton()->getContentSize().width / 2.0f,
                           locked->getCardButton()->getContentSize().height / 2.0f + 5.0f));
    EXPECT_FALSE(locked->getNameLabel()->isVisible());
    EXPECT_FALSE(locked->getSuccessLabel()->isVisible());
    EXPECT_FALSE(locked->getRecordLabel()->isVisible());

    // Drops the sounds made while the list opened, so an empty record afterwards speaks for the
    // tap alone.
    driver().audio().clear();
    tapNode(locked->getCardButton());
    EXPECT_TRUE(driver().audio().effectsPlayed().empty());
    EXPECT_TRUE(list->getAreaPage()->isVisible());
    EXPECT_FALSE(list->getBuyBuffPage()->isVisible());
}

TEST_F(StageCards, UnlockedCardsPlaceNameAndStarsWithoutOverlap)
{
    // Stages 21 to 25 make up the area at index 4, which is opened whole so that every card in the
    // column lays out its name and stars.
    setUnlocked({21, 22, 23, 24, 25}, true);
    store().setIntegerForKey("latest_area_index", 4);
    store().setIntegerForKey("stage_21_1x_star_count", 2);
    store().flush();
    openStageList();
    const std::vector<StageInfo*> column = cards();
    ASSERT_EQ(column.size(), 5u);
    // Two stored stars light indexes 0 and 1, so the second star is full and the third empty.
    EXPECT_TRUE(showsFrame(column[0]->getStar(1), "star_full.png"));
    EXPECT_TRUE(showsFrame(column[0]->getStar(2), "star_empty.png"));
    for (StageInfo* card : column) {
        SCOPED_TRACE(card->getNameLabel()->getString());
        const engine::Size size = card->getCardButton()->getContentSize();
        EXPECT_EQ(card->getNameLabel()->getAnchorPoint(), engine::Vec2(0.0f, 0.5f));
        // Anchored at its left edge, a longer name grows to the right, towards the stars.
        EXPECT_EQ(card->getNameLabel()->getPosition(), engine::Vec2(84.0f, size.height / 2.0f));
        // Stars sit 49 units apart, measured from the card's right edge. On a card 600 wide they
        // would stand at x 407, 456 and 505.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(card->getStar(i)->getPosition(),
                      engine::Vec2(size.width - 193.0f + 49.0f * static_cast<float>(i), size.height / 2.0f + 2.0f));
        }
        // Even the longest name ends before the first star.
        const engine::Rect name = card->getNameLabel()->getBoundingBox();
        EXPECT_LT(name.origin.x + name.size.width, card->getStar(0)->getBoundingBox().origin.x);
    }
}

TEST_F(StageCards, SpecialAreaShowsSuccessAndRecordInsteadOfStars)
{
    store().setIntegerForKey("latest_area_index", 5);
    store().flush();
    // The record is in milliseconds: 83456 is 1 minute, 23 seconds and 456 thousandths, shown as
    // 01:23.456.
    StatusManager::getInstance()->setUnlimitChallengeRecord(83456);
    StageListLayer* list = openStageList();
    ASSERT_EQ(list->getAreaPage()->getTitle()->getString(), "Special");
    std::vector<StageInfo*> column = cards();
    ASSERT_EQ(column.size(), 3u);
    for (StageInfo* card : column) {
        for (int s = 0; s < 3; ++s) {
            EXPECT_FALSE(card->getStar(s)->isVisible());
        }
    }
    EXPECT_EQ(column[0]->getNameLabel()->getString(), "Endless");
    EXPECT_TRUE(column[0]->getRecordLabel()->isVisible());
    EXPECT_EQ(column[0]->getRecordLabel()->getString(), "01:23.456");
    // Anchored at its right edge, the record grows to the left, towards the name, which is why the
    // two are checked for overlap.
    EXPECT_EQ(column[0]->getRecordLabel()->getAnchorPoint(), engine::Vec2(1.0f, 0.5f));
    EXPECT_EQ(column[0]->getRecordLabel()->getPositionX(), column[0]->getCardButton()->getContentSize().width - 69.0f);
    const engine::Rect name = column[0]->getNameLabel()->getBoundingBox();
    EXPECT_LT(name.origin.x + name.size.width, column[0]->getRecordLabel()->getBoundingBox().origin.x)
        << "the name gives way to the record";
    EXPECT_FALSE(column[1]->getSuccessLabel()->isVisible()) << "ad-out stage not cleared yet";

    // Both values change after the cards were built, so they show only once the page is refreshed.
    // The same card pointers are read afterwards, which requires the refresh to update the cards
    // in place.
    StatusManager::getInstance()->setUnlimitChallengeRecord(0);
    StatusManager::getInstance()->setAdOutStageClear(true);
    list->getAreaPage()->refresh();
    EXPECT_EQ(column[0]->getRecordLabel()->getString(), "00:00.000");
    EXPECT_TRUE(column[1]->getSuccessLabel()->isVisible());
    EXPECT_EQ(column[1]->getSuccessLabel()->getString(), "success");
    EXPECT_FALSE(column[2]->getSuccessLabel()->isVisible());
    EXPECT_FALSE(column[2]->getRecordLabel()->isVisible());

    // Slow speed still shows no star on these cards.
    store().setBoolForKey("slow_mode_unlock", true);
    // Setting the mode changes the shared status only; the call on the page is what passes it to
    // the cards.
    StatusManager::getInstance()->setSpeedMode(SpeedSlow);
    list->getAreaPage()->switchSpeedMode();
    EXPECT_FALSE(column[0]->getStar(0)->isVisible());
}

TEST_F(StageCards, AchievementsCardOpensTheAchievementsNotTheBuffPage)
{
    store().setIntegerForKey("latest_area_index", 5);
    store().flush();
    // Starts from switched off, so that the tap itself has to switch it back on.
    StatusManager::getInstance()->setGPGS(false);
    StageListLayer* list = openStageList();
    StageInfo* card = cards().at(2);
    // Makes sure that the third card is stage 28 before its special behaviour is tested.
    ASSERT_EQ(card->getStage(), stageBySn(28));

    driver().audio().clear();
    tapNode(card->getCardButton());
    EXPECT_EQ(driver().audio().effectsPlayed(), std::vector<std::string>{"res/sound/se_confirm.mp3"});
    EXPECT_FALSE(StatusManager::getInstance()->isGPGSOff()) << "switched back on";
    EXPECT_TRUE(Bag::getInstance()->checkBool("ShowAllAchievements")) << "waits for the sign-in it starts";
    EXPECT_TRUE(list->getAreaPage()->isVisible());
    EXPECT_FALSE(list->getBuyBuffPage()->isVisible());
}

TEST_F(StageCards, CardBuildsTheTimelineOfItsStage)
{
    openStageList();
    StageInfo* card = cards().at(0);
    // The result lands in the shared stage manager and not in the card, so that is where it is
    // read.
    card->createStageData();
    EXPECT_FALSE(StageManager::getInstance()->getStageData().empty());
    EXPECT_FALSE(StageManager::getInstance()->isUnlimitStage());

    // Empties the manager first; otherwise the first card's timeline would still be there and hide
    // what the locked card does.
    StageManager::getInstance()->clearStage();
    cards().at(1)->createStageData(); // locked: no stage, nothing built
    EXPECT_TRUE(StageManager::getInstance()->getStageData().empty());
}
