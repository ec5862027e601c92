/*
 * Walks the tip chooser and its two tip lists by taps and back keys, checking layout, paging,
 * sounds and the way out. The tests reach the chooser through openChooser, which also stores the
 * settings page they later look at. A row opens the shared TipPage on its list, and closing that
 * page leads back to the chooser's box before the settings box returns. The sound record is
 * cleared ahead of the steps whose sounds are compared, since those comparisons take the whole
 * list of effects played.
 */
#include "Menu/MenuTest.h"
#include "Tips/TipsTest.h"

#include "SettingPage.h"
#include "StageListLayer.h"
#include "TipPage.h"
#include "TipSelectPage.h"

#include "engine/audio/RecordingAudio.h"
#include "engine/io/Device.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

namespace {

constexpr const char* Confirm = "res/sound/se_confirm.mp3";
constexpr const char* Cancel = "res/sound/se_cancel.mp3";

// The tip chooser, reached as the player reaches it: stage list, settings, tips.
class TipChooser : public MenuTest {
protected:
    // Uses EXPECT with early returns because ASSERT needs a void function. Callers must check the
    // result for null; once it is non-null, m_Settings is set too.
    TipSelectPage* openChooser()
    {
        StageListLayer* list = openStageList();
        EXPECT_NE(list, nullptr);
        if (list == nullptr) {
            return nullptr;
        }
        tapNode(list->getSettingButton());
        m_Settings = list->getSettingPage();
        EXPECT_NE(m_Settings, nullptr);
        if (m_Settings == nullptr) {
            return nullptr;
        }
        tapNode(m_Settings->getTipsRow());
        TipSelectPage* chooser = m_Settings->getTipSelectPage();
        EXPECT_TRUE(chooser != nullptr && chooser->isVisibleInTree());
        // Drops the sounds of the taps that led here, so a test sees just those of its own.
        driver().audio().clear();
        return chooser;
    }

    // Pages with the arrows and reads what the page shows, one entry per tap.
    std::vector<ShownTip> page(TipPage* tips, engine::ui::Button* arrow, int taps)
    {
        std::vector<ShownTip> seen;
        for (int i = 0; i < taps; ++i) {
            // The tap comes before the reading, so the tip shown at the start is not in the
            // result: from tip 1, two taps on "next" give tips 2 and 3.
            tapNode(arrow);
            seen.push_back(shownTip(tips));
        }
        return seen;
    }

    // Not owned. Each openChooser call that finds a stage list sets it anew, which matters when
    // the language test rebuilds the screens.
    SettingPage* m_Settings = nullptr;
};

} // namespace

TEST_F(TipChooser, RowsSitOnTheBoxAndNameTheirLists)
{
    TipSelectPage* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(m_Settings->getSettingsBox()->isVisible()) << "the chooser stands in for the settings box";
    EXPECT_FALSE(chooser->getTipPage()->isVisible());
    EXPECT_EQ(worldAt(chooser->getBox(), {0.5f, 0.0f}), engine::Vec2(320.0f, 10.0f));
    EXPECT_EQ(chooser->getTitle()->getString(), "Tips");
    EXPECT_EQ(worldAt(chooser->getTitle(), {0.5f, 0.5f}), engine::Vec2(320.0f, 937.0f));

    struct Row {
        engine::ui::Button* button;
        float y;
        std::string title;
    };
    // The titles' trailing blanks are part of the compared strings. The back button has no title,
    // so its failure message has no row name.
    for (const Row& row :
         {Row{chooser->getControlTipsRow(), 829.0f, "Controls "},
          Row{chooser->getMonsterTipsRow(), 694.0f, "Monsters "}, Row{chooser->getBackButton(), 143.0f, ""}}) {
        EXPECT_TRUE(row.button->isVisibleInTree()) << row.title;
        EXPECT_EQ(GameHarness::worldCentre(row.button), engine::Vec2(320.0f, row.y)) << row.title;
        EXPECT_EQ(row.button->getTitleText(), row.title);
    }
}

