/*
 * Drives the settings page of the running stage list with taps and the Back key, and checks its
 * layout, switches, credits and tips. openSettings() gives a test its starting point and clears
 * the recorded audio, so a later look at the sounds sees what the test itself caused. Results are
 * read from several sides: node positions and visibility, the stored values, the recorded audio
 * calls, and the analytics and game service recorders. Some tests depend on the order of their
 * steps, because a tap flips the state that an earlier tap left behind.
 */
#include "Shop/ShopTest.h"

#include "AreaPage.h"
#include "CreditPage.h"
#include "EndLayer.h"
#include "SettingPage.h"
#include "StageListLayer.h"
#include "TipPage.h"
#include "TipSelectPage.h"

#include "Manager/StatusManager.h"
#include "Platform/Native.h"
#include "Platform/OnlineLink.h"

#include "engine/audio/RecordingAudio.h"
#include "engine/io/UserDefault.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TransitionFade.h"
#include "engine/ui/Button.h"

#include <algorithm>

namespace {

engine::UserDefault& store()
{
    return engine::UserDefault::getInstance();
}

// The volume a call set, or the path it played, in the order they came.
std::vector<std::string> audioTrail(const engine::RecordingAudio& audio)
{
    std::vector<std::string> trail;
    for (const engine::RecordingAudio::Call& call : audio.getCalls()) {
        // Calls with other names are left out, so a test can compare the whole trail without
        // listing them.
        if (call.name == "playEffect") {
            trail.push_back(call.path);
        } else if (call.name == "setEffectsVolume" || call.name == "setBackgroundMusicVolume") {
            // The cast drops the fraction, so 1.0f gives "setEffectsVolume 1" while 0.5f would
            // read as 0. That is enough for switches that go between 0 and 1.
            trail.push_back(call.name + " " + std::to_string(static_cast<int>(call.volume)));
        }
    }
    return trail;
}

} // namespace

// Fixture for the tests of the settings page and the credits and tip pages opened from it.
class Settings : public ShopTest {
protected:
    // The stage list on its area page with the settings opened by their button.
    SettingPage* openSettings()
    {
        StageListLayer* list = openAreaPage();
        tapNode(list->getSettingButton());
        SettingPage* page = settingPage();
        // The ASSERT macros need a function that returns void, so a missing page is reported here
        // without stopping, and the next line has to guard against null itself.
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(page != nullptr && page->isVisibleInTree());
        // Forgets the sounds of the way here, so that effects() and audioTrail() begin with the
        // test's own first tap.
        driver().audio().clear();
        return page;
    }

    static bool markerOn(const engine::Sprite* marker, const engine::Sprite* on)
    {
        // The positions are compared as the nodes hold them, without conversion to the screen, so
        // marker and mark must be placed in the same parent space.
        return marker->getPosition() == on->getPosition();
    }
};

TEST_F(Settings, RowsSitWhereTheLayoutPutsThemAndAFreshInstallHasEverythingOn)
{
    SettingPage* page = openSettings();
    const engine::Sprite* box = page->getSettingsBox();
    const float w = box->getContentSize().width;
    EXPECT_EQ(page->getPosition(), engine::Vec2(320.0f, 0.0f));
    // The box's bottom edge lies at y 10 on the screen. The heights below are therefore written as
    // 10 plus a height inside the box: the title at 927 is expected at 937.
    EXPECT_EQ(box->convertToWorldSpace({w / 2.0f, 0.0f}), engine::Vec2(320.0f, 10.0f));
    EXPECT_EQ(page->getTitle()->getString(), "Settings");
    EXPECT_EQ(worldAnchor(page->getTitle()), engine::Vec2(320.0f, 10.0f + 927.0f));

    struct Row {
        const engine::ui::Button* button;
        float y;
    };
    for (const Row row :
         {Row{page->getMusicRow(), 684.0f}, Row{page->getSoundRow(), 549.0f}, Row{page->getTipsRow(), 415.0f},
          Row{page->getCreditsRow(), 281.0f}, Row{page->getOkButton(), 133.0f}}) {
        // Names the failing row by its height, since the rows share one expectation.
        SCOPED_TRACE(row.y);
        EXPECT_EQ(worldCentre(row.button), engine::Vec2(320.0f, 10.0f + row.y));
    }
    EXPECT_EQ(page->getMusicLabel()->getString(), "Music");
    EXPECT_EQ(page->getSoundLabel()->getString(), "Sound");
    // Anchored at the middle of its right edge, the label grows leftwards from x 219 when its text
    // gets longer, away from the on mark at 288.
    EXPECT_EQ(page->getMusicLabel()->getAnchorPoint(), engine::Vec2(1.0f, 0.5f));
    EXPECT_EQ(page->getMusicLabel()->getPosition(), engine::Vec2(219.0f, 60.0f));
    EXPECT_EQ(page->getTipsRow()->getTitleText(), "Tips");
    EXPECT_EQ(page->getCreditsRow()->getTitleText(), "Credits");
    EXPECT_EQ(page->getMusicOnMark()->getPosition(), engine::Vec2(288.0f, 62.0f));
    EXPECT_EQ(page->getMusicOffMark()->getPosition(), engine::Vec2(378.0f, 62.0f));
    // No row has been tapped in this test, so the markers show the state the switches start with.
    EXPECT_TRUE(markerOn(page->getMusicMarker(), page->getMusicOnMark()));
    EXPECT_TRUE(markerOn(page->getSoundMarker(), page->getSoundOnMark()));
}

