/*
 * Checks how an attempt at a stage ends: by a win, a loss, a retry, an advertisement or giving up,
 * and what each leaves on screen, in the store, in the analytics and in the game services. Tests
 * reach an end either by real play through the PlayTest helpers, or at once by emptying the
 * timeline with winNow(). They then leave through a button or the Back key and inspect the scene
 * that follows. Several tests loop over cases inside one fixture, so managers, store and recorders
 * carry over from pass to pass and are reset by hand where a case depends on them.
 */
#include "Play/PlayTest.h"

#include "BuffInfo.h"
#include "BuffInfoBoard.h"
#include "BuyBuffPage.h"
#include "CoinInfo.h"
#include "Combo.h"
#include "EndLayer.h"
#include "GameLayer.h"
#include "GameLayerTestView.h"
#include "GameOverLayer.h"
#include "PauseLayer.h"
#include "PlayScreenLayout.h"
#include "StageListLayer.h"
#include "Valkan.h"
#include "VictoryLayer.h"

#include "Entity/Npc.h"
#include "Manager/BuffManager.h"
#include "Manager/NpcManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"
#include "Platform/EntryPoints.h"
#include "Platform/Native.h"
#include "Util/Bag.h"
#include "Util/ConstValue.h"
#include "engine/audio/Audio.h"

#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/label/Label.h"
#include "engine/label/LabelAtlas.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TransitionFade.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

#include <cmath>
#include <string>

namespace {

engine::UserDefault& store()
{
    return engine::UserDefault::getInstance();
}

std::string achievement(Native::AchievementFamily family, int index = 0)
{
    // The index picks a tier in families that have several; the default suits calls about a
    // family's first or sole entry.
    return Native::getAchievementId(family, index);
}

bool inTransition()
{
    return engine::Director::getInstance()->isInTransition();
}

float transitionDuration()
{
    // While scenes change, the running scene is the transition itself. With no fade running this
    // gives 0, so a comparison with 0.4 or 0.8 fails instead of reading a stale length.
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    return fade != nullptr ? fade->getDuration() : 0.0f;
}

} // namespace

class StageEndTest : public PlayTest {
protected:
    // Kills a few monsters for their coins, then lets the opponents through.
    GameLayer* loseWithCoins(int sn = 2, SpeedMode mode = Speed1x, const std::vector<Buff::Type>& bought = {})
    {
        GameLayer* game = play(sn, mode, bought);
        finishOpening();
        // Taken after the opening, so the first coin gained during autoplay ends the fight and the
        // waiting starts.
        const int start = StatusManager::getInstance()->getCoin();
        autoplay(40.0f, [start] { return StatusManager::getInstance()->getCoin() > start; });
        // EXPECT is used because the helper returns a value. A failure here does not stop the
        // caller, which still gets the layer and may find no game-over overlay on it.
        EXPECT_TRUE(waitForLoss()) << "the opponents never took the last heart";
        return game;
    }

    // Ends the attempt as a won one at once: the rest of the timeline is
    // dropped and the next frame finds nothing left to fight.
    void winNow()
    {
        // Opponents already on the road are marked dead and those still to come are dropped with
        // the timeline. Both are needed: either kind left over would keep the attempt going past
        // the next frame.
        for (Npc* npc : NpcManager::getInstance()->getNpcs()) {
            npc->setAlive(false);
        }
        StageManager::getInstance()->clearStage();
        step();
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_NE(layer()->getVictoryLayer(), nullptr);
    }
};

