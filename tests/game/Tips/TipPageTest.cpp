/*
 * Checks which of a TipPage's three buttons are visible after setTipData, for a page opened in
 * play and one opened from the settings. One page receives several lists in a row, so a button
 * hidden for a short list has to come back for a longer one.
 */
#include "Support/GameTest.h"

#include "TipPage.h"
#include "TipPageDelegate.h"

#include "engine/base/RefPtr.h"
#include "engine/ui/Button.h"

#include <string>
#include <vector>

namespace {

struct Closes : TipPageDelegate {
    void goBackFromTip() override { ++count; }
    int count = 0;
};

// Only the number of tips matters to these tests, so the entries share one picture path; a count
// of 0 gives an empty list.
std::vector<TipData> tips(int count)
{
    std::vector<TipData> list;
    for (int n = 1; n <= count; ++n) {
        list.emplace_back("title " + std::to_string(n), "res/tip/tips_base_1.png", "text");
    }
    return list;
}

struct Buttons {
    bool prev;
    bool next;
    bool back;
    bool operator==(const Buttons&) const = default;
};

// A page may have no previous button at all, which counts as hidden; the next and back buttons
// must exist.
Buttons shown(const TipPage* page)
{
    return {page->getPrevButton() != nullptr && page->getPrevButton()->isVisible(), page->getNextButton()->isVisible(),
            page->getBackButton()->isVisible()};
}

class TipPageTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The pages are built without their pictures; only their buttons matter here.
        driver().expectError("Texture: cannot load image [res/");
    }
};

} // namespace

TEST_F(TipPageTest, ButtonsFollowEachNewListWhateverTheListBeforeHid)
{
    struct Step {
        int count;
        Buttons inPlay;
        Buttons settings;
    };
    // An empty list must still be closable.
    const Step steps[] = {
        {3, {false, true, false}, {true, true, true}}, {1, {false, false, true}, {false, false, true}},
        {3, {false, true, false}, {true, true, true}}, {0, {false, false, true}, {false, false, true}},
        {2, {false, true, false}, {true, true, true}},
    };
    for (bool inGame : {true, false}) {
        // Declared before the page so that it outlives the page that was given its address.
        Closes closes;
        engine::RefPtr<TipPage> page = TipPage::create(&closes, inGame);
        ASSERT_NE(page.get(), nullptr);
        for (const Step& step : steps) {
            // In play, three tips show only the next button at first and a single tip shows only
            // the back button; from the settings the back button is there in every step.
            page->setTipData(tips(step.count));
            EXPECT_EQ(shown(page.get()), inGame ? step.inPlay : step.settings)
                << (inGame ? "in play" : "settings") << ", " << step.count << " tips";
            // A new list starts again at its first tip.
            EXPECT_EQ(page->getCurrentIndex(), 0);
        }
        // Paging an empty list goes nowhere.
        page->nextTip(nullptr);
        page->prevTip(nullptr);
        EXPECT_EQ(page->getCurrentIndex(), 0);
    }
}