TEST_F(Settings, OnlineARowAboveTheSwitchesAsksTheHostForTheCodeThatJoinsAnotherDevice)
{
    // Counts the requests in place of a real host, so the tap at the end can be checked by number.
    struct Link : OnlineLink {
        int asked = 0;
        void showJoinCode() override { ++asked; }
    } link;
    // Sets the link for the length of a scope. The destructor takes it back even when an ASSERT
    // leaves the test early, so no pointer to the local link outlives the test. It must be
    // declared after the link, because locals are destroyed in reverse order.
    struct Installed {
        explicit Installed(OnlineLink* l) { OnlineLink::set(l); }
        ~Installed() { OnlineLink::set(nullptr); }
    };
    // Finds the row by its title among the direct children of the settings box, and gives null
    // when there is none. The search depends on the English text.
    auto linkRow = [](const SettingPage* page) -> const engine::ui::Button* {
        for (const engine::Node* child : page->getSettingsBox()->getChildren()) {
            const auto* button = dynamic_cast<const engine::ui::Button*>(child);
            if (button != nullptr && button->getTitleText() == "Link another device") {
                return button;
            }
        }
        return nullptr;
    };
    EXPECT_EQ(linkRow(openSettings()), nullptr) << "offline, no such row";

    // The link is set between the two openings: the first page was opened without it, the second
    // is opened with it in place.
    const Installed installed(&link);
    SettingPage* page = openSettings();
    const engine::ui::Button* row = linkRow(page);
    ASSERT_NE(row, nullptr);
    // The new row has to fit into the gap between the title and the music row without touching the
    // area of either.
    EXPECT_FALSE(row->getBoundingBox().intersectsRect(page->getMusicRow()->getBoundingBox()));
    EXPECT_FALSE(row->getBoundingBox().intersectsRect(page->getTitle()->getBoundingBox()));
    EXPECT_TRUE(saveScreen("settings_online"));
    tapNode(row);
    EXPECT_EQ(link.asked, 1);
}

TEST_F(Settings, EachSwitchIsStoredAtOnceAndComesBackOnTheNextScreen)
{
    struct Switch {
        const char* key;
        // Pointers to the getters let one loop body check both switches; (page->*s.row)() calls
        // the chosen getter on the page just opened.
        engine::ui::Button* (SettingPage::*row)() const;
        engine::Sprite* (SettingPage::*marker)() const;
        engine::Sprite* (SettingPage::*on)() const;
        engine::Sprite* (SettingPage::*off)() const;
        const char* volumeCall;
        // True when the confirm sound comes after the volume change, false when it comes before.
        bool soundAfterChange;
    };
    const Switch switches[] = {
        {"music", &SettingPage::getMusicRow, &SettingPage::getMusicMarker, &SettingPage::getMusicOnMark,
         &SettingPage::getMusicOffMark, "setBackgroundMusicVolume", false},
        {"sound", &SettingPage::getSoundRow, &SettingPage::getSoundMarker, &SettingPage::getSoundOnMark,
         &SettingPage::getSoundOffMark, "setEffectsVolume", true},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.key);
        // 0 has to come first, because a switch starts on. The first pass finds the marker on and
        // stores 0; the second opens the page again, finds the marker off and stores 1. The check
        // before the tap thus proves that the earlier choice came back.
        for (const int value : {0, 1}) {
            SCOPED_TRACE(value);
            SettingPage* page = openSettings();
            EXPECT_TRUE(markerOn((page->*s.marker)(), value == 0 ? (page->*s.on)() : (page->*s.off)()));
            tapNode((page->*s.row)());
            EXPECT_TRUE(markerOn((page->*s.marker)(), value == 0 ? (page->*s.off)() : (page->*s.on)()));
            // The default of -1 tells a missing key from a stored 0.
            EXPECT_FLOAT_EQ(store().getFloatForKey(s.key, -1.0f), static_cast<float>(value));
            EXPECT_FALSE(store().hasPendingChanges()) << "flushed at once";
            // Turning the sound off gives "setEffectsVolume 0" followed by the confirm sound;
            // turning the music off gives the confirm sound followed by "setBackgroundMusicVolume
            // 0".
            const std::string volume = std::string(s.volumeCall) + " " + std::to_string(value);
            // The sound switch confirms at its new volume: silent when off, heard when on.
            const std::vector<std::string> expected = s.soundAfterChange ? std::vector<std::string>{volume, Confirm}
                                                                         : std::vector<std::string>{Confirm, volume};
            EXPECT_EQ(audioTrail(driver().audio()), expected);
        }
    }
    // Both switches ended their passes with 1 stored, so a further opening must show both on.
    SettingPage* page = openSettings();
    EXPECT_TRUE(markerOn(page->getMusicMarker(), page->getMusicOnMark()));
    EXPECT_TRUE(markerOn(page->getSoundMarker(), page->getSoundOnMark()));
}