TEST_F(StageEndTest, WonStageShowsItsStarsKeepsItsCoinsAndLeavesOnATapTwoSecondsLater)
{
    GameLayer* game = play(2);
    finishOpening();
    ASSERT_TRUE(game->isPlaying());
    // The layer's own starting balance is the base for the stage's earnings: starting at 100 and
    // ending at 112, the overlay, the store and the analytics line must all agree on 12.
    const int startCoin = GameLayerTestView(game).getStartCoin();
    ASSERT_TRUE(playToWin());

    // What the player sees: a clean run is three stars, and the coins picked up.
    VictoryLayer* victory = game->getVictoryLayer();
    EXPECT_TRUE(victory->isVisibleInTree());
    EXPECT_EQ(victory->getForm(), VictoryLayer::Form::Normal);
    ASSERT_EQ(victory->getStars().size(), 3u);
    for (engine::Sprite* star : victory->getStars()) {
        EXPECT_TRUE(showsFrame(star, "img_bigstar_on.png"));
    }
    const int coins = StatusManager::getInstance()->getCoin() - startCoin;
    EXPECT_GT(coins, 0);
    ASSERT_NE(victory->getCoinInfo(), nullptr);
    EXPECT_EQ(victory->getCoinInfo()->getCoin(), coins);
    EXPECT_TRUE(GameLayerTestView(game).getValkan()->getVictorySprite()->isVisible());
    EXPECT_FALSE(game->getPauseButton()->isEnabled());
    EXPECT_EQ(music(), "res/music/bgm_victory.mp3");
    EXPECT_FALSE(game->isPlaying());

    // What is stored, and flushed at once.
    EXPECT_EQ(store().getIntegerForKey("stage_2_1x_star_count"), 3);
    EXPECT_TRUE(store().getBoolForKey("stage_3_lock_state"));
    EXPECT_EQ(store().getIntegerForKey("coin"), startCoin + coins);
    EXPECT_GT(store().getIntegerForKey("permanent_kill"), 0);
    // No pending changes means the win was written out, so closing the app on the overlay would
    // lose nothing.
    EXPECT_FALSE(store().hasPendingChanges());
    EXPECT_EQ(GameLayerTestView(game).getNextStage(), stageBySn(3));
    EXPECT_TRUE(m_Services.isUnlocked(achievement(Native::AchievementFamily::ThreeStars)));
    EXPECT_TRUE(sent("stage_2_1x_clear"));
    EXPECT_TRUE(sent("stage_2_1x_3stars_clear"));
    // The star events exclude each other: a three-star win must not also report a two-star one.
    EXPECT_FALSE(sent("stage_2_1x_2stars_clear"));
    ASSERT_FALSE(eventsNamed("earn_virtual_currency").empty());
    EXPECT_NE(eventsNamed("earn_virtual_currency").front().find("value=i:" + std::to_string(coins)), std::string::npos);

    // The overlay lets touches through to the play layer, which waits 2000 ms.
    const int64_t stopped = GameLayerTestView(game).getGaveOverTime();
    // Stops at the first frame at or past 1950 ms, just short of the 2000 ms wait, so the tap and
    // the Back key below come too early and must be ignored. The 0.1 s after them carries the
    // clock over the limit.
    while (engine::Director::getInstance()->getClockMillis() - stopped < 1950) {
        step();
    }
    tap({RightX, GestureY});
    back();
    EXPECT_FALSE(inTransition());
    EXPECT_EQ(GameLayerTestView(game).getExitType(), GameLayer::AfterVictory);
    advance(0.1f);
    tap({RightX, GestureY});
    step();
    EXPECT_TRUE(inTransition());
    EXPECT_FLOAT_EQ(transitionDuration(), 0.8f);
    // Later taps and the Back key while the scene changes find nothing to do.
    EXPECT_EQ(GameLayerTestView(game).getGaveOverTime(), 0);
    back();
    finishFade();
    StageListLayer* list = stageList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isAreaPageShown());
    // The play layer must be gone from the running scene, so the game pointer is not used past
    // this point.
    EXPECT_EQ(layer(), nullptr);
}

TEST_F(StageEndTest, TheFinalStageLeadsToTheEndingUntilItHasBeenPlayed)
{
    // The same win is played twice with only the stored flag changed, which shows that the flag
    // alone picks between the ending and the stage list.
    for (const bool endPlayed : {false, true}) {
        SCOPED_TRACE(endPlayed ? "ending already played" : "ending never played");
        StatusManager::getInstance()->setEndPlayed(endPlayed);
        play(StageManager::FinalStageSn);
        finishOpening();
        winNow();
        // 2.1 s gets past the 2000 ms during which the victory screen ignores input.
        advance(2.1f);
        back();
        finishFade();
        EXPECT_EQ(findNodeOfType<EndLayer>(false) != nullptr, !endPlayed);
        EXPECT_EQ(stageList() != nullptr, endPlayed);
    }
}

TEST_F(StageEndTest, StarTotalsAndStageAchievementsFollowTheWin)
{
    // Stars already earned on every other stage at 1x: this win brings the real total above 49.
    for (Stage* stage : StageManager::getInstance()->getStages()) {
        // Stage 10 is left out so that its stars come from the win under test. If stages 1 to 20
        // all exist, the other 19 give 19 × 3 = 57 stars, already above 49.
        if (stage->sn <= 20 && stage->sn != 10) {
            StageManager::getInstance()->setStarCountByStage(stage, 3, Speed1x);
        }
    }
    play(10);
    finishOpening();
    winNow();
    EXPECT_TRUE(m_Services.isUnlocked(achievement(Native::AchievementFamily::StageClear, 1)));
    // A win on stage 10 unlocks its own stage achievement at index 1 and must leave the one at
    // index 6 locked.
    EXPECT_FALSE(m_Services.isUnlocked(achievement(Native::AchievementFamily::StageClear, 6)));
    const int total = StageManager::getInstance()->getTotalStarCount(true);
    // Guards the loop below: with a low total it would mostly compare locked with locked and prove
    // little.
    ASSERT_GT(total, 49);
    for (int i = 0; i < 13; ++i) {
        const int threshold = Native::TotalStarThresholds[static_cast<size_t>(i)];
        // The comparison is strict. A total equal to a threshold leaves that achievement locked,
        // and one star more unlocks it.
        EXPECT_EQ(m_Services.isUnlocked(achievement(Native::AchievementFamily::TotalStars, i)), total > threshold)
            << "threshold " << threshold;
    }
}

