/*
 * Checks how a play scene is put together, how it opens, and what it leaves behind when it goes.
 * Each scene test starts a stage with play(), runs the opening where it matters, and looks inside
 * the layer through GameLayerTestView. The managers, the sprite-frame cache and the event
 * dispatcher outlive a scene, so the later tests look there for leftovers. Where a total or a
 * clock is involved, a reading taken earlier in the test serves as the baseline.
 */
#include "Play/PlayTest.h"

#include "Combo.h"
#include "GameLayer.h"
#include "GameLayerTestView.h"
#include "GameOverLayer.h"
#include "PauseLayer.h"
#include "StageListLayer.h"
#include "TipLayer.h"
#include "TipPage.h"
#include "Valkan.h"

#include "Manager/AdornmentManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/NpcManager.h"
#include "Manager/StageManager.h"
#include "Platform/EntryPoints.h"

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/UserDefault.h"
#include "engine/label/Label.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

class PlaySetUpTest : public PlayTest {};

TEST_F(PlaySetUpTest, TheSceneIsLaidOutInItsDrawingOrder)
{
    GameLayer* game = play(2);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getTag(), GameLayer::Tag);
    // What each node must look like right after play(), before the opening has moved on. Positions
    // and orders are relative to the node's own parent, which is why the count and its icon,
    // inside the count group, have order 0.
    struct Row {
        const char* name;
        engine::Node* node;
        engine::Vec2 anchor;
        engine::Vec2 position;
        int z;
        bool visibleAtFirst;
    };
    // The sky's centre is placed so that its top edge meets y 1136 whatever its height: a picture
    // 400 high would sit at 936, and 936 + 200 is 1136. The upper road likewise starts where the
    // road picture ends, so the two join without a gap.
    engine::Sprite* sky = GameLayerTestView(game).getSky();
    const Row rows[] = {
        {"sky", sky, {0.5f, 0.5f}, {320.0f, 1136.0f - sky->getContentSize().height / 2.0f}, 1000, true},
        {"road", game->getRoad(), {0.5f, 0.0f}, {320.0f, 0.0f}, 2000, true},
        {"upper road",
         GameLayerTestView(game).getUpperRoad(),
         {0.5f, 0.0f},
         {320.0f, game->getRoad()->getBoundingBox().getMaxY()},
         2000,
         true},
        {"life line", GameLayerTestView(game).getLifeLine(), {0.5f, 1.0f}, {320.0f, 300.0f}, 3000, true},
        {"hero", GameLayerTestView(game).getValkan(), GameLayerTestView(game).getValkan()->getAnchorPoint(),
         GameLayerTestView(game).getValkan()->getPosition(), 4000, true},
        {"combo", game->getCombo(), {0.5f, 0.0f}, {320.0f, 530.0f}, 4500, true},
        {"pause button", game->getPauseButton(), {0.5f, 0.5f}, {587.0f, 1083.0f}, 5500, false},
        {"count group", GameLayerTestView(game).getHudCountGroup(), {0.0f, 0.0f}, {0.0f, 0.0f}, 5500, true},
        {"count icon", GameLayerTestView(game).getCountIcon(), {0.0f, 0.0f}, {24.0f, 1049.0f}, 0, false},
        {"count", GameLayerTestView(game).getCountLabel(), {0.0f, 0.0f}, {127.0f, 1046.0f}, 0, true},
        {"left cannon", GameLayerTestView(game).getCannonButton(true), {0.0f, 0.0f}, {5.0f, 711.0f}, 5500, false},
        {"right cannon", GameLayerTestView(game).getCannonButton(false), {1.0f, 0.0f}, {635.0f, 711.0f}, 5500, false},
        {"road clipper",
         GameLayerTestView(game).getRoadClipper(),
         GameLayerTestView(game).getRoadClipper()->getAnchorPoint(),
         {0.0f, 0.0f},
         2001,
         true},
        {"HUD clipper",
         GameLayerTestView(game).getHudClipper(),
         GameLayerTestView(game).getHudClipper()->getAnchorPoint(),
         {0.0f, 0.0f},
         6000,
         true},
        {"hearts", GameLayerTestView(game).getHeartNode(), {0.5f, 0.0f}, {320.0f, 57.0f}, 5000, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.node, nullptr);
        EXPECT_EQ(row.node->getAnchorPoint(), row.anchor);
        EXPECT_EQ(row.node->getPosition(), row.position);
        EXPECT_EQ(row.node->getLocalZOrder(), row.z);
        EXPECT_EQ(row.node->isVisible(), row.visibleAtFirst);
    }
    EXPECT_EQ(GameLayerTestView(game).getCountIcon()->getParent(), GameLayerTestView(game).getHudCountGroup());
    // The road itself is the stencil, and the clipper's order of 2001 puts it just over the road
    // at 2000.
    EXPECT_EQ(GameLayerTestView(game).getRoadClipper()->getStencil(), game->getRoad());
    EXPECT_EQ(GameLayerTestView(game).getHudClipper()->getStencil(), GameLayerTestView(game).getHudCountGroup());
    // Inverted, the clipper draws its content everywhere except where the count group has pixels
    // above half opacity. Whatever is put in it can darken the scene while the count stays clear.
    EXPECT_TRUE(GameLayerTestView(game).getHudClipper()->isInverted());
    EXPECT_FLOAT_EQ(GameLayerTestView(game).getHudClipper()->getAlphaThreshold(), 0.5f);
    EXPECT_TRUE(showsFrame(sky, "area_1_sky.png"));
    EXPECT_TRUE(showsFrame(GameLayerTestView(game).getCountIcon(), "icon_monster_count.png"));
    EXPECT_EQ(GameLayerTestView(game).getCountLabel()->getString(), "");
    // Road covers are drawn only inside the road picture.
    EXPECT_GT(GameLayerTestView(game).getRoadClipper()->getChildrenCount(), 0u);
}

