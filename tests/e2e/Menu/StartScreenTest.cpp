/*
 * Checks the start screen: its layout and pulsing sign, the game-services switch, the ways out of
 * it, the unlocking of 2x and the sprite sheet chosen by language. Stored values and the language
 * are put in place before launch, because the screen reads them as it opens. Touches are then
 * played and the outcome is read from nodes, store, log and recorders. Leaving takes two steps:
 * the touch marks the screen as leaving and stores the switch, and the stage list takes over once
 * the fade has run.
 */
#include "AreaPage.h"
#include "Manager/StatusManager.h"
#include "Menu/MenuTest.h"
#include "StageListLayer.h"
#include "StartLayer.h"
#include "engine/director/Director.h"
#include "engine/io/Device.h"
#include "engine/io/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

namespace {

constexpr engine::Vec2 Elsewhere{320.0f, 500.0f};

bool musicStartedLooping(const engine::RecordingAudio& audio, const std::string& path)
{
    for (const auto& call : audio.getCalls()) {
        // One call must match in all three points, so the right track played just once, or another
        // track looping, does not count.
        if (call.name == "playBackgroundMusic" && call.path == path && call.loop) {
            return true;
        }
    }
    return false;
}

} // namespace

using StartScreen = MenuTest;

TEST_F(StartScreen, ShowsSplashPulsingSignAndGameServicesSwitch)
{
    StartLayer* start = launch();
    ASSERT_NE(start, nullptr);

    EXPECT_EQ(start->getSplash()->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));
    EXPECT_EQ(start->getSplash()->getPosition(), engine::Vec2(320.0f, 0.0f));
    EXPECT_GT(start->getSplash()->getContentSize().width, 0.0f) << "splash picture not loaded";
    EXPECT_EQ(start->getStartSign()->getPosition(), engine::Vec2(320.0f, 742.0f));
    EXPECT_GT(start->getStartSign()->getContentSize().width, 0.0f) << "start sign frame not loaded";
    EXPECT_EQ(start->getGPGSButton()->getPosition(), engine::Vec2(320.0f, 127.0f));
    EXPECT_EQ(start->getCheckMark()->getParent(), start->getGPGSButton());
    EXPECT_EQ(start->getCheckMark()->getPosition(), engine::Vec2(35.0f, 44.0f));
    EXPECT_TRUE(start->getCheckMark()->isVisible()) << "game services are on after a fresh install";

    EXPECT_TRUE(musicStartedLooping(driver().audio(), "res/music/bgm_main.mp3"));
    EXPECT_EQ(m_Host.countScreen("start"), 1u);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("res/start/en/main.plist"));

    // Wait 1.5 s, fade out over 1 s, fade in over 1 s, again and again.
    advance(1.4f);
    EXPECT_EQ(start->getStartSign()->getOpacity(), 255);
    advance(0.6f);
    EXPECT_NEAR(start->getStartSign()->getOpacity(), 127, 12);
    advance(0.5f);
    EXPECT_LE(start->getStartSign()->getOpacity(), 12);
    advance(1.0f);
    EXPECT_GE(start->getStartSign()->getOpacity(), 250);
    advance(2.0f);
    EXPECT_NEAR(start->getStartSign()->getOpacity(), 127, 12) << "the pulse repeats";
}

struct SwitchCase {
    int buttonTaps;
    bool markShown;
    bool storedOff;
};

class StartScreenSwitch : public MenuTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(StartScreenSwitch, SettingIsStoredWhenTheScreenIsLeft)
{
    const SwitchCase c = GetParam();
    StartLayer* start = launch();
    for (int i = 0; i < c.buttonTaps; ++i) {
        tapNode(start->getGPGSButton());
    }
    EXPECT_EQ(start->getCheckMark()->isVisible(), c.markShown);
    EXPECT_FALSE(start->isLeaving()) << "the button's taps never reach the screen";
    // The taps change only the setting in memory. The store must still read as on, even when the
    // mark is already gone.
    EXPECT_FALSE(engine::UserDefault::getInstance().getBoolForKey("gpgs_off", false))
        << "kept in memory until the screen is left";
    // Lines logged during launch are dropped, so a sign-in line found below comes from leaving the
    // screen.
    driver().clearLog();

    tap(Elsewhere);
    EXPECT_TRUE(start->isLeaving());
    EXPECT_EQ(engine::UserDefault::getInstance().getBoolForKey("gpgs_off", false), c.storedOff);
    // Without a kit the adapter answers a sign-in with this line; switched off it is never asked.
    EXPECT_EQ(driver().logged("GPGS not initialized"), !c.storedOff);