TEST_F(Settings, OkAndTheBackKeyAtTheRootCloseTheSettings)
{
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Back key" : "OK button");
        SettingPage* page = openSettings();
        StageListLayer* list = stageList();
        if (byKey) {
            back();
        } else {
            tapNode(page->getOkButton());
            // The cancel sound is checked for the button; the Back key's pass makes no claim about
            // sound.
            EXPECT_EQ(effects(), std::vector<std::string>{Cancel});
        }
        // Closing hides the page and keeps the node, so the pointer can still be asked here.
        EXPECT_FALSE(page->isVisible());
        EXPECT_TRUE(list->getAreaPage()->isVisible());
    }
}

TEST_F(Settings, CreditsPicturesAlternateUntilTheEndingHasBeenWatched)
{
    SettingPage* page = openSettings();
    tapNode(page->getCreditsRow());
    CreditPage* credits = page->getCreditPage();
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(credits->isVisibleInTree());
    EXPECT_FALSE(page->getSettingsBox()->isVisible());
    EXPECT_EQ(effects(), std::vector<std::string>{Confirm});
    const std::vector<std::string> events = m_Analytics.events();
    // Counted instead of compared with the whole list, so other events sent on the way do not
    // matter, but sending this one twice would fail.
    EXPECT_EQ(std::count(events.begin(), events.end(), "credit_button_click value=d:1"), 1);
    EXPECT_EQ(m_Services.achievements,
              std::vector<std::string>{Native::getAchievementId(Native::AchievementFamily::Credits)});
    EXPECT_EQ(credits->getTitle()->getString(), "Credits");
    EXPECT_EQ(credits->getBox()->convertToWorldSpace({credits->getBox()->getContentSize().width / 2.0f, 0.0f}),
              engine::Vec2(320.0f, 10.0f));
    EXPECT_EQ(worldCentre(credits->getCreditButton()), engine::Vec2(320.0f, 10.0f + 541.0f));
    EXPECT_EQ(worldCentre(credits->getBackButton()), engine::Vec2(320.0f, 10.0f + 133.0f));

    // The pictures are told apart by what is drawn in the button's area, not just by the page
    // index.
    const uint64_t first = drawnInside(credits->getCreditButton());
    tapNode(credits->getCreditButton());
    const uint64_t second = drawnInside(credits->getCreditButton());
    EXPECT_NE(second, first);
    // The page stands on the second picture here, so even passes return to the first and odd
    // passes to the second.
    for (int i = 0; i < 4; ++i) {
        tapNode(credits->getCreditButton());
        EXPECT_EQ(drawnInside(credits->getCreditButton()), i % 2 == 0 ? first : second);
    }
    // One tap before the loop and four inside it make five, which ends on index 1.
    EXPECT_EQ(credits->getCreditPageIndex(), 1);

    // The Back key steps back silently and leaves the picture where it was.
    driver().audio().clear();
    back();
    EXPECT_FALSE(credits->isVisible());
    EXPECT_TRUE(page->getSettingsBox()->isVisibleInTree());
    EXPECT_TRUE(effects().empty());
    tapNode(page->getCreditsRow());
    // The second picture is still there after leaving by the Back key and coming in again.
    EXPECT_EQ(drawnInside(credits->getCreditButton()), second);

    // The page's own back button starts it over.
    driver().audio().clear();
    tapNode(credits->getBackButton());
    EXPECT_EQ(effects(), std::vector<std::string>{Cancel});
    EXPECT_TRUE(page->getSettingsBox()->isVisibleInTree());
    tapNode(page->getCreditsRow());
    EXPECT_EQ(drawnInside(credits->getCreditButton()), first);
    // The credits row has been tapped three times by now, yet the achievement was reported once.
    EXPECT_EQ(m_Services.achievements.size(), 1u) << "one credits page per stage list";
    // The second picture was tapped more than once above without the scene changing.
    EXPECT_EQ(runningScene(), stageList()->getParent()) << "no ending before it was watched";
}

