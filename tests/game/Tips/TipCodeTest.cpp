/*
 * Drives the tip chooser by calling its button handlers and checks which tap counts on the monster
 * tips flip four global switches. A test enters a pattern with tapPattern, then calls leave(),
 * because a visit is judged when the back button closes the page. SecretManager holds the patterns
 * and the running counts, while the switches live in ConstValue and the director, so both outlast
 * a single visit. Tests therefore depend on the order tap, leave, read, and several of them repeat
 * visits to see that nothing is carried over.
 */
#include "Support/GameTest.h"

#include "TipPage.h"
#include "TipSelectPage.h"
#include "TipSelectPageDelegate.h"

#include "Manager/SecretManager.h"
#include "Manager/StageManager.h"
#include "Manager/TipManager.h"
#include "Util/ConstValue.h"

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/render/Sprite.h"

#include <array>
#include <functional>
#include <string>

namespace {

struct Leaves : TipSelectPageDelegate {
    void goBackFromTipSelect() override { ++count; }
    int count = 0;
};

using Pattern = SecretManager::Pattern;

// What the four patterns switch, in their order.
std::array<bool, 4> switches()
{
    // The order must follow SecretManager::getPatterns(), since the tests use one index for both
    // the pattern and the switch it is expected to flip.
    return {engine::Director::getInstance()->isDisplayStats(), ConstValue::IsDebug, ConstValue::IsInvincible,
            ConstValue::IsAdDebug};
}

// Parallel to switches(); used only to name the switch in failure messages.
const char* const SwitchNames[] = {"frame statistics", "debug", "invincible", "ad debug"};

// The tip chooser of the settings, driven as its buttons would drive it.
class TipCodeTest : public GameTest {
protected:
    void SetUp() override
    {
        // Comes first because driver() dereferences a pointer that is null until the base set-up
        // has run.
        GameTest::SetUp();
        // The pages are built without their pictures; only the taps matter here.
        driver().expectError("Texture: cannot load image [res/");
        m_Chooser = TipSelectPage::create(&m_Leaves);
        ASSERT_NE(m_Chooser.get(), nullptr);
    }
    void TearDown() override
    {
        // Drops the page while the world it was built in still exists; only then may the base
        // class take that world down.
        m_Chooser = nullptr;
        GameTest::TearDown();
    }

    TipPage* page() const { return m_Chooser->getTipPage(); }

    // Opens the monster list and taps each picture as often as the counts say, tip by tip.
    void tapCounts(const std::array<int, 6>& counts)
    {
        // Opening the list has to start at tip 0, which the first round of the loop asserts.
        m_Chooser->openMonsterTip(nullptr);
        for (size_t tip = 0; tip < counts.size(); ++tip) {
            // Makes sure the taps land on the intended tip. A failed ASSERT returns from this
            // helper only, so the calling test carries on.
            ASSERT_EQ(page()->getCurrentIndex(), static_cast<int>(tip));
            for (int tap = 0; tap < counts[tip]; ++tap) {
                page()->tipImageClicked(nullptr);
            }
            page()->nextTip(nullptr);
        }
    }
    // Widens a pattern to six counts; slots the pattern does not fill stay zero. An extraTip of -1
    // adds nothing, while 5 adds one tap on the sixth tip, which lies beyond the pattern itself.
    void tapPattern(const Pattern& pattern, int extraTip = -1)
    {
        std::array<int, 6> counts{};
        std::copy(pattern.begin(), pattern.end(), counts.begin());
        if (extraTip >= 0) {
            ++counts[static_cast<size_t>(extraTip)];
        }
        tapCounts(counts);
    }
    // The page's back button.
    void leave() { page()->goBack(nullptr); }

    // Declared before m_Chooser and so destroyed after it, because the chooser is given its
    // address as delegate.
    Leaves m_Leaves;
    engine::RefPtr<TipSelectPage> m_Chooser;
};

} // namespace

TEST_F(TipCodeTest, EachPatternTogglesItsOwnSwitchOnAndOffAgain)
{
    const auto& patterns = SecretManager::getPatterns();
    for (size_t which = 0; which < patterns.size(); ++which) {
        // All false is the right start for each pattern, as the round before ended by switching
        // its own flag off again.
        std::array<bool, 4> expected{};
        // Entering the same pattern twice must toggle: the first visit sets only expected[which],
        // the second clears it.
        for (bool on : {true, false}) {
            tapPattern(patterns[which]);
            leave();
            expected[which] = on;
            EXPECT_EQ(switches(), expected) << SwitchNames[which] << (on ? " on" : " off");
            EXPECT_EQ(SecretManager::getInstance()->getCounts(), Pattern{}) << "counts start again";
            EXPECT_FALSE(page()->isVisible());
            EXPECT_TRUE(m_Chooser->getBox()->isVisible());
        }
    }
    EXPECT_EQ(m_Leaves.count, 0) << "leaving a tip list returns to the chooser, not the settings";
}