TEST_F(StageEndTest, LostStageShowsTheGameOverOverlayAndOpensSlowSpeedOnce)
{
    GameLayer* game = loseWithCoins();
    const int coins = StatusManager::getInstance()->getCoin() - GameLayerTestView(game).getStartCoin();
    EXPECT_GT(coins, 0);

    GameOverLayer* over = game->getGameOverLayer();
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(over->isVisibleInTree());
    // The overlay hangs under the HUD clipper, not directly under the layer, so it is drawn and
    // clipped together with the HUD.
    EXPECT_EQ(over->getParent(), static_cast<engine::Node*>(GameLayerTestView(game).getHudClipper()));
    ASSERT_NE(over->getWatchAdButton(), nullptr);
    EXPECT_EQ(over->getCoinInfo()->getCoin(), coins);
    EXPECT_TRUE(GameLayerTestView(game).getCountIcon()->isVisibleInTree());
    // The blow that took the last heart comes after play stopped: the hero, already down, shows no hit.
    EXPECT_TRUE(GameLayerTestView(game).getValkan()->getGameOverSprite()->isVisible());
    EXPECT_FALSE(GameLayerTestView(game).getValkan()->getDialogBox()->isVisible());
    EXPECT_EQ(music(), "res/music/bgm_fail.mp3");
    // The lost stage's track plays once; the screen does not fall silent after it.
    advance(2.0f);
    EXPECT_EQ(music(), "res/music/bgm_fail.mp3");
    // Stopping the track by hand stands for its natural end, since the recorder plays nothing that
    // could run out. Within 1.1 s the layer must notice the silence and start the looping main
    // track.
    engine::Audio::getInstance().stopBackgroundMusic(); // as the track's end does
    advance(1.1f);
    EXPECT_EQ(music(), "res/music/bgm_main.mp3");
    EXPECT_TRUE(driver().audio().getCalls().back().loop);
    EXPECT_TRUE(GameLayerTestView(game).getHearts().empty());
    EXPECT_FLOAT_EQ(GameLayerTestView(game).getHeartNode()->getContentSize().width, 0.0f);
    // Still 0 here: losing does not choose an exit, that waits for one of the overlay's buttons or
    // the Back key.
    EXPECT_EQ(GameLayerTestView(game).getExitType(), 0);

    // The coins stay; the loss is counted and saved; the slow speed opens.
    EXPECT_EQ(store().getIntegerForKey("coin"), GameLayerTestView(game).getStartCoin() + coins);
    EXPECT_EQ(store().getIntegerForKey("permanent_dead"), 1);
    EXPECT_TRUE(store().getBoolForKey("slow_mode_unlock"));
    // Raised by the first loss. The check at the end of the test expects false, so the flag must
    // neither linger from here nor be raised by the second loss.
    EXPECT_TRUE(Bag::getInstance()->unpackBool("show_slow_mode_tip"));
    // The count reported is that of the monsters still to come, taken before the timeline is dropped.
    const std::vector<std::string> fail = eventsNamed("stage_2_1x_fail");
    ASSERT_EQ(fail.size(), 1u);
    // A count of zero would mean that the timeline was dropped before the monsters in it were
    // counted.
    EXPECT_EQ(fail.front().find("value=i:0"), std::string::npos) << fail.front();
    // The overlay shows that count too: the monster whose blow ended play has left it.
    const size_t value = fail.front().find("value=i:");
    ASSERT_NE(value, std::string::npos) << fail.front();
    // The marker "value=i:" is 8 characters long, so value + 8 is the first digit, and stoi stops
    // at the first character that is not one. From "value=i:7" it reads 7, which must equal the
    // number on the label.
    EXPECT_EQ(std::stoi(fail.front().substr(value + 8)),
              std::stoi(GameLayerTestView(game).getCountLabel()->getString()))
        << fail.front() << " against the count shown";
    EXPECT_TRUE(sent("stage_2_1x_survival_time"));

    // Taps away from the buttons do nothing now.
    tap({40.0f, 200.0f});
    EXPECT_FALSE(inTransition());

    // A second loss does not announce the slow speed again.
    tapNode(over->getRetryButton());
    // Half a second covers the fade to black, after which the same layer starts a new attempt with
    // its own opening.
    advance(0.5f);
    finishOpening();
    ASSERT_TRUE(waitForLoss());
    EXPECT_EQ(store().getIntegerForKey("permanent_dead"), 2);
    EXPECT_FALSE(Bag::getInstance()->checkBool("show_slow_mode_tip"));
}