TEST_F(PlaySetUpTest, TheOpeningFadesInWhileTheHeroWalksUpThenPlayStarts)
{
    GameLayer* game = play(2);
    EXPECT_EQ(effectCount("res/sound/se_stagestart.mp3"), 1u);
    // The host is told of the screen once, when the scene starts, not again when play begins.
    ASSERT_EQ(m_Host.screens.size(), 1u);
    EXPECT_EQ(m_Host.screens.front(), std::make_pair(std::string("game"), std::string("GameLayer")));
    // The hero starts below the screen. The tolerance leaves room for a few steps already taken.
    EXPECT_NEAR(GameLayerTestView(game).getValkan()->getPositionY(), -305.0f, 6.0f);
    EXPECT_FALSE(game->isPlaying());
    EXPECT_TRUE(GameLayerTestView(game).getHearts().empty());
    EXPECT_TRUE(music().empty());

    // The stage's track follows the opening sting, under the fade.
    advance(1.5f);
    EXPECT_EQ(music(), "res/music/bgm_area1.mp3");
    // Read once the track is running; an equal number after the opening shows that play did not
    // start it over.
    const size_t starts = musicStarts();
    // Halfway between -305 and 180 is -62.5. Being there after 1.5 s means a steady walk of 3 s.
    EXPECT_NEAR(GameLayerTestView(game).getValkan()->getPositionY(), (180.0f - 305.0f) / 2.0f, 6.0f);
    EXPECT_FALSE(game->getPauseButton()->isVisible());
    // Taps do nothing yet.
    tap({LeftX, GestureY});
    EXPECT_EQ(effectCount("res/sound/se_sword.wav"), 0u);

    finishOpening();
    EXPECT_TRUE(game->isPlaying());
    EXPECT_EQ(GameLayerTestView(game).getValkan()->getPosition(), engine::Vec2(320.0f, 180.0f));
    // The line stays in the scene and is only faded out.
    EXPECT_EQ(GameLayerTestView(game).getLifeLine()->getOpacity(), 0);
    EXPECT_TRUE(game->getPauseButton()->isVisible());
    EXPECT_TRUE(GameLayerTestView(game).getCountIcon()->isVisible());
    // The pause button and the count icon appear with play, but the cannon stays hidden in this
    // stage.
    EXPECT_FALSE(GameLayerTestView(game).getCannonButton(true)->isVisible());
    EXPECT_EQ(GameLayerTestView(game).getHearts().size(), 2u);
    EXPECT_EQ(music(), "res/music/bgm_area1.mp3");
    EXPECT_EQ(musicStarts(), starts) << "play goes on with the track, not from its start";
    EXPECT_FALSE(GameLayerTestView(game).getCountLabel()->getString().empty());
    // Nothing is left in front of the scene.
    for (engine::Node* child : game->getChildren()) {
        EXPECT_LT(child->getLocalZOrder(), 8000);
    }
}

