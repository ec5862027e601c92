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
    std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
        if (!node->isVisible()) {
            return;
        }
        std::string shown;
        if (auto* label = dynamic_cast<engine::Label*>(node)) {
            shown = label->getString();
        } else if (auto* button = dynamic_cast<engine::ui::Button*>(node)) {
            shown = button->getTitleText();
        }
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

// Each screen in English, Japanese and Chinese.
class ShopScreens : public ShopTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        useLanguage(GetParam());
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
    EXPECT_TRUE(rawKeys(runningScene()).empty());
    EXPECT_TRUE(saveScreen(shotName("buff_page_normal")));

    StatusManager::getInstance()->setUnlimitChallengeRecord(125'340);
    openBuffPage(26);
    advance(2.0f);
    EXPECT_TRUE(rawKeys(runningScene()).empty());
    EXPECT_TRUE(saveScreen(shotName("buff_page_special")));
}

TEST_P(ShopScreens, SettingsAndCredits)
{
    StageListLayer* list = openAreaPage();
    tapNode(list->getSettingButton());
    tapNode(settingPage()->getSoundRow());
    advance(1.0f);
    EXPECT_TRUE(rawKeys(runningScene()).empty());
    EXPECT_TRUE(saveScreen(shotName("settings")));

    tapNode(settingPage()->getCreditsRow());
    advance(1.0f);
    EXPECT_TRUE(rawKeys(runningScene()).empty());
    EXPECT_TRUE(saveScreen(shotName("credits")));
    tapNode(settingPage()->getCreditPage()->getCreditButton());
    advance(1.0f);
    EXPECT_TRUE(saveScreen(shotName("credits_2")));
}

INSTANTIATE_TEST_SUITE_P(Languages, ShopScreens, ::testing::Values("en", "ja", "zh"));