TEST_F(StageEndTest, RetryReloadsTheStageInPlaceWithTheSpeedBuffOnly)
{
    StatusManager::getInstance()->addCoin(500);
    GameLayer* game = loseWithCoins(2, Speed2x, {Buff::TypePowerUp});
    // Read after the loss, so it includes the coins just earned. The retry must take it as the new
    // starting balance and not hand those coins back.
    const int balance = StatusManager::getInstance()->getCoin();
    GameOverLayer* over = game->getGameOverLayer();
    ASSERT_NE(over, nullptr);
    // Emptied so that the single screen expected further down is the one reported by the retry.
    m_Host.screens.clear();

    tapNode(over->getRetryButton());
    // A second tap and the Back key during the fade to black change nothing.
    tapNode(over->getRetryButton());
    back();
    ASSERT_TRUE(game->isBlackOut());
    // Opacity under 64 of 255 shows that the fade has only just begun, so the extra tap and the
    // Back key really did arrive while it was running.
    EXPECT_LT(GameLayerTestView(game).getBlackOut()->getOpacity(), 64);
    advance(0.45f);
    // The retry reuses the layer, so the game pointer stays valid. The overlay does not survive
    // it, and its pointer must not be used from here on.
    EXPECT_EQ(layer(), game);
    EXPECT_EQ(game->getGameOverLayer(), nullptr);
    EXPECT_EQ(game->getPauseLayer(), nullptr);
    EXPECT_FALSE(game->isPlaying());

    // The attempt starts over: the same timeline, the speed buff, no bought buff, coins counted afresh.
    EXPECT_EQ(StageManager::getInstance()->getStageData().size(), 18u);
    EXPECT_TRUE(BuffManager::getInstance()->isSpeedUpActive());
    // The speed buff belongs to the chosen speed and is set again, but a bought buff is spent by
    // the first attempt.
    EXPECT_FALSE(BuffManager::getInstance()->isPowerUpActive());
    EXPECT_EQ(GameLayerTestView(game).getStartCoin(), balance);
    EXPECT_EQ(StatusManager::getInstance()->getCombo(), 0);
    EXPECT_TRUE(GameLayerTestView(game).getValkan()->getStandSprite()->isVisible());
    EXPECT_FLOAT_EQ(GameLayerTestView(game).getSky()->getScaleX(), 1.0f);
    EXPECT_TRUE(sent("stage_2_2x_challenge_times"));
    EXPECT_EQ(m_Host.screens.size(), 1u);

    finishOpening();
    EXPECT_TRUE(game->isPlaying());
    EXPECT_FALSE(game->isBlackOut());
    // Two hearts is the count without a shield; the unlimited stage, which comes with one, shows
    // three.
    EXPECT_EQ(GameLayerTestView(game).getHearts().size(), 2u);
    EXPECT_FALSE(game->getCombo()->getComboNum()->isVisible());
    EXPECT_NEAR(GameLayerTestView(game).getValkan()->getPositionY(), 180.0f, 0.01f);
    EXPECT_EQ(StatusManager::getInstance()->getCoin(), balance);
}

TEST_F(StageEndTest, ExitButtonAndBackKeyReturnToTheStageList)
{
    // The second pass starts play again from the stage list reached by the first, with the coins
    // it left. The balance is therefore read anew in each pass.
    for (const bool useKey : {false, true}) {
        SCOPED_TRACE(useKey ? "Back key" : "exit button");
        GameLayer* game = loseWithCoins();
        const int balance = StatusManager::getInstance()->getCoin();
        if (useKey) {
            back();
        } else {
            tapNode(game->getGameOverLayer()->getExitButton());
        }
        step();
        EXPECT_TRUE(inTransition());
        EXPECT_FLOAT_EQ(transitionDuration(), 0.8f);
        finishFade();
        StageListLayer* list = stageList();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isAreaPageShown());
        EXPECT_EQ(StatusManager::getInstance()->getCoin(), balance);
    }
}

// The opponents and scenery kept for the next stage hold none of the play's
// pages once play is left: the stage list is drawn without them in memory.
TEST_F(StageEndTest, LeavingPlayLetsThePlayPagesGo)
{
    auto playPagesCached = [] {
        int count = 0;
        engine::TextureCache::getInstance()->forEachTexture([&count](const engine::Texture& texture) {
            const std::string& path = texture.getPath();
            // find() returning 0 means that the path starts with the prefix. A match further in,
            // or npos for none, does not count.
            count += path.find("res/pages/npc_") == 0 || path.find("res/pages/play_") == 0 ? 1 : 0;
        });
        return count;
    };
    GameLayer* game = loseWithCoins();
    // Both counts must be above zero before leaving, otherwise the zeros expected afterwards would
    // prove nothing.
    ASSERT_GT(playPagesCached(), 0);
    ASSERT_GT(NpcManager::getInstance()->getNpcs().size(), 0u);
    tapNode(game->getGameOverLayer()->getExitButton());
    step();
    finishFade();
    ASSERT_NE(stageList(), nullptr);
    EXPECT_EQ(playPagesCached(), 0);
    EXPECT_EQ(NpcManager::getInstance()->getNpcs().size(), 0u);

    // The next stage makes its opponents again.
    play(2);
    finishOpening();
    EXPECT_GT(NpcManager::getInstance()->getNpcs().size(), 0u);
    EXPECT_GT(playPagesCached(), 0);
}