TEST_F(TipChooser, ControlTipsWrapBothWaysAndCloseAtAnyTime)
{
    TipSelectPage* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    tapNode(chooser->getControlTipsRow());
    TipPage* tips = chooser->getTipPage();
    // Comparing the whole list demands exactly one sound, not merely that the confirm sound was
    // among them.
    EXPECT_EQ(driver().audio().effectsPlayed(), std::vector<std::string>{Confirm});
    EXPECT_EQ(m_Analytics.count("control_tip_button_click"), 1u);
    EXPECT_TRUE(tips->isVisibleInTree());
    EXPECT_FALSE(chooser->getBox()->isVisible());
    // False selects the layout with a previous arrow and with "next" at the side.
    expectTipPageLayout(tips, false);
    EXPECT_EQ(shownTip(tips), expectedTip("base", 1));
    EXPECT_TRUE(tips->getPrevButton()->isVisible());
    EXPECT_TRUE(tips->getNextButton()->isVisible());
    EXPECT_TRUE(tips->getBackButton()->isVisible()) << "the settings can close at once";

    driver().audio().clear();
    // Five taps go once round the five tips, and the fifth wraps from the last to the first.
    EXPECT_EQ(page(tips, tips->getNextButton(), 5),
              (std::vector<ShownTip>{expectedTip("base", 2), expectedTip("base", 3), expectedTip("base", 4),
                                     expectedTip("base", 5), expectedTip("base", 1)}));
    // Starts at tip 1 again, so the first tap back must wrap to 5 and the second reach 4.
    EXPECT_EQ(page(tips, tips->getPrevButton(), 2),
              (std::vector<ShownTip>{expectedTip("base", 5), expectedTip("base", 4)}));
    EXPECT_TRUE(driver().audio().effectsPlayed().empty()) << "the arrows are silent";

    // Tip 4 is showing here, so the page closes from the middle of the list.
    tapNode(tips->getBackButton());
    EXPECT_EQ(driver().audio().effectsPlayed(), std::vector<std::string>{Cancel});
    EXPECT_FALSE(tips->isVisible());
    EXPECT_TRUE(chooser->getBox()->isVisibleInTree()) << "back on the chooser, not the settings";
    EXPECT_TRUE(chooser->isVisible());
}

TEST_F(TipChooser, MonsterTipsWrapBetweenTheTwentiethAndTheFirstAndReopenAtTheFirst)
{
    TipSelectPage* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    tapNode(chooser->getMonsterTipsRow());
    TipPage* tips = chooser->getTipPage();
    EXPECT_EQ(m_Analytics.count("monster_tip_button_click"), 1u);
    EXPECT_EQ(shownTip(tips), expectedTip("monster", 1));

    // Both directions cross the join between 20 and 1 before the full round is tried.
    EXPECT_EQ(page(tips, tips->getPrevButton(), 1), std::vector<ShownTip>{expectedTip("monster", 20)});
    EXPECT_EQ(page(tips, tips->getNextButton(), 1), std::vector<ShownTip>{expectedTip("monster", 1)});
    std::vector<ShownTip> forward;
    // Nineteen entries, 2 to 20, and the wrapped first tip make the 20 results of 20 taps.
    for (int n = 2; n <= 20; ++n) {
        forward.push_back(expectedTip("monster", n));
    }
    forward.push_back(expectedTip("monster", 1));
    EXPECT_EQ(page(tips, tips->getNextButton(), 20), forward);

    // Moves on to tip 4 so that reopening at the first tip proves a reset; on tip 1 the check
    // would pass without one.
    page(tips, tips->getNextButton(), 3);
    tapNode(tips->getBackButton());
    tapNode(chooser->getMonsterTipsRow());
    // The index counts from 0 while the tips are numbered from 1.
    EXPECT_EQ(tips->getCurrentIndex(), 0);
    EXPECT_EQ(shownTip(tips), expectedTip("monster", 1));

    // The other list starts at its own first tip.
    tapNode(tips->getBackButton());
    tapNode(chooser->getControlTipsRow());
    EXPECT_EQ(shownTip(tips), expectedTip("base", 1));
}

