// Every stage card, buff board text and tip in each language, checked as
// drawn: the glyphs stay inside their box, clear of the card's stars and
// times, at a readable size, and the stage names share one size.
#include "Shop/ShopTest.h"

#include "AreaPage.h"
#include "BuffInfo.h"
#include "BuffInfoBoard.h"
#include "BuyBuffPage.h"
#include "StageInfo.h"
#include "StageInfoList.h"
#include "StageListLayer.h"
#include "TipPage.h"
#include "TipPageDelegate.h"

#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"
#include "Manager/TipManager.h"

#include "engine/base/RefPtr.h"
#include "engine/io/Device.h"
#include "engine/io/UserDefault.h"
#include "engine/label/BMFont.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Below this height in design units (a 640-wide portrait screen) type is hard to read on a phone.
constexpr float ReadableSize = 17.0f;

// A rectangle held by its four edges, which makes comparing and insetting simpler than an origin
// with a size.
struct Box {
    float left, bottom, right, top;
    // The slack forgives rounding at the edges: with left at 100, a box starting at 99.5 is still
    // inside and one at 99.4 is not.
    bool contains(const Box& o, float slack = 0.5f) const
    {
        return o.left >= left - slack && o.right <= right + slack && o.bottom >= bottom - slack && o.top <= top + slack;
    }
    bool overlaps(const Box& o) const { return o.left < right && o.right > left && o.bottom < top && o.top > bottom; }
    std::string text() const
    {
        char out[96];
        // Reads as left..right x bottom..top in whole units, for example "[12..300 x 40..80]".
        std::snprintf(out, sizeof out, "[%.0f..%.0f x %.0f..%.0f]", left, right, bottom, top);
        return out;
    }
};

// Converts two opposite corners and sorts them, so left stays below right even for a mirrored
// node. The result is exact for nodes that are moved or scaled, but not for ones turned at an
// angle.
Box worldBox(const engine::Node* node, const engine::Rect& local)
{
    const engine::Vec2 a = node->convertToWorldSpace(local.origin);
    const engine::Vec2 b = node->convertToWorldSpace({local.getMaxX(), local.getMaxY()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A node's own content in world units, inset by `inset` on each side.
Box contentBox(const engine::Node* node, float inset = 0.0f)
{
    const engine::Size size = node->getContentSize();
    Box box = worldBox(node, engine::Rect(0, 0, size.width, size.height));
    // The inset is taken off after the conversion, so it is in screen units whatever the node's
    // scale: 0..100 with an inset of 10 becomes 10..90.
    return {box.left + inset, box.bottom + inset, box.right - inset, box.top - inset};
}

// Declared ahead because drawnTitleBox() builds on it.
Box drawnBox(const engine::Label* label);

// A button's title is a part of the button, not a child: it is placed in the button's space.
Box drawnTitleBox(const engine::ui::Button* button)
{
    // With no parent above the title label, its conversion ends in the button's space. The second
    // conversion carries that box on to the screen.
    const Box inButton = drawnBox(button->getTitleLabel());
    return worldBox(button, engine::Rect(inButton.left, inButton.bottom, inButton.right - inButton.left,
                                         inButton.top - inButton.bottom));
}

// The glyphs as drawn.
Box drawnBox(const engine::Label* label)
{
    // Starts inside out, so the first glyph sets all four edges. A label without glyphs returns
    // this box unchanged, and contains() would accept it, so callers have to deal with empty
    // labels first.
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const engine::PlacedGlyph& glyph : label->getLayout().glyphs) {
        const Box g = worldBox(label, glyph.local);
        box = {std::min(box.left, g.left), std::min(box.bottom, g.bottom), std::max(box.right, g.right),
               std::max(box.top, g.top)};
    }
    return box;
}

// The font's size on the screen.
float drawnSize(const engine::Label* label)
{
    // The distance between two points one unit apart is the label's vertical scale; its position
    // cancels out. A font of size 34 at scale 0.5 gives 17, which just passes ReadableSize.
    const engine::Vec2 a = label->convertToWorldSpace({0, 0});
    const engine::Vec2 b = label->convertToWorldSpace({0, 1});
    return static_cast<float>(label->getBMFont()->getFontSize()) * std::hypot(b.x - a.x, b.y - a.y);
}

// TipPage::create() takes a delegate, but the tip test does not go back from a page, so an empty
// answer is enough.
struct NoDelegate : TipPageDelegate {
    void goBackFromTip() override {}
};

// Fixture that runs a test in one language with the stages unlocked, and offers the check shared
// by the tests below.
class TextFit : public ShopTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // The order matters: the language is set first, then the managers are dropped, then the
        // store is filled. The managers are next asked for when a test opens a page, so they are
        // built with the language and the stored values in place.
        engine::setLanguageOverride(GetParam());
        StatusManager::destroyInstance();
        StageManager::destroyInstance();
        StringManager::destroyInstance();
        TipManager::destroyInstance();
        engine::UserDefault& store = engine::UserDefault::getInstance();
        for (int sn = 1; sn <= 28; ++sn) {
            store.setBoolForKey("stage_" + std::to_string(sn) + "_lock_state", true);
            // Gives the cards stars to show, so the names are measured against a filled card.
            store.setIntegerForKey("stage_" + std::to_string(sn) + "_1x_star_count", 3);
        }
        store.setBoolForKey("ad_out_clear", true);
        store.setIntegerForKey("record", 3599999);
    }
    void TearDown() override
    {
        engine::setLanguageOverride("");
        ShopTest::TearDown();
    }

    void expectFits(const engine::Label* label, const Box& box, const std::string& what)
    {
        // A missing, hidden or empty label passes without a word. This lets callers hand over
        // labels that a page may not show, but a test that needs a text to be there must check
        // that itself.
        if (label == nullptr || !label->isVisibleInTree() || label->getLayout().glyphs.empty()) {
            return;
        }
        const Box drawn = drawnBox(label);
        EXPECT_TRUE(box.contains(drawn)) << GetParam() << " " << what << ": \"" << label->getString() << "\" drawn at "
                                         << drawn.text() << ", its box is " << box.text();
        // Checked apart from the box, since a text could be made to fit by shrinking it beyond
        // reading.
        EXPECT_GE(drawnSize(label), ReadableSize)
            << GetParam() << " " << what << ": \"" << label->getString() << "\" drawn at size " << drawnSize(label);
    }
};

} // namespace