TEST_F(StageEndTest, TheAdvertisementButtonLeadsToTheBuffPage)
{
    // One row for each way the button can end. The buff is granted when the advertisement is
    // watched to the end, when none is ready although the network is up, or when the developer
    // switch is on. Granted rows leave with a 0.4 s fade, the others with 0.8 s.
    struct Case {
        const char* name;
        bool adReady;
        bool network;
        bool adDebug;
        int result; // reported by the host; -1 when no advertisement is shown
        bool granted;
        bool noNetworkNotice;
        float fade;
    };
    const Case cases[] = {
        {"watched to the end", true, true, false, 1, true, false, 0.4f},
        {"skipped", true, true, false, 0, false, false, 0.8f},
        {"failed", true, true, false, 2, false, false, 0.8f},
        {"none ready, network up", false, true, false, -1, true, false, 0.4f},
        {"none ready, no network", false, false, false, -1, false, true, 0.8f},
        {"developer switch", false, false, true, -1, true, false, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Host.adReady = c.adReady;
        m_Host.networkUp = c.network;
        // Calls from an earlier case would otherwise satisfy the check for the last call below.
        m_Host.calls.clear();
        // A global setting, so each case sets it explicitly before its stage starts, false as well
        // as true.
        ConstValue::IsAdDebug = c.adDebug;
        GameLayer* game = loseWithCoins();
        // The buff granted in an earlier case waits on the bag for the next board.
        Bag::getInstance()->clear("adBuff");
        const int64_t address = m_Host.registrations.back();
        // The cast to the delegate type comes first because a base class may sit at a different
        // address inside the layer. The host hands this number back later, so it has to be the
        // address of the delegate part, not of the whole object.
        EXPECT_EQ(address,
                  static_cast<int64_t>(reinterpret_cast<intptr_t>(static_cast<UnityAdsAdapterDelegate*>(game))));

        tapNode(game->getGameOverLayer()->getWatchAdButton());
        EXPECT_TRUE(sent("stage_2_1x_watch_ad_button_click"));
        if (c.result >= 0) {
            // The screen goes black first, then the advertisement runs while the layer waits.
            EXPECT_TRUE(game->isBlackOut());
            // Long enough for the fade to black, which must be complete (opacity 255) before the
            // host is asked to show anything.
            advance(0.45f);
            ASSERT_FALSE(m_Host.calls.empty());
            EXPECT_EQ(m_Host.calls.back(), "showUnityAds 1");
            EXPECT_EQ(GameLayerTestView(game).getBlackOut()->getOpacity(), 255);
            // A full second without an answer must change nothing: the layer stays and no scene
            // change begins.
            advance(1.0f);
            EXPECT_EQ(layer(), game);
            EXPECT_FALSE(inTransition());
            // The answer comes from the host's thread and is carried out in a frame.
            nativeDidUnityAdsFinish(address, c.result);
            EXPECT_FALSE(inTransition());
            nativeDidUnityAdsFinish(address, c.result);
            step(2);
        } else {
            // With nothing to show there is no answer to wait for, so one frame is enough to start
            // the scene change.
            step();
        }
        EXPECT_TRUE(inTransition());
        EXPECT_FLOAT_EQ(transitionDuration(), c.fade);
        finishFade();
        StageListLayer* list = stageList();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->getBuyBuffPage(), nullptr);
        EXPECT_TRUE(list->getBuyBuffPage()->isVisibleInTree());
        EXPECT_FALSE(list->isAreaPageShown());
        BuffInfoBoard* board = list->getBuyBuffPage()->getBoard();
        // The advertisement's buff sits in the last shop slot, at index ShopBuffCount - 1.
        BuffInfo* adSlot = board->getSlot(BuffManager::ShopBuffCount - 1);
        ASSERT_NE(adSlot, nullptr);
        EXPECT_EQ(adSlot->isAdUnlocked(), c.granted);
        const std::string notice = StringManager::getInstance()->getString("no_internet");
        // Looks for the notice inside the text rather than comparing the whole, so other wording
        // around it does not matter. It appears in the one row where no advertisement is ready and
        // the network is down.
        EXPECT_EQ(board->getInfoText()->getString().find(notice) != std::string::npos, c.noNetworkNotice);
    }
}