TEST_F(Settings, AfterTheEndingTheSecondPictureReplaysItAndComesBackToTheCredits)
{
    // Set before the credits are used, since this flag makes the second picture lead to the
    // ending.
    StatusManager::getInstance()->setEndPlayed(true);
    SettingPage* page = openSettings();
    tapNode(page->getCreditsRow());
    CreditPage* credits = page->getCreditPage();
    // This tap moves on to the second picture. Clearing the audio after it leaves the confirm
    // sound of the next tap, the one that starts the ending, as the sole expected effect.
    tapNode(credits->getCreditButton());
    driver().audio().clear();
    tapNode(credits->getCreditButton());
    // Before the fade begins nothing on the page answers.
    quickTap(credits->getCreditButton());
    quickTap(credits->getBackButton());
    // The handlers are also called directly, so the test covers their own refusal and not just
    // buttons that ignore a touch.
    credits->creditClicked(nullptr);
    credits->goBack(nullptr);
    // A single confirm sound shows that none of the four extra attempts was answered.
    EXPECT_EQ(effects(), std::vector<std::string>{Confirm});
    EXPECT_TRUE(StatusManager::getInstance()->isBackToCredit());
    EXPECT_TRUE(credits->isVisible()) << "nothing answers once the ending is on its way";

    // The fade becomes the running scene with the next frame, so it can't be looked for before
    // this step.
    step();
    auto* fade = dynamic_cast<engine::TransitionFade*>(runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.8f);
    finishFade();
    ASSERT_NE(findNodeOfType<EndLayer>(false), nullptr);
    // The old stage list is gone, and with it the pages that `page` and `credits` point to. Both
    // must be fetched again before further use.
    EXPECT_EQ(stageList(), nullptr);

    // The ending leaves by itself; the stage list comes back on the credits.
    driver().advance(EndLayer::ExitTime + 1.0f, 0.25f);
    finishFade();
    StageListLayer* list = stageList();
    ASSERT_NE(list, nullptr);
    page = settingPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisibleInTree());
    EXPECT_FALSE(list->getAreaPage()->isVisible());
    credits = page->getCreditPage();
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(credits->isVisibleInTree());
    EXPECT_FALSE(page->getSettingsBox()->isVisible());
    EXPECT_EQ(credits->getCreditPageIndex(), 0) << "a new credits page starts on its first picture";
    // The request to return to the credits is used up by the return, while the note that the
    // ending was watched stays.
    EXPECT_FALSE(StatusManager::getInstance()->isBackToCredit());
    EXPECT_TRUE(StatusManager::getInstance()->isEndPlayed());

    // The first press leads from the credits to the settings rows, the second closes the settings.
    back();
    EXPECT_TRUE(page->getSettingsBox()->isVisibleInTree());
    back();
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(list->getAreaPage()->isVisible());
}

TEST_F(Settings, TheTipsRowOpensTheChooserAndTheBackKeyStepsOutOneLevelAtATime)
{
    SettingPage* page = openSettings();
    tapNode(page->getTipsRow());
    EXPECT_EQ(effects(), std::vector<std::string>{Confirm});
    TipSelectPage* chooser = page->getTipSelectPage();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisibleInTree());
    EXPECT_FALSE(page->getSettingsBox()->isVisible());

    tapNode(chooser->getMonsterTipsRow());
    ASSERT_TRUE(chooser->getTipPage()->isVisibleInTree());
    // The chooser and its tip page are separate levels, so two presses are needed to get back to
    // the settings rows.
    back();
    EXPECT_TRUE(chooser->isVisibleInTree()) << "from a tip list back to the chooser";
    EXPECT_FALSE(chooser->getTipPage()->isVisible());
    back();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(page->getSettingsBox()->isVisibleInTree());

    // The home button closes everything; the next opening is at the root.
    tapNode(page->getTipsRow());
    tapNode(chooser->getControlTipsRow());
    // While the settings are open this button closes them, here from two levels down. Tapped
    // again, it opens them on the rows.
    tapNode(stageList()->getSettingButton());
    EXPECT_FALSE(page->isVisible());
    tapNode(stageList()->getSettingButton());
    EXPECT_TRUE(page->getSettingsBox()->isVisibleInTree());
    EXPECT_FALSE(chooser->isVisible());
    tapNode(page->getTipsRow());
    // The control tips were open when the settings closed, so this shows that the chooser does not
    // resume on them.
    EXPECT_FALSE(chooser->getTipPage()->isVisible()) << "the chooser opens on its rows";
}