    finishFade();
    StageListLayer* list = stageList();
    ASSERT_NE(list, nullptr) << "the tap leaves for the stage list";
    EXPECT_TRUE(list->getAreaPage()->isVisible());
    EXPECT_EQ(StatusManager::getInstance()->isGPGSOff(), c.storedOff);
}

// Each tap flips the switch: one tap turns it off, and two bring it back on, which must then be
// stored as on.
INSTANTIATE_TEST_SUITE_P(Taps, StartScreenSwitch,
                         ::testing::Values(SwitchCase{0, true, false}, SwitchCase{1, false, true},
                                           SwitchCase{2, true, false}));

TEST_F(StartScreen, LeavesOnceWhateverComesAfterTheFirstTouchEnds)
{
    StartLayer* start = launch();
    // A second finger down before the first lifts, then the game-services button, all before the next frame.
    driver().touchBegin(Elsewhere, 0);
    driver().touchBegin({100.0f, 300.0f}, 1);
    driver().touchEnd(Elsewhere, 0);
    driver().touchEnd({100.0f, 300.0f}, 1);
    driver().tap(GameHarness::worldCentre(start->getGPGSButton()), 2);
    EXPECT_TRUE(start->getCheckMark()->isVisible()) << "the switch is ignored once leaving";
    EXPECT_FALSE(StatusManager::getInstance()->isGPGSOff());

    advance(0.3f);
    // This tap falls 0.3 s into the 0.8 s fade and must not start a second one. With the 1 s that
    // follows, the fade is well over when the transition check is made.
    tap(Elsewhere);
    finishFade();
    ASSERT_NE(stageList(), nullptr);
    EXPECT_EQ(m_Host.countScreen("stage list"), 1u) << "one stage list built, one shown";
    EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
}

TEST_F(StartScreen, BackKeyQuits)
{
    launch();
    // Enter is tried first, since nothing more could be learnt about other keys once Back has
    // ended the director.
    driver().keyRelease(engine::KeyCode::Enter);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded()) << "other keys are ignored";
    back();
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

struct UnlockCase {
    int stars1x;
    int stars2x;
    int starsSlow;
    bool unlocked;
};

class StartScreenUnlock : public MenuTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(StartScreenUnlock, OpeningUnlocks2xOnceTheFinalStageHasStars)
{
    const UnlockCase c = GetParam();
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setIntegerForKey("stage_25_1x_star_count", c.stars1x);
    store.setIntegerForKey("stage_25_2x_star_count", c.stars2x);
    store.setIntegerForKey("stage_25_slow_star_count", c.starsSlow);
    store.flush();
    // The stars alone must not have unlocked anything yet, so a change seen after launch is the
    // work of the opening screen.
    ASSERT_FALSE(StatusManager::getInstance()->isSpeedModeUnlocked());

    launch();
    EXPECT_EQ(StatusManager::getInstance()->isSpeedModeUnlocked(), c.unlocked);
    EXPECT_EQ(store.getBoolForKey("speed_mode_unlock", false), c.unlocked);
    // The test flushed its own writes, so a pending change here would be an unlock not yet saved.
    EXPECT_FALSE(store.hasPendingChanges()) << "flushed at once";
}

// A star on the final stage at 1x or slow speed unlocks 2x. Stars won at 2x alone do not, even
// three of them.
INSTANTIATE_TEST_SUITE_P(FinalStage, StartScreenUnlock,
                         ::testing::Values(UnlockCase{0, 0, 0, false}, UnlockCase{1, 0, 0, true},
                                           UnlockCase{0, 0, 1, true}, UnlockCase{0, 3, 0, false}));

struct LanguageCase {
    const char* device;
    const char* sheetLanguage;
};

class StartScreenLanguage : public MenuTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(StartScreenLanguage, LoadsTheSheetOfTheDeviceLanguageWhileShown)
{
    const LanguageCase c = GetParam();
    engine::setLanguageOverride(c.device);
    // The manager is destroyed after the override is set, so the next getInstance builds a new one
    // under the chosen language and nothing remembered from the old one remains.
    StatusManager::destroyInstance();
    const std::string sheet = std::string("res/start/") + c.sheetLanguage + "/main.plist";
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();

    StartLayer* start = launch();
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(sheet));
    EXPECT_GT(start->getStartSign()->getContentSize().width, 0.0f);

    driver().runScene(engine::Scene::create());
    // The empty scene needs frames to take over and let the start screen go; only then is its
    // sheet removed.
    step(2);
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(sheet)) << "removed with the screen";
}

// The last case is the fallback: a device set to "fr" gets the "en" sheet.
INSTANTIATE_TEST_SUITE_P(Devices, StartScreenLanguage,
                         ::testing::Values(LanguageCase{"ja", "ja"}, LanguageCase{"zh", "zh"},
                                           LanguageCase{"fr", "en"}));