TEST_P(TextFit, StageCardsShowEveryNameWholeAtOneSize)
{
    openAreaPage();
    AreaPage* page = stageList()->getAreaPage();
    ASSERT_NE(page, nullptr);
    std::vector<float> sizes;
    for (int area = 0; area < StageManager::getInstance()->getAreaCount(); ++area) {
        // An area is shown by way of its first stage, and the step gives the list a frame to
        // settle before its cards are measured.
        page->showArea(StageManager::getInstance()->getAreaByIndex(area)->stages.front());
        step();
        for (StageInfo* card : page->getStageInfoList()->getStageInfos()) {
            engine::Label* name = card->getNameLabel();
            ASSERT_NE(card->getStage(), nullptr) << "every stage is unlocked here";
            const std::string what = "card of stage " + std::to_string(card->getStage()->sn);
            expectFits(name, contentBox(card->getCardButton(), 10.0f), what);
            const Box drawn = drawnBox(name);
            // The casts bring the pointers to one type, which the braced list needs for the loop.
            for (const engine::Node* right : {static_cast<const engine::Node*>(card->getStarStrip()),
                                              static_cast<const engine::Node*>(card->getSuccessLabel()),
                                              static_cast<const engine::Node*>(card->getRecordLabel())}) {
                // A card shows these parts depending on its stage, and a hidden one takes no room
                // from the name.
                if (right->isVisibleInTree()) {
                    // Room to the plate, not just no overlap.
                    EXPECT_LE(drawn.right, contentBox(right).left - 8.0f)
                        << GetParam() << " " << what << ": \"" << name->getString() << "\" drawn at " << drawn.text()
                        << " comes within 8 of " << contentBox(right).text();
                }
            }
            // A name broken over two lines could still lie inside the card, so the box check alone
            // would not notice it.
            EXPECT_EQ(name->getStringNumLines(), 1)
                << GetParam() << " " << what << ": \"" << name->getString() << "\" on more than one line";
            sizes.push_back(drawnSize(name));
        }
    }
    // Without a card there would be no smallest and largest to dereference below.
    ASSERT_FALSE(sizes.empty());
    const auto [smallest, largest] = std::minmax_element(sizes.begin(), sizes.end());
    // Allows one percent of the largest size: with 24 as the largest, 23.76 still passes. The
    // sizes come from all areas together, so areas must agree with each other too.
    EXPECT_NEAR(*smallest, *largest, 0.01f * *largest) << GetParam() << ": stage names at different sizes";
}