TEST_F(TipCodeTest, TheDebugPatternRebuildsTheStageCatalogueUnderTheNewSetting)
{
    writeSmallCatalogue();
    // Fetches the manager and its stages on every call, because the debug pattern destroys the
    // catalogue and an older Stage pointer would dangle. An sn that is not listed also answers
    // false.
    auto stage = [](int sn) {
        for (Stage* s : StageManager::getInstance()->getStages()) {
            if (s->sn == sn) {
                return s->isUnlock;
            }
        }
        return false;
    };
    // Stage 5 has to start locked, or the unlock below would prove nothing.
    ASSERT_FALSE(stage(5));
    const Pattern& debug = SecretManager::getPatterns()[1];
    tapPattern(debug);
    leave();
    EXPECT_TRUE(stage(5));
    tapPattern(debug);
    leave();
    EXPECT_FALSE(stage(5));
}

TEST_F(TipCodeTest, OneTapTooManyOnAnyTipMatchesNothing)
{
    const auto& patterns = SecretManager::getPatterns();
    for (size_t which = 0; which < patterns.size(); ++which) {
        for (int tip = 0; tip < SecretManager::TipCount; ++tip) {
            // Raises exactly one count by one. All four switches must stay off, so this also shows
            // that no pattern with one more tap equals another pattern.
            tapPattern(patterns[which], tip);
            leave();
            EXPECT_EQ(switches(), (std::array<bool, 4>{})) << SwitchNames[which] << ", extra tap on tip " << tip;
        }
    }
}

TEST_F(TipCodeTest, ATapOnASixthTipSpoilsOnlyThatVisit)
{
    const Pattern& invincible = SecretManager::getPatterns()[2];
    tapPattern(invincible, 5);
    leave();
    EXPECT_FALSE(ConstValue::IsInvincible);

    // The same pattern without the extra tap works at once, so the spoiled visit left no counts
    // behind.
    tapPattern(invincible);
    leave();
    EXPECT_TRUE(ConstValue::IsInvincible);
}

TEST_F(TipCodeTest, TapsOfAVisitLeftWithoutTheBackButtonAreForgotten)
{
    const Pattern& adDebug = SecretManager::getPatterns()[3];
    // Two ways to close the page without its back button; neither may judge the taps made so far.
    const std::function<void()> ways[] = {
        [this] { EXPECT_FALSE(m_Chooser->keyBackPressed()); },
        [this] { m_Chooser->showRoot(); },
    };
    for (const auto& leaveAnotherWay : ways) {
        tapPattern(adDebug);
        leaveAnotherWay();
        EXPECT_FALSE(page()->isVisible());
        EXPECT_FALSE(ConstValue::IsAdDebug);
        // A visit without a single tap, closed with the back button.
        m_Chooser->openControlTip(nullptr);
        // The back button judges whatever counts exist, so taps kept from the earlier visit would
        // switch ad debug on here.
        leave();
        EXPECT_FALSE(ConstValue::IsAdDebug);
    }
}

TEST_F(TipCodeTest, ThePagesBeforeAStageCannotReachAPattern)
{
    // The debug pattern destroys the stage catalogue, which the play scene
    // is playing from: no pattern may be tapped on the tips before a stage,
    // which never show more than three tips.
    for (const Pattern& pattern : SecretManager::getPatterns()) {
        // Index of the last tip the pattern needs tapped. Counts of 0, 2, 0, 1, 0, for example,
        // would give 3.
        int lastTapped = 0;
        for (int tip = 0; tip < SecretManager::TipCount; ++tip) {
            if (pattern[static_cast<size_t>(tip)] > 0) {
                lastTapped = tip;
            }
        }
        for (int sn = 0; sn <= 27; ++sn) {
            // A stage with n tips shows indices 0 to n - 1, so n <= lastTapped keeps the last
            // needed tip off the screen. With lastTapped 3, three tips reach index 2 at most.
            EXPECT_LE(static_cast<int>(TipManager::getInstance()->getTipDataByStageSn(sn).size()), lastTapped)
                << "stage " << sn;
        }
    }
}
