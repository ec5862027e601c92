/*
 * Gives the tip tests their measuring and comparing helpers. Positions go through worldAt, which
 * turns a fraction of a node's box into a screen point, while shownTip and expectedTip build
 * comparable pairs from the page and from the string tables.
 */
#include "Tips/TipsTest.h"

#include "TipPage.h"

#include "Manager/StringManager.h"

#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

engine::Vec2 worldAt(const engine::Node* node, const engine::Vec2& fraction)
{
    const engine::Size size = node->getContentSize();
    // For a 200 x 100 node, {0.5, 0} becomes the local point (100, 0), the middle of the lower
    // edge.
    return node->convertToWorldSpace({size.width * fraction.x, size.height * fraction.y});
}

void expectTipPageLayout(const TipPage* page, bool inGame)
{
    constexpr engine::Vec2 Centre{0.5f, 0.5f};
    EXPECT_EQ(worldAt(page->getBox(), {0.5f, 0.0f}), engine::Vec2(320.0f, 10.0f)) << "box";
    EXPECT_GT(page->getBox()->getContentSize().width, 0.0f) << "box picture";
    EXPECT_EQ(worldAt(page->getTitle(), Centre), engine::Vec2(320.0f, 937.0f)) << "title";
    EXPECT_EQ(worldAt(page->getTipImage(), {0.5f, 1.0f}), engine::Vec2(320.0f, 848.0f)) << "picture";
    EXPECT_EQ(worldAt(page->getTextBox(), Centre), engine::Vec2(320.0f, 551.0f)) << "text box";
    const float textBoxBottom = worldAt(page->getTextBox(), {0.5f, 0.0f}).y;
    EXPECT_EQ(worldAt(page->getText(), {0.5f, 1.0f}), engine::Vec2(320.0f, textBoxBottom + 245.0f)) << "text";
    EXPECT_EQ(worldAt(page->getBackButton(), Centre), engine::Vec2(320.0f, 143.0f)) << "back button";
    if (inGame) {
        EXPECT_EQ(page->getPrevButton(), nullptr);
        EXPECT_EQ(worldAt(page->getNextButton(), Centre), engine::Vec2(320.0f, 143.0f)) << "next shares the back place";
    } else {
        // A failure leaves this helper only; the calling test goes on.
        ASSERT_NE(page->getPrevButton(), nullptr);
        // The arrows are measured at their inner edges, 165 units either side of the centre: 320 -
        // 165 = 155 and 320 + 165 = 485.
        EXPECT_EQ(worldAt(page->getPrevButton(), {1.0f, 0.5f}), engine::Vec2(155.0f, 937.0f)) << "previous arrow";
        EXPECT_EQ(worldAt(page->getNextButton(), {0.0f, 0.5f}), engine::Vec2(485.0f, 937.0f)) << "next arrow";
    }
}

ShownTip shownTip(const TipPage* page)
{
    return {page->getTitle()->getString(), page->getText()->getString()};
}

ShownTip expectedTip(const std::string& list, int n)
{
    StringManager* strings = StringManager::getInstance();
    // A list name other than "base" gets the monster title. The number follows without a
    // separator, so a blank must come from the title string itself.
    const std::string title = strings->getString(list == "base" ? "base_control" : "monster_info");
    return {title + std::to_string(n), strings->getString("tips_" + list + "_" + std::to_string(n))};
}
