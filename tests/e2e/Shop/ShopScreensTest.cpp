/*
 * Opens the buff pages, settings and credits on the running stage list, and takes a picture of
 * each for a reader to look at. The two tests bring the pages into a telling state, and
 * expectScreen() saves the picture and checks it. rawKeys() walks the visible nodes for texts that
 * were not looked up. The fixture takes its language from the test parameter, so the same walks
 * run once per language.
 */
#include "Shop/ShopTest.h"

#include "BuffInfo.h"
#include "BuffInfoBoard.h"
#include "BuyBuffPage.h"
#include "CreditPage.h"
#include "SettingPage.h"
#include "StageListLayer.h"

#include "Manager/StatusManager.h"

#include "engine/label/Label.h"
#include "engine/ui/Button.h"

#include <functional>

namespace {

// Every text on screen that still reads like a string-table key ("no_ad", "select_skill").
std::vector<std::string> rawKeys(engine::Node* root)
{
    std::vector<std::string> found;
    // A std::function held by reference, so that the lambda can call itself for the children.
    std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
        // Ends the walk for the whole branch, because the children of a hidden node are not drawn
        // either.
        if (!node->isVisible()) {
            return;
        }
        std::string shown;
        if (auto* label = dynamic_cast<engine::Label*>(node)) {
            shown = label->getString();
        } else if (auto* button = dynamic_cast<engine::ui::Button*>(node)) {
            // A button's title is not among its children, so the walk would miss it without this
            // case.
            shown = button->getTitleText();
        }
        // An underscore without a space marks a key: "no_ad" is reported, "no ad" is not. A key of
        // one word, such as "record", goes unnoticed.
        const bool keyLike =
            !shown.empty() && shown.find(' ') == std::string::npos && shown.find('_') != std::string::npos;
        if (keyLike) {
            found.push_back(shown);
        }
        for (engine::Node* child : node->getChildren()) {
            visit(child);
        }
    };
    visit(root);
    return found;
}

} // namespace

// Each screen is saved for a reader under <build>/screens and checked: a
// picture of many colours, the page's own parts drawn with detail in them
// (text, icons), and no raw string-table key; in English, Japanese and Chinese.
class ShopScreens : public ShopTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        useLanguage(GetParam());
    }

    void expectScreen(const std::string& name, std::initializer_list<const engine::Node*> parts)
    {
        // Saved before the checks, so there is a picture to look at when one of them fails.
        EXPECT_TRUE(saveScreen(shotName(name)));
        EXPECT_GE(distinctColours(screenSamples()), 12u) << name << ": a blank or flat screen";
        for (const engine::Node* part : parts) {
            // A null part ends this helper but not the test that called it, and the remaining
            // parts and the key check are skipped.
            ASSERT_NE(part, nullptr) << name;
            EXPECT_TRUE(part->isVisibleInTree()) << name;
            EXPECT_GT(nodeDetail(part), 0.05f) << name << ": a part drawn as one colour, or not at all";
        }
        EXPECT_TRUE(rawKeys(runningScene()).empty()) << name;
    }
};

TEST_P(ShopScreens, BuffPages)
{
    // Some of everything: open, locked, bought, too dear, and the advertisement offer.
    setTotalStars(14);
    setCoins(230);
    openBuffPage(4);
    tapNode(slot(0)->getSlotButton());
    tapNode(slot(7)->getSlotButton());
    advance(2.0f);
    expectScreen("buff_page_normal", {slot(0)->getSlotButton(), slot(7)->getSlotButton(),
                                      buffPage()->getBoard()->getInfoText(), buffPage()->getFightButton()});

    // Set before the page opens on stage 26, so that the special board is built with a record to
    // show.
    StatusManager::getInstance()->setUnlimitChallengeRecord(125'340);
    openBuffPage(26);
    advance(2.0f);
    expectScreen("buff_page_special", {buffPage()->getBoard()->getSpecialStageText(), buffPage()->getFightButton()});
}

TEST_P(ShopScreens, SettingsAndCredits)
{
    StageListLayer* list = openAreaPage();
    tapNode(list->getSettingButton());
    // Turns one of the two switches over, so the picture shows both positions of the marker.
    tapNode(settingPage()->getSoundRow());
    advance(1.0f);
    expectScreen("settings", {settingPage()->getMusicRow(), settingPage()->getSoundRow(), settingPage()->getTipsRow(),
                              settingPage()->getCreditsRow()});

    tapNode(settingPage()->getCreditsRow());
    advance(1.0f);
    CreditPage* credits = settingPage()->getCreditPage();
    ASSERT_NE(credits, nullptr);
    expectScreen("credits", {credits->getTitle(), credits->getCreditButton()});
    // Kept for the comparison at the end: the index shows that the page turned, the samples show
    // that the picture really changed.
    const std::vector<engine::Color4B> first = screenSamples();
    const int firstIndex = credits->getCreditPageIndex();
    tapNode(credits->getCreditButton());
    advance(1.0f);
    expectScreen("credits_2", {credits->getTitle()});
    EXPECT_NE(credits->getCreditPageIndex(), firstIndex);
    EXPECT_NE(screenSamples(), first) << "the second credits page looks like the first";
}

// The values reach the fixture through GetParam().
INSTANTIATE_TEST_SUITE_P(Languages, ShopScreens, ::testing::Values("en", "ja", "zh"));