TEST_P(TextFit, BuffBoardsKeepTheirTextsInTheirBoxes)
{
    for (int sn : {1, 26, 27}) {
        openBuffPage(sn);
        BuffInfoBoard* board = this->board();
        ASSERT_NE(board, nullptr);
        const std::string stage = "stage " + std::to_string(sn);
        StageInfo* card = buffPage()->getStageInfo();
        expectFits(card->getNameLabel(), contentBox(card->getCardButton(), 10.0f), stage + " card");
        // The notice and the title are both handed over; expectFits() passes over the one that is
        // not shown.
        expectFits(board->getSpecialStageText(), contentBox(board->getBoardBox(), 30.0f), stage + " notice");
        expectFits(board->getTitle(), contentBox(board->getBoardBox(), 10.0f), stage + " title");
        // With the notice showing, the slots' texts are not checked and the next stage follows.
        if (board->getSpecialStageText()->isVisibleInTree()) {
            continue;
        }
        // The board says where its slots end by returning null, so no count is needed here.
        for (int i = 0; board->getSlot(i) != nullptr; ++i) {
            // The info box holds the text of the selected buff, so a slot has to be selected
            // before its text can be measured.
            board->selectBuff(board->getSlot(i));
            Box room = contentBox(board->getInfoBox(), 8.0f);
            engine::ui::Button* watch = board->getWatchAdButton();
            if (watch->isVisibleInTree()) {
                // The button covers the lower part of the info box, so the text may start above
                // it. A box of 100..300 is 108..292 after the inset, and a button ending at 160
                // leaves 160..292.
                room.bottom = contentBox(watch).top;
                // Measured by hand, because expectFits() would take the title's box in the
                // button's space and compare it with one on the screen.
                const Box title = drawnTitleBox(watch);
                EXPECT_TRUE(contentBox(watch, 6.0f).contains(title))
                    << GetParam() << ": the watch button's title leaves it: " << title.text();
                // The icon takes the button's left end.
                EXPECT_GE(title.left, contentBox(watch).left + 55.0f)
                    << GetParam() << ": the watch button's title runs over its icon";
                EXPECT_GE(drawnSize(watch->getTitleLabel()), ReadableSize) << GetParam() << ": watch button title";
            }
            expectFits(board->getInfoText(), room, stage + " buff " + std::to_string(i));
        }
    }
}

TEST_P(TextFit, EveryTipKeepsItsTitleAndTextOnItsPage)
{
    NoDelegate delegate;
    openAreaPage();
    for (bool inGame : {false, true}) {
        engine::RefPtr<TipPage> page(TipPage::create(&delegate, inGame));
        ASSERT_TRUE(page);
        // The page must be on the scene, since expectFits() passes over labels that are not
        // visible in the tree.
        runningScene()->addChild(page.get());
        for (int list : {TipManager::ControlTip, TipManager::MonsterTip}) {
            const std::vector<TipData>& tips = TipManager::getInstance()->getTipData(list);
            ASSERT_FALSE(tips.empty());
            for (size_t i = 0; i < tips.size(); ++i) {
                // The same page is filled again for the next tip, so what is measured is the text
                // just set.
                page->setTipData(tips[i]);
                // Tips are numbered from 1 in the message, so index 0 of a list reads as ".1".
                const std::string what = std::string(inGame ? "in-play" : "settings") + " tip " + std::to_string(list) +
                                         "." + std::to_string(i + 1);
                expectFits(page->getText(), contentBox(page->getTextBox(), 8.0f), what + " text");
                expectFits(page->getTitle(), contentBox(page->getBox(), 12.0f), what + " title");
                // The room between the arrows is checked for the page as the settings show it; in
                // play the title has to keep to the page's box alone.
                if (!inGame) {
                    // Between the arrows, with a little air on both sides.
                    const Box title = drawnBox(page->getTitle());
                    EXPECT_GE(title.left, contentBox(page->getPrevButton()).right + 6.0f)
                        << GetParam() << " " << what << ": \"" << page->getTitle()->getString()
                        << "\" reaches the left arrow";
                    EXPECT_LE(title.right, contentBox(page->getNextButton()).left - 6.0f)
                        << GetParam() << " " << what << ": \"" << page->getTitle()->getString()
                        << "\" reaches the right arrow";
                }
            }
        }
        // Takes the page off the scene before the next one is added. The RefPtr keeps it alive
        // until the end of this pass.
        page->removeFromParent();
    }
}

// The codes go to setLanguageOverride() through GetParam(), and the failure messages begin with
// them.
INSTANTIATE_TEST_SUITE_P(Languages, TextFit, ::testing::Values("en", "zh", "ja"));