TEST_F(StageEndTest, PauseResumeAndGiveUpGiveTheCoinsBack)
{
    // Taken before play starts, because giving up must restore exactly this balance. Starting with
    // 100 and picking up 5, both memory and store must read 100 again.
    const int before = StatusManager::getInstance()->getCoin();
    GameLayer* game = play(2);
    finishOpening();
    autoplay(30.0f, [before] { return StatusManager::getInstance()->getCoin() > before; });
    ASSERT_GT(StatusManager::getInstance()->getCoin(), before);

    // Pausing freezes the road and takes every touch.
    tapNode(game->getPauseButton());
    PauseLayer* pause = game->getPauseLayer();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->isVisibleInTree());
    EXPECT_EQ(pause->getLocalZOrder(), 6000);
    EXPECT_TRUE(engine::Director::getInstance()->isPaused());
    EXPECT_TRUE(driver().audio().isMusicPaused());
    EXPECT_EQ(effectCount("res/sound/se_confirm.mp3"), 1u);
    EXPECT_EQ(eventsNamed("pause_button_click").size(), 1u);
    const float elapsed = game->getElapsedTime();
    const int attacks = StageManager::getInstance()->getAttackCount();
    tap({LeftX, GestureY});
    // The overlay covers the pause button, so this tap must not reach it; the event count below
    // stays at 1.
    tapNode(game->getPauseButton());
    advance(1.0f);
    // Elapsed time and attack count are compared with values read just after pausing, so a single
    // frame or attack slipping through would show.
    EXPECT_FLOAT_EQ(game->getElapsedTime(), elapsed);
    EXPECT_EQ(StageManager::getInstance()->getAttackCount(), attacks);
    EXPECT_EQ(eventsNamed("pause_button_click").size(), 1u);

    tapNode(pause->getResumeButton());
    EXPECT_EQ(game->getPauseLayer(), nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    EXPECT_FALSE(driver().audio().isMusicPaused());
    EXPECT_EQ(effectCount("res/sound/se_cancel.mp3"), 1u);
    // One frame after resuming, the clock has to move again, which proves that the director and
    // the layer were both released.
    step();
    EXPECT_GT(game->getElapsedTime(), elapsed);

    // The Back key pauses and resumes too.
    back();
    ASSERT_NE(game->getPauseLayer(), nullptr);
    back();
    EXPECT_EQ(game->getPauseLayer(), nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());

    back();
    tapNode(game->getPauseLayer()->getGiveUpButton());
    EXPECT_EQ(StatusManager::getInstance()->getCoin(), before);
    EXPECT_EQ(store().getIntegerForKey("coin"), before);
    // Giving up has to lift the pause as well, since a paused director would never run the scene
    // change that follows.
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    EXPECT_TRUE(sent("give_up_button_click"));
    step();
    EXPECT_TRUE(inTransition());
    EXPECT_FLOAT_EQ(transitionDuration(), 0.8f);
    finishFade();
    ASSERT_NE(stageList(), nullptr);
    EXPECT_TRUE(stageList()->isAreaPageShown());
}

TEST_F(StageEndTest, GivingUpDuringTheOpeningNeverStartsPlay)
{
    GameLayer* game = play(2);
    // Just short of the 3 s opening, so its end would fall inside the 1 s that finishFade() runs
    // below.
    advance(2.9f);
    back();
    tapNode(game->getPauseLayer()->getGiveUpButton());
    // Cleared after giving up, so the loop inspects calls made during and after the scene change
    // and none from the opening.
    driver().audio().clear();
    finishFade();
    ASSERT_NE(stageList(), nullptr);
    // The opening's end during the scene change starts nothing: no stage music over the stage list.
    for (const auto& call : driver().audio().getCalls()) {
        EXPECT_NE(call.path, "res/music/bgm_area1.mp3") << call.name;
    }
}

