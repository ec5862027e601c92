/*
 * Calls the application's lifecycle callbacks directly on the fixture's own delegate and reads the
 * effect back from the director, the audio driver and the scene tree. The launch cases start from
 * stored settings and expect a start screen, while the play cases skip launch and enter stage 1
 * through the harness. Callbacks come in background and foreground pairs, and a step follows where
 * a scene change has to show.
 */
#include "Play/PlayTest.h"

#include "AppDelegate.h"
#include "Entity/Npc.h"
#include "GameLayer.h"
#include "PauseLayer.h"
#include "StartLayer.h"

#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"

using engine::Director;

namespace {

// Counts the whole subtree, the node itself included. A search that stopped at the first match
// could not tell one overlay from two stacked ones.
size_t countPauseLayers(const engine::Node* node)
{
    size_t count = dynamic_cast<const PauseLayer*>(node) != nullptr ? 1 : 0;
    for (const engine::Node* child : node->getChildren()) {
        count += countPauseLayers(child);
    }
    return count;
}

class AppDelegateTest : public PlayTest {
protected:
    // Plays stage 1 past its opening, tips already seen.
    GameLayer* playing()
    {
        engine::UserDefault::getInstance().setBoolForKey("stage_1_tip_showed", true);
        GameLayer* game = play(1);
        finishOpening();
        return game;
    }

    AppDelegate m_App;
};

} // namespace

TEST_F(AppDelegateTest, LaunchSetsTheViewAndVolumesThenOpensTheStartScreen)
{
    engine::UserDefault::getInstance().setFloatForKey("music", 0.0f);
    engine::UserDefault::getInstance().setFloatForKey("sound", 0.5f);
    Director* director = Director::getInstance();
    director->setDisplayStats(true);
    // Launch has to set up a new director, since this one is ended and destroyed. The pointer
    // taken above is stale from here on, so it is fetched again after launch.
    director->end();
    Director::destroyInstance();

    ASSERT_TRUE(m_App.applicationDidFinishLaunching());
    step();
    director = Director::getInstance();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.016666668f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getVisibleSize(), engine::Size(640.0f, 1136.0f));
    // A stored 0 has to stay apart from a missing key, which gives full volume in the next case.
    EXPECT_FLOAT_EQ(driver().audio().getMusicVolume(), 0.0f) << "a stored music of 0 starts silent";
    EXPECT_FLOAT_EQ(driver().audio().getEffectsVolume(), 0.5f);
    EXPECT_NE(findNodeOfType<StartLayer>(), nullptr);
    EXPECT_EQ(driver().countLogged("Initializing Firebase for Android."), 1u) << "said once at launch";
}

TEST_F(AppDelegateTest, MissingVolumesMeanFullVolume)
{
    ASSERT_TRUE(m_App.applicationDidFinishLaunching());
    step();
    EXPECT_FLOAT_EQ(driver().audio().getMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(driver().audio().getEffectsVolume(), 1.0f);
}

TEST_F(AppDelegateTest, BackgroundOnOtherScreensOnlyThrottlesAndPausesAudio)
{
    ASSERT_TRUE(m_App.applicationDidFinishLaunching());
    step();
    Director* director = Director::getInstance();
    m_App.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    // A quarter of a second is four frames a second, against sixty in the foreground.
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    EXPECT_TRUE(driver().audio().isMusicPaused());
    EXPECT_TRUE(driver().audio().areEffectsPaused());
    EXPECT_EQ(countPauseLayers(runningScene()), 0u);

    m_App.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.016666668f);
    EXPECT_FALSE(driver().audio().isMusicPaused());
    EXPECT_FALSE(driver().audio().areEffectsPaused());
    step();
    EXPECT_NE(findNodeOfType<StartLayer>(), nullptr);
}

TEST_F(AppDelegateTest, BackgroundDuringPlayShowsThePauseOverlayOnceAndFreezesTheGame)
{
    GameLayer* game = playing();
    ASSERT_TRUE(game->isPlaying());
    // Gives an opponent at most 60 * 15 = 900 steps to appear, so a stage that sends none fails
    // below instead of looping on.
    for (int i = 0; i < 60 * 15 && findNodeOfType<Npc>() == nullptr; ++i) {
        step();
    }
    const Npc* opponent = findNodeOfType<Npc>();
    ASSERT_NE(opponent, nullptr) << "an opponent is on the road";
    m_App.applicationDidEnterBackground();
    m_App.applicationWillEnterForeground();
    step();
    ASSERT_NE(game->getPauseLayer(), nullptr);
    EXPECT_TRUE(game->isPaused());

    // A second trip while paused adds no second overlay.
    m_App.applicationDidEnterBackground();
    m_App.applicationWillEnterForeground();
    step();
    EXPECT_EQ(countPauseLayers(runningScene()), 1u);

    // Opponents stand where they were while the game waits.
    const engine::Vec2 before = opponent->getPosition();
    // The position above is a copy, so movement in these two seconds would show as a difference.
    advance(2.0f);
    EXPECT_EQ(opponent->getPosition(), before);
    EXPECT_TRUE(game->isPaused()) << "the game waits for the player's resume";
    EXPECT_FALSE(driver().audio().isMusicPaused()) << "the music plays again behind the overlay";
}

TEST_F(AppDelegateTest, BackgroundDuringTheAdvertisementFadeShowsNoPauseOverlay)
{
    GameLayer* game = playing();
    game->watchAdThenRechallenge();
    // Makes sure the fade has begun; without it the count of zero below would say nothing about
    // the fade.
    ASSERT_TRUE(game->isBlackOut());
    m_App.applicationDidEnterBackground();
    EXPECT_EQ(countPauseLayers(runningScene()), 0u);
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    // Sets the director animating again before the fixture is torn down.
    m_App.applicationWillEnterForeground();
}
