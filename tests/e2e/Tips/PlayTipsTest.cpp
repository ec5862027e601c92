/*
 * Plays stages whose first attempt is preceded by tips and checks what is shown, what input gets
 * through and when play begins. The tip layer appears once the opening has ended and holds the
 * stage until its last page is closed with the back button. Closing stores a flag for the stage,
 * so a second attempt starts at once.
 */
#include "Play/PlayTest.h"
#include "Tips/TipsTest.h"

#include "GameLayer.h"
#include "PauseLayer.h"
#include "TipLayer.h"
#include "TipPage.h"

#include "Manager/StatusManager.h"

#include "engine/audio/RecordingAudio.h"
#include "engine/io/UserDefault.h"
#include "engine/label/Label.h"
#include "engine/ui/Button.h"

namespace {

constexpr const char* Cancel = "res/sound/se_cancel.mp3";

// The tips over the play scene before a stage's first attempt.
class PlayTips : public PlayTest {
protected:
    // Opens the stage and lets the opening fade end, when the tips come.
    TipLayer* openWithTips(int sn)
    {
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // with EXPECT and null is returned. Callers assert on the result, which is also null when
        // a stage has no tips.
        GameLayer* game = play(sn);
        EXPECT_NE(game, nullptr);
        if (game == nullptr) {
            return nullptr;
        }
        EXPECT_EQ(game->getTipLayer(), nullptr) << "not before the opening has ended";
        finishOpening();
        return game->getTipLayer();
    }

    static bool tipShowed(int sn)
    {
        // The default of false covers a stage whose flag was never stored.
        return engine::UserDefault::getInstance().getBoolForKey("stage_" + std::to_string(sn) + "_tip_showed", false);
    }
};

} // namespace

TEST_F(PlayTips, StageOnePagesThroughThreeControlTipsThenStarts)
{
    TipLayer* tips = openWithTips(1);
    ASSERT_NE(tips, nullptr);
    GameLayer* game = layer();
    EXPECT_TRUE(tips->isVisibleInTree());
    EXPECT_EQ(tips->getColor(), engine::Color3B::Black);
    EXPECT_EQ(tips->getOpacity(), 204);
    EXPECT_EQ(tips->getContentSize(), engine::Size(640.0f, 1136.0f));
    EXPECT_FALSE(game->isPlaying()) << "the stage waits for the tips";

    TipPage* page = tips->getTipPage();
    EXPECT_EQ(page->getPosition(), engine::Vec2(320.0f, 0.0f));
    expectTipPageLayout(page, true);
    EXPECT_EQ(page->getTitle()->getString(), "Control #1");
    EXPECT_EQ(shownTip(page), expectedTip("base", 1));
    EXPECT_TRUE(page->getNextButton()->isVisible());
    EXPECT_FALSE(page->getBackButton()->isVisible());

    // Nothing under the dimmed area answers: not the pause button, not a gesture.
    tapNode(game->getPauseButton());
    // These taps and the swipe aim at the play field beneath. The page index still at 0 shows they
    // did not turn the tips either.
    tap({160.0f, 480.0f});
    swipe({100.0f, 480.0f}, {500.0f, 480.0f});
    EXPECT_EQ(game->getPauseLayer(), nullptr);
    EXPECT_EQ(page->getCurrentIndex(), 0);
    EXPECT_FALSE(game->isPlaying());

    tapNode(page->getNextButton());
    EXPECT_EQ(page->getTitle()->getString(), "Control #2");
    EXPECT_EQ(shownTip(page), expectedTip("base", 2));
    EXPECT_TRUE(page->getNextButton()->isVisible());
    EXPECT_FALSE(page->getBackButton()->isVisible());

    // Clears the sounds so far, so that the silent page turn and then the single cancel sound are
    // checked exactly.
    driver().audio().clear();
    tapNode(page->getNextButton());
    // The title carries the tip's own number, not its place in the row: the third page is tip 4.
    EXPECT_EQ(page->getTitle()->getString(), "Control #4");
    EXPECT_EQ(shownTip(page), expectedTip("base", 4));
    EXPECT_FALSE(page->getNextButton()->isVisible()) << "the last tip: the back button takes its place";
    EXPECT_TRUE(page->getBackButton()->isVisible());
    EXPECT_TRUE(driver().audio().effectsPlayed().empty()) << "paging is silent";
    // Reading the last tip is not enough; the flag is stored on closing.
    EXPECT_FALSE(tipShowed(1));

    tapNode(page->getBackButton());
    EXPECT_EQ(driver().audio().effectsPlayed(), std::vector<std::string>{Cancel});
    EXPECT_EQ(game->getTipLayer(), nullptr);
    // Passing false searches hidden nodes too, so a layer merely made invisible would still be
    // found.
    EXPECT_EQ(findNodeOfType<TipLayer>(false), nullptr) << "gone from the screen";
    EXPECT_TRUE(tipShowed(1));
    EXPECT_TRUE(game->isPlaying());
    EXPECT_TRUE(sent("stage_1_1x_tip_view_time"));

    // The next attempt goes straight to play.
    game = play(1);
    finishOpening();
    EXPECT_EQ(game->getTipLayer(), nullptr);
    EXPECT_TRUE(game->isPlaying());
}

// With one tip the first page is also the last, so the back button shows from the start and Next
// never does.
TEST_F(PlayTips, ASingleTipCanBeClosedAtOnce)
{
    TipLayer* tips = openWithTips(4);
    ASSERT_NE(tips, nullptr);
    TipPage* page = tips->getTipPage();
    EXPECT_EQ(shownTip(page), expectedTip("base", 5));
    EXPECT_FALSE(page->getNextButton()->isVisible());
    EXPECT_TRUE(page->getBackButton()->isVisible());

    tapNode(page->getBackButton());
    EXPECT_EQ(layer()->getTipLayer(), nullptr);
    EXPECT_TRUE(tipShowed(4));
    EXPECT_TRUE(layer()->isPlaying());
}

TEST_F(PlayTips, MonsterTipsComeBeforeTheirStagesAndOtherStagesHaveNone)
{
    struct Case {
        int sn;
        int monsterTip; // 0: no tips
    };
    // Stage 3 expects monster tip 4 and stage 21 tip 18, while stage 2 takes the branch without
    // tips. Tips opened by one case are left open, and the next play call moves on from them.
    for (const Case c : {Case{3, 4}, Case{21, 18}, Case{2, 0}}) {
        GameLayer* game = play(c.sn);
        ASSERT_NE(game, nullptr);
        finishOpening();
        if (c.monsterTip == 0) {
            EXPECT_EQ(game->getTipLayer(), nullptr) << "stage " << c.sn;
            EXPECT_TRUE(game->isPlaying()) << "stage " << c.sn;
            // Starting a stage that has no tips must not store the flag.
            EXPECT_FALSE(tipShowed(c.sn));
            continue;
        }
        ASSERT_NE(game->getTipLayer(), nullptr) << "stage " << c.sn;
        EXPECT_EQ(shownTip(game->getTipLayer()->getTipPage()), expectedTip("monster", c.monsterTip))
            << "stage " << c.sn;
    }
}