TEST_F(PlaySetUpTest, TipsComeBeforeTheFirstAttemptOnly)
{
    GameLayer* game = play(1);
    // Ends at the very step that brings the tips, or after 240 steps, in which case the assertion
    // on the layer fails.
    for (int i = 0; i < 240 && game->getTipLayer() == nullptr; ++i) {
        step();
    }
    // Taken as the tips appear, to be compared with the viewing time the game reports when they
    // close.
    const int64_t opened = engine::Director::getInstance()->getClockMillis();
    TipLayer* tips = game->getTipLayer();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->isVisibleInTree());
    EXPECT_EQ(tips->getLocalZOrder(), 7000);
    EXPECT_FALSE(game->isPlaying());
    EXPECT_FALSE(game->getPauseButton()->isVisible());
    // The tips are read to the stage's music.
    EXPECT_EQ(music(), "res/music/bgm_area1.mp3");
    const size_t starts = musicStarts();

    // The Back key pauses over the tips, where the overlay's buttons can be reached.
    back();
    ASSERT_NE(game->getPauseLayer(), nullptr);
    // The tips lie at 7000. An overlay below them could not be tapped, and the game would stay
    // paused.
    EXPECT_GT(game->getPauseLayer()->getLocalZOrder(), tips->getLocalZOrder());
    tapNode(game->getPauseLayer()->getResumeButton());
    EXPECT_EQ(game->getPauseLayer(), nullptr);

    // Three tips: "next" twice, then the back button closes them.
    TipPage* page = tips->getTipPage();
    tap({40.0f, 1000.0f});
    // A tap beside the buttons must not turn the page.
    EXPECT_EQ(page->getCurrentIndex(), 0);
    tapNode(page->getNextButton());
    tapNode(page->getNextButton());
    EXPECT_EQ(page->getCurrentIndex(), 2);
    // The back button is not expected at once on the last page; it gets this time to show.
    advance(1.5f);
    ASSERT_TRUE(page->getBackButton()->isVisibleInTree());
    tapNode(page->getBackButton());
    const int64_t closed = engine::Director::getInstance()->getClockMillis();
    EXPECT_EQ(game->getTipLayer(), nullptr);
    EXPECT_TRUE(game->isPlaying());
    EXPECT_EQ(music(), "res/music/bgm_area1.mp3");
    // The music runs through the pause and the tips without being started again.
    EXPECT_EQ(musicStarts(), starts);
    EXPECT_TRUE(engine::UserDefault::getInstance().getBoolForKey("stage_1_tip_showed"));
    // The mark must already be stored, not just set in memory, or the tips would come back if the
    // game ended now.
    EXPECT_FALSE(engine::UserDefault::getInstance().hasPendingChanges());
    const std::vector<std::string> viewed = eventsNamed("stage_1_1x_tip_view_time");
    ASSERT_EQ(viewed.size(), 1u);
    // The reported seconds follow the "d:" mark in the event text, and the conversion stops at the
    // first character that is not part of the number.
    const double seconds = std::stod(viewed.front().substr(viewed.front().find("d:") + 2));
    // The clock counts milliseconds, the event seconds. The 0.04 s allowed is a little over two
    // frames at 60 per second.
    EXPECT_NEAR(seconds, static_cast<double>(closed - opened) / 1000.0, 0.04);

    // A retry starts play right after its fade, the stage's music under it again.
    ASSERT_TRUE(waitForLoss());
    tapNode(game->getGameOverLayer()->getRetryButton());
    advance(2.0f);
    EXPECT_EQ(music(), "res/music/bgm_area1.mp3");
    finishOpening();
    // The mark set when the tips closed keeps them away here, though it is the same stage and the
    // same layer.
    EXPECT_EQ(game->getTipLayer(), nullptr);
    EXPECT_TRUE(game->isPlaying());
}

