/*
 * Enters SecretManager's tap patterns on the control tips' pictures and checks which developer
 * switch each one flips. A test opens the settings, taps a code and is left at the settings root,
 * so codes can follow one another or the area page can be reached from there. The debug switch is
 * judged by the locks on a newly opened stage list, the others by their flags.
 */
#include "Menu/MenuTest.h"

#include "AreaPage.h"
#include "SettingPage.h"
#include "StageInfo.h"
#include "StageListLayer.h"
#include "TipPage.h"
#include "TipSelectPage.h"

#include "Manager/SecretManager.h"
#include "Util/ConstValue.h"

#include "engine/director/Director.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

// Tapping the pictures of the control tips in the settings, as a developer would.
class DeveloperSwitch : public MenuTest {
protected:
    StageListLayer* openSettings()
    {
        StageListLayer* list = openStageList();
        tapNode(list->getSettingButton());
        return list;
    }

    // From the settings root: the tips row, the control list, the taps, the back button.
    void tapCode(StageListLayer* list, const SecretManager::Pattern& counts)
    {
        // Each count is the number of taps for one tip, in page order, and Next follows every
        // count, zeros and the last included. A pattern of 2, 0, 1 would mean two taps, Next,
        // Next, one tap, Next.
        SettingPage* settings = list->getSettingPage();
        tapNode(settings->getTipsRow());
        TipSelectPage* chooser = settings->getTipSelectPage();
        tapNode(chooser->getControlTipsRow());
        TipPage* tips = chooser->getTipPage();
        for (int count : counts) {
            for (int i = 0; i < count; ++i) {
                tapNode(tips->getTipImage());
            }
            tapNode(tips->getNextButton());
        }
        tapNode(tips->getBackButton());
        tapNode(chooser->getBackButton());
        // Both back taps must have landed, because a following tapCode or home starts from the
        // settings root.
        ASSERT_TRUE(settings->getSettingsBox()->isVisibleInTree());
    }

    // Back from the settings to the area page with the home button.
    void home(StageListLayer* list)
    {
        // The button that opened the settings also leads back out of them.
        tapNode(list->getSettingButton());
        ASSERT_TRUE(list->getAreaPage()->isVisibleInTree());
    }

    size_t lockedCards() const
    {
        size_t locked = 0;
        for (StageInfo* card : cards()) {
            // Reads the lock's own flag, so a hidden parent does not change the count.
            locked += card->getLock()->isVisible() ? 1 : 0;
        }
        return locked;
    }
};

} // namespace

TEST_F(DeveloperSwitch, DebugCodeOpensEveryStageAndTheSameCodeClosesThemAgain)
{
    StageListLayer* list = openSettings();
    home(list);
    const size_t lockedAtFirst = lockedCards();
    // With no locked card at the start, the zero expected later would prove nothing.
    ASSERT_GT(lockedAtFirst, 0u);

    tapNode(list->getSettingButton());
    tapCode(list, SecretManager::getPatterns()[1]);
    EXPECT_TRUE(ConstValue::IsDebug);
    home(list);
    // The locks are read from a reopened list, and the new pointer must be used from here on.
    list = openStageList();
    EXPECT_EQ(lockedCards(), 0u) << "a fresh stage list shows every stage open";

    tapNode(list->getSettingButton());
    tapCode(list, SecretManager::getPatterns()[1]);
    EXPECT_FALSE(ConstValue::IsDebug);
    home(list);
    list = openStageList();
    EXPECT_EQ(lockedCards(), lockedAtFirst) << "the stored locks are back";
}

TEST_F(DeveloperSwitch, TheOtherCodesEachTurnOnTheirOwnSwitch)
{
    StageListLayer* list = openSettings();
    // Pattern 1, the debug code, is left out; IsDebug staying false shows that these three do not
    // touch it.
    tapCode(list, SecretManager::getPatterns()[0]);
    EXPECT_TRUE(engine::Director::getInstance()->isDisplayStats());
    tapCode(list, SecretManager::getPatterns()[2]);
    EXPECT_TRUE(ConstValue::IsInvincible);
    tapCode(list, SecretManager::getPatterns()[3]);
    EXPECT_TRUE(ConstValue::IsAdDebug);
    EXPECT_FALSE(ConstValue::IsDebug);

    // A code tapped on the wrong tips toggles nothing: here tip 1's taps go on tip 2.
    SecretManager::Pattern shifted = SecretManager::getPatterns()[2];
    // Works on a copy, and only proves something while the first two counts differ. A recognised
    // code would flip IsInvincible back to false, so its staying true shows the code was refused.
    std::swap(shifted[0], shifted[1]);
    tapCode(list, shifted);
    EXPECT_TRUE(ConstValue::IsInvincible);
}