TEST_F(StageEndTest, TheAppGoingToTheBackgroundPausesOnlyARunningStage)
{
    GameLayer* game = play(2);
    finishOpening();
    // Called directly, the overlay opens without the button's click sound and without its
    // analytics event, unlike a tap on the pause button.
    game->showPauseLayer();
    ASSERT_NE(game->getPauseLayer(), nullptr);
    EXPECT_EQ(effectCount("res/sound/se_confirm.mp3"), 0u);
    EXPECT_FALSE(sent("pause_button_click"));
    PauseLayer* first = game->getPauseLayer();
    game->showPauseLayer();
    // Neither a second call nor pause() may replace the overlay or stack another on it. The
    // pointer check catches a replacement, the count over the children catches a stacked one.
    game->pause(nullptr);
    EXPECT_EQ(game->getPauseLayer(), first);
    size_t overlays = 0;
    for (engine::Node* child : game->getChildren()) {
        overlays += dynamic_cast<PauseLayer*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(overlays, 1u);
    tapNode(first->getResumeButton());
    ASSERT_TRUE(waitForLoss());
    // Once the game-over overlay is up there is no running stage left to pause, so the call must
    // leave no pause layer.
    game->showPauseLayer();
    EXPECT_EQ(game->getPauseLayer(), nullptr);
}

TEST_F(StageEndTest, TheUnlimitedStageRunsAClockAndKeepsTheBestTime)
{
    struct Case {
        const char* name;
        int record;
        bool replaced;
    };
    // A record of 0 is beaten by any time. 100000000 ms is almost 28 hours, far beyond the 120 s
    // this test plays, so that record must stand.
    const Case cases[] = {{"first record", 0, true}, {"a better record stands", 100000000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusManager::getInstance()->setUnlimitChallengeRecord(c.record);
        m_Services.scores.clear();
        GameLayer* game = play(StageManager::UnlimitStageSn);
        // The clock is on screen from the first frame.
        EXPECT_TRUE(GameLayerTestView(game).getCountIcon()->isVisible());
        EXPECT_TRUE(showsFrame(GameLayerTestView(game).getCountIcon(), "icon_timer.png"));
        EXPECT_EQ(GameLayerTestView(game).getCountLabel()->getString(), "00:00.000");
        finishOpening();
        ASSERT_TRUE(game->isPlaying());
        // The shield and the map cannon come free with this stage.
        EXPECT_EQ(GameLayerTestView(game).getHearts().size(), 3u);
        EXPECT_TRUE(GameLayerTestView(game).getCannonButton(true)->isVisible());
        advance(1.5f);
        // The stage clock runs in milliseconds and the elapsed time in seconds, hence the factor
        // 1000; a difference of 1 ms is allowed for rounding.
        EXPECT_NEAR(GameLayerTestView(game).getUnlimitTime(), game->getElapsedTime() * 1000.0f, 1.0f);
        EXPECT_GT(GameLayerTestView(game).getUnlimitTime(), 1500.0f);
        EXPECT_EQ(GameLayerTestView(game).getCountLabel()->getString(),
                  GameLayer::formatClock(static_cast<int64_t>(GameLayerTestView(game).getUnlimitTime())));
        EXPECT_FLOAT_EQ(GameLayerTestView(game).getSky()->getScaleX(), 1.0f);

        // Its end is a win that shows the time played.
        const int lostBefore = StatusManager::getInstance()->getPermanentDead();
        // At most 7200 frames, 120 s at 60 frames a second. It stops on either overlay, so a wrong
        // game-over fails at once instead of running out the time.
        for (int i = 0; i < 60 * 120 && game->getVictoryLayer() == nullptr && game->getGameOverLayer() == nullptr;
             ++i) {
            step();
        }
        ASSERT_NE(game->getVictoryLayer(), nullptr);
        EXPECT_EQ(game->getGameOverLayer(), nullptr);
        const int ms = static_cast<int>(GameLayerTestView(game).getUnlimitTime());
        EXPECT_EQ(game->getVictoryLayer()->getForm(), VictoryLayer::Form::Unlimit);
        EXPECT_EQ(game->getVictoryLayer()->getTimeLabel()->getString(), GameLayer::formatClock(ms));
        // This end shows a victory overlay but sends a fail event and no clear event, and it does
        // not add to the deaths counted.
        EXPECT_EQ(StatusManager::getInstance()->getPermanentDead(), lostBefore);
        EXPECT_TRUE(sent("stage_26_1x_survival_time"));
        EXPECT_TRUE(sent("stage_26_1x_fail"));
        EXPECT_FALSE(sent("stage_26_1x_clear"));
        if (c.replaced) {
            EXPECT_EQ(store().getIntegerForKey("record"), ms);
            ASSERT_EQ(m_Services.scores.size(), 1u);
            // RecordingServices writes a score as its leaderboard number, a space and the value,
            // so 45000 ms on leaderboard 1 reads "1 45000".
            EXPECT_EQ(m_Services.scores.front(), "1 " + std::to_string(ms));
        } else {
            EXPECT_EQ(StatusManager::getInstance()->getUnlimitChallengeRecord(), c.record);
            EXPECT_TRUE(m_Services.scores.empty());
        }
        advance(2.1f);
        tap({LeftX, GestureY});
        finishFade();
        ASSERT_NE(stageList(), nullptr);
    }
    // Each of the two passes counts as one challenge, whether or not it set a record.
    EXPECT_EQ(store().getIntegerForKey("permanent_challenge_unlimit"), 2);
}

TEST_F(StageEndTest, TheMapCannonFiresOncePerAttempt)
{
    struct Case {
        const char* name;
        int sn;
        std::vector<Buff::Type> bought;
        bool againAfterRetry;
    };
    // A bought cannon is spent by the first attempt and does not return on a retry. The ad-out
    // stage supplies its own, so there it comes back.
    const Case cases[] = {
        {"bought for a story stage", 2, {Buff::TypeMapCannon}, false},
        {"free with the ad-out stage", StageManager::AdOutStageSn, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameLayer* game = play(c.sn, Speed1x, c.bought);
        engine::ui::Button* left = GameLayerTestView(game).getCannonButton(true);
        engine::ui::Button* right = GameLayerTestView(game).getCannonButton(false);
        // The buttons exist from the start but stay hidden until the opening is over.
        EXPECT_FALSE(left->isVisible());
        finishOpening();
        ASSERT_TRUE(left->isVisible());
        ASSERT_TRUE(right->isVisible());
        EXPECT_EQ(left->getPosition(), engine::Vec2(5.0f, 711.0f));
        EXPECT_EQ(right->getPosition(), engine::Vec2(635.0f, 711.0f));

        // Wait for a monster on the road, then fire.
        NpcManager* npcs = NpcManager::getInstance();
        // Waits up to 600 frames, 10 s at 60 frames a second, because the shot should have
        // something on the road to hit.
        for (int i = 0; i < 600 && npcs->findFrontmostNpc(NpcManager::FindAll) == nullptr; ++i) {
            step();
        }
        Npc* target = npcs->findFrontmostNpc(NpcManager::FindAll);
        ASSERT_NE(target, nullptr);
        // Kept now, while the button is visible, because the same point is tapped again after the
        // button has gone.
        const engine::Vec2 where = worldCentre(right);
        tap(where);
        EXPECT_EQ(effectCount("res/sound/se_explosion.mp3"), 1u);
        EXPECT_FALSE(left->isVisible());
        EXPECT_FALSE(right->isVisible());
        // Three outcomes are accepted: the opponent is of a kind that the cannon spares, it is
        // already dying, or it is dead.
        EXPECT_TRUE(!target->isMapCannonTarget() || target->IsDying() || !target->isAlive());
        // The shot is seen over the road, and its picture is gone within 0.6 s.
        auto blast = [this] {
            return findNode([](engine::Node* n) {
                auto* sprite = dynamic_cast<engine::Sprite*>(n);
                return sprite != nullptr && sprite->isVisible() && showsFrame(sprite, "cannon_blast.png");
            });
        };
        ASSERT_NE(blast(), nullptr);
        EXPECT_EQ(blast()->getLocalZOrder(), PlayZ::CannonBlast);
        advance(0.65f);
        EXPECT_EQ(blast(), nullptr);
        // Where the button was, a tap is an attack now.
        tap(where);
        // Still one explosion: with the button hidden, the second tap must pass to the road and
        // not fire again.
        EXPECT_EQ(effectCount("res/sound/se_explosion.mp3"), 1u);

        ASSERT_TRUE(waitForLoss());
        tapNode(game->getGameOverLayer()->getRetryButton());
        advance(0.5f);
        finishOpening();
        ASSERT_TRUE(game->isPlaying());
        // The button pointers from before the retry can still be used because the layer is
        // reloaded in place, not recreated.
        EXPECT_EQ(left->isVisible(), c.againAfterRetry);
        EXPECT_EQ(right->isVisible(), c.againAfterRetry);
        // Empties the recorded sounds so that the next case counts its explosions from zero.
        driver().audio().clear();
        back();
        tapNode(game->getPauseLayer()->getGiveUpButton());
        finishFade();
    }
}

TEST_F(StageEndTest, TheAdOutStageEndsWithItsOwnOverlays)
{
    GameLayer* game = play(StageManager::AdOutStageSn);
    finishOpening();
    // Allows 90 s instead of the default 60 before the loss must have come.
    ASSERT_TRUE(waitForLoss(90.0f));
    GameOverLayer* over = game->getGameOverLayer();
    EXPECT_EQ(over->getWatchAdButton(), nullptr);
    EXPECT_EQ(over->getCoinInfo(), nullptr);
    // Without an advertisement button or coin display, the exit button takes the middle of the
    // 640-wide screen, at x = 320.
    EXPECT_EQ(over->getExitButton()->getPosition(), engine::Vec2(320.0f, 584.0f));
    // Losing here does not open the slow speed.
    EXPECT_FALSE(store().getBoolForKey("slow_mode_unlock"));
    EXPECT_FALSE(Bag::getInstance()->checkBool("show_slow_mode_tip"));

    tapNode(over->getRetryButton());
    advance(0.5f);
    finishOpening();
    ASSERT_TRUE(game->isPlaying());
    winNow();
    // The win is tested on the retried layer, so this also shows that a lost ad-out stage can
    // still be cleared without leaving play.
    EXPECT_EQ(game->getVictoryLayer()->getForm(), VictoryLayer::Form::AdOut);
    EXPECT_TRUE(store().getBoolForKey("ad_out_clear"));
    EXPECT_TRUE(m_Services.isUnlocked(achievement(Native::AchievementFamily::AdOutStage)));
}