TEST_F(PlaySetUpTest, EachAreaHasItsPicturesAndOnlyTheFirstFourAnUpperRoad)
{
    struct Case {
        int sn;
        int area;
        bool upperRoad;
    };
    // One stage for each area, with the area number that must appear in its picture names: stage 7
    // lies in area 2 and has to show area_2_sky.png.
    const Case cases[] = {{2, 1, true},  {7, 2, true},   {13, 3, true},
                          {17, 4, true}, {22, 5, false}, {StageManager::UnlimitStageSn, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sn);
        GameLayer* game = play(c.sn);
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(showsFrame(GameLayerTestView(game).getSky(), "area_" + std::to_string(c.area) + "_sky.png"));
        EXPECT_TRUE(showsFrame(game->getRoad(), "area_" + std::to_string(c.area) + "_road.png"));
        // Areas 5 and 6 must have no upper road node at all, so its picture is checked only where
        // one is expected.
        EXPECT_EQ(GameLayerTestView(game).getUpperRoad() != nullptr, c.upperRoad);
        if (c.upperRoad) {
            EXPECT_TRUE(
                showsFrame(GameLayerTestView(game).getUpperRoad(), "area_" + std::to_string(c.area) + "_road_up.png"));
        }
    }
}

TEST_F(PlaySetUpTest, LeavingThePlaySceneHandsBackEverythingItTook)
{
    // What the stage list alone listens to.
    driver().runScene(StageListLayer::createScene(false, false, stageBySn(2), false, false, false));
    step(2);
    // The same stage list is opened again at the end, so any difference from this count is a
    // listener the play scene failed to remove.
    const size_t listListeners = engine::Director::getInstance()->getEventDispatcher()->getListenerCount();

    GameLayer* game = play(2);
    finishOpening();
    // The latest registration after play() is the layer's own. It is kept as a plain number, since
    // the layer will be gone when it is used again.
    const int64_t address = m_Host.registrations.back();
    EXPECT_EQ(NpcManager::getInstance()->getLayer(), game);
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("res/game/ingame.plist"));

    driver().runScene(StageListLayer::createScene(false, false, stageBySn(2), false, false, false));
    // Gives the replaced scene time to be released before its traces are looked for.
    step(3);
    EXPECT_EQ(layer(), nullptr);
    EXPECT_EQ(NpcManager::getInstance()->getLayer(), nullptr);
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("res/game/ingame.plist"));
    // Sheets of single monsters have to go as well, not only the one shared by all stages.
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("res/npc/m1_deebay1.plist"));
    EXPECT_EQ(engine::Director::getInstance()->getEventDispatcher()->getListenerCount(), listListeners);
    // The host forgot the layer; a late answer for it is dropped.
    EXPECT_NE(m_Host.registrations.back(), address);
    // The address now belongs to a destroyed layer. It has to be looked up among the registered
    // delegates, not used as a pointer, and the log line shows that the lookup found nothing.
    nativeDidUnityAdsFinish(address, 1);
    step(2);
    EXPECT_TRUE(driver().logged("no delegate"));
    // Events of the play scene reach nobody.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_over");
    // No expectation follows these events: a listener left behind would act on the destroyed
    // layer, and the test passes by getting through the step.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("update_heart");
    step();
}

TEST_F(PlaySetUpTest, ReplacingOnePlaySceneByAnotherKeepsTheSheetsTheyShare)
{
    play(2);
    // Replaces the first play scene directly, so the new layer loads its sheets while the old one
    // may still hold them.
    play(7);
    step(2);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // Both stages use this sheet, so the old layer's release must not unload it under the new one.
    // The area sheets differ: area 1's goes with its layer, area 2's stays.
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("res/game/ingame.plist"));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("res/scene/area2/scene_2.plist"));
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("res/scene/area1/scene_1.plist"));
    EXPECT_TRUE(showsFrame(GameLayerTestView(layer()).getSky(), "area_2_sky.png"));
    // The old layer may leave after the new one has registered, and then it must not clear the
    // manager's pointer to its successor.
    EXPECT_EQ(NpcManager::getInstance()->getLayer(), layer());
}

TEST_F(PlaySetUpTest, CreatingWithoutAStageFails)
{
    // Without a stage the caller gets null, not a half-built layer.
    EXPECT_EQ(GameLayer::create(nullptr), nullptr);
    // 65250 ms is 1 minute, 5 seconds and 250 ms, each part padded with zeros. Minutes do not roll
    // over into hours, so 62 stays 62 and 100 minutes simply take a third digit.
    EXPECT_EQ(GameLayer::formatClock(65250), "01:05.250");
    EXPECT_EQ(GameLayer::formatClock(62 * 60000 + 3045), "62:03.045");
    EXPECT_EQ(GameLayer::formatClock(100 * 60000), "100:00.000");
}