TEST_F(TipChooser, BackKeyLeavesTheTipsThenTheChooserAndTheBackButtonLeavesTheChooser)
{
    TipSelectPage* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    tapNode(chooser->getMonsterTipsRow());
    driver().audio().clear();

    // One press closes one level: the tips go first while the chooser's box comes back, then the
    // second press returns to the settings box.
    back();
    EXPECT_FALSE(chooser->getTipPage()->isVisible());
    EXPECT_TRUE(chooser->getBox()->isVisibleInTree());
    back();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(m_Settings->getSettingsBox()->isVisibleInTree());

    tapNode(m_Settings->getTipsRow());
    // The old pointer is used again after reopening, so the chooser must be hidden and shown, not
    // rebuilt.
    ASSERT_TRUE(chooser->isVisibleInTree());
    EXPECT_TRUE(chooser->getBox()->isVisible()) << "the chooser opens on its rows";
    driver().audio().clear();
    tapNode(chooser->getBackButton());
    EXPECT_EQ(driver().audio().effectsPlayed(), std::vector<std::string>{Cancel});
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(m_Settings->getSettingsBox()->isVisibleInTree());
}

TEST_F(TipChooser, EveryTipFitsItsBoxInEveryLanguage)
{
    for (const char* language : {"en", "ja", "zh"}) {
        SCOPED_TRACE(language);
        // Away from the stage list before its catalogues go.
        driver().runScene(engine::Scene::create());
        step();
        // The reset and the language override come before openChooser, so the screens are built
        // afterwards in the chosen language.
        resetSingletons();
        engine::setLanguageOverride(language);
        TipSelectPage* chooser = openChooser();
        // Ends the whole test, so later languages are not tried after a failure here.
        ASSERT_NE(chooser, nullptr);
        for (engine::ui::Button* row : {chooser->getControlTipsRow(), chooser->getMonsterTipsRow()}) {
            tapNode(row);
            TipPage* tips = chooser->getTipPage();
            // Measured once per list, which relies on the text box keeping its place and size from
            // tip to tip.
            const float textBoxTop = worldAt(tips->getTextBox(), {0.5f, 1.0f}).y;
            const float textBoxBottom = worldAt(tips->getTextBox(), {0.5f, 0.0f}).y;
            const float boxWidth = tips->getTextBox()->getContentSize().width;
            // As many taps as tips visit each tip once, and the last tap wraps to the first.
            for (size_t i = 0; i < tips->getTips().size(); ++i) {
                SCOPED_TRACE(tips->getTitle()->getString());
                EXPECT_GT(tips->getText()->getString().size(), 0u);
                // With start position 0, rfind matches at the beginning only. A text such as
                // "tips_base_3" would be the key itself standing where its entry belongs.
                EXPECT_NE(tips->getText()->getString().rfind("tips_", 0), 0u) << "a text is missing";
                EXPECT_GE(worldAt(tips->getText(), {0.5f, 0.0f}).y, textBoxBottom) << "text runs out of its box";
                EXPECT_LE(tips->getText()->getContentSize().width, boxWidth);
                // The picture's lower edge may touch the text box's upper edge but not go below
                // it.
                EXPECT_GE(worldAt(tips->getTipImage(), {0.5f, 0.0f}).y, textBoxTop) << "picture covers the text box";
                EXPECT_GT(tips->getTipImage()->getContentSize().height, 0.0f) << "no picture";
                tapNode(tips->getNextButton());
            }
            tapNode(tips->getBackButton());
        }
    }
}
