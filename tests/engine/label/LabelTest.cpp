/*
 * Draws text labels in a generated bitmap font, and fixed-cell digit labels, then reads pixels
 * back to check layout, wrapping, tint, paging, batching and behaviour when a font, glyph or image
 * is absent. Each test starts with the font and its page freshly written; drawLabel then builds a
 * label, hangs it under m_Root and renders, and glyphStartsAt or pixel inspects the result.
 * Expected positions are worked out by hand from the fixture's metrics, with y growing upwards, so
 * a glyph's y is its bottom edge.
 */
#include "../render/RenderTestSupport.h"
#include "FontFixture.h"

#include "engine/label/FontCache.h"
#include "engine/label/Label.h"
#include "engine/label/LabelAtlas.h"

using namespace engine;
using namespace rendertest;

namespace {

class LabelTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The page name given here must match the PNG written next, because the font text refers
        // to its page by that name.
        writeFile("res/font/fixture.fnt", fontfixture::fnt("fixture.png"));
        writePng("res/font/fixture.png", fontfixture::PageWidth, fontfixture::PageHeight, fontfixture::pagePixel);
    }
    void TearDown() override
    {
        m_Root.reset(); // its textures go while the context is current
        // The cache is a singleton, so a font left in it would reach the next test even after that
        // test rewrote the file.
        FontCache::getInstance().removeAll();
        RenderTest::TearDown();
    }

    // A label with its bottom-left corner at `origin`, drawn on black.
    Label* drawLabel(const std::string& text, const Vec2& origin, const std::function<void(Label*)>& setup = {})
    {
        Label* label = Label::createWithBMFont("res/font/fixture.fnt", text);
        EXPECT_NE(label, nullptr);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(origin);
        // Runs after the default anchor and position are set, so a test may override them, and
        // before the only render.
        if (setup) {
            setup(label);
        }
        // A second call replaces the previous tree, so finish with a label from an earlier call
        // before drawing another.
        m_Root = Node::create();
        m_Root->addChild(label);
        render(m_Root.get());
        return label;
    }

    // Whether the fixture glyph whose cell starts at (x, y) was drawn there:
    // lit a little inside its left edge, dark just left of it.
    ::testing::AssertionResult glyphStartsAt(int x, int y, int height = 16)
    {
        // Both samples sit at half the glyph's height. Glyph cells are 2 narrower than their
        // advance, so x - 1 falls in the gap even when another glyph precedes this one.
        const Color4B inside = pixel(x + 2, y + height / 2);
        const Color4B before = pixel(x - 1, y + height / 2);
        if (near(inside, White, 8) && near(before, Black, 8)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "at (" << x << "," << y << ") inside " << describe(inside) << ", before " << describe(before);
    }

    RefPtr<Node> m_Root;
};

} // namespace

TEST_F(LabelTest, GlyphsLandWhereTheLayoutPutsThem)
{
    // "ab" from (10, 50): line top at 70, glyphs 2 below it and 16 high, 10 apart.
    drawLabel("ab", {10, 50});
    EXPECT_TRUE(glyphStartsAt(10, 52));
    EXPECT_TRUE(glyphStartsAt(20, 52));
    // The "a" covers x 10 to 17 and y 52 to 67, so these three points lie just right of it, just
    // below it and just above it.
    EXPECT_TRUE(near(pixel(19, 60), Black, 8)) << "the gap between glyphs stays dark";
    EXPECT_TRUE(near(pixel(14, 51), Black, 8)) << "nothing below the glyph box";
    EXPECT_TRUE(near(pixel(14, 69), Black, 8)) << "nothing in the 2 above it";
}

TEST_F(LabelTest, AlignmentAndWidthMoveTheSecondLine)
{
    // Lines "aaaa" (40) and "aa" (20); the label's corner at (10, 10), so the
    // second line's glyphs start at y 12 and the first line's at y 32.
    const struct {
        const char* name;
        TextHAlignment alignment;
        float width;
        // Derived from the slack beside the 20 wide second line. With width 0 the block is as wide
        // as its longest line, 40, so centring adds 10 and right alignment 20; in a width of 80
        // they add 30 and 60. The corner's 10 comes on top.
        int secondLineX;
    } cases[] = {
        {"left", TextHAlignment::Left, 0, 10},          {"centre", TextHAlignment::Center, 0, 20},
        {"right", TextHAlignment::Right, 0, 30},        {"centre in 80", TextHAlignment::Center, 80, 40},
        {"right in 80", TextHAlignment::Right, 80, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drawLabel("aaaa\naa", {10, 10}, [&](Label* label) {
            label->setAlignment(c.alignment);
            label->setWidth(c.width);
        });
        EXPECT_TRUE(glyphStartsAt(c.secondLineX, 12));
        // One glyph further left would cover secondLineX - 10 to - 3, so this point catches a line
        // that starts an advance too early.
        EXPECT_TRUE(near(pixel(c.secondLineX - 8, 20), Black, 8)) << "nothing left of the second line";
    }
}

TEST_F(LabelTest, WrapsToItsWidthWithLineSpacing)
{
    // Latin wraps at the space, CJK between the ideographs; 6 between lines.
    Label* latin = drawLabel("aa bb", {10, 10}, [](Label* label) {
        // "aa bb" measures 20 + 5 + 20 = 45, over the limit of 30. The content width checked below
        // is the 20 of the longest line, without the space at the break, and the height is 20 + 6
        // + 20.
        label->setMaxLineWidth(30);
        label->setLineSpacing(6);
    });
    EXPECT_EQ(latin->getStringNumLines(), 2);
    EXPECT_EQ(latin->getContentSize(), Size(20, 46));
    // The lower line's 20 plus the spacing of 6 put the upper line's bottom 26 above the corner;
    // its glyphs begin 2 higher.
    EXPECT_TRUE(glyphStartsAt(10, 10 + 26 + 2)); // top line
    EXPECT_TRUE(glyphStartsAt(10, 12));          // "bb" below it

    Label* cjk = drawLabel("你好", {10, 10}, [](Label* label) { label->setWidth(25); });
    EXPECT_EQ(cjk->getStringNumLines(), 2);
    EXPECT_TRUE(glyphStartsAt(10, 30 - 18, 18)); // "好" on the second line, at the line top
    EXPECT_TRUE(glyphStartsAt(10, 50 - 18, 18));
}

TEST_F(LabelTest, AnchorAndContentSizeFollowTheText)
{
    Label* label = Label::createWithBMFont("res/font/fixture.fnt", "abc", TextHAlignment::Left);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getContentSize(), Size(30, 20));
    label->setString("abcde\nf");
    EXPECT_EQ(label->getContentSize(), Size(50, 40)); // at once, not at the next frame
    // Empty text has no size at all, not even the height of one line.
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));

    // Centred on its position by default.
    label->setString("aaaa");
    label->setPosition(50, 50);
    m_Root = Node::create();
    m_Root->addChild(label);
    render(m_Root.get());
    // The 40 x 20 text centred on (50, 50) spans x 30 to 70 and y 40 to 60, so its first glyph
    // starts at 30 and its fourth at 60.
    EXPECT_TRUE(glyphStartsAt(30, 42));
    EXPECT_TRUE(glyphStartsAt(60, 42));
}

TEST_F(LabelTest, DrawsInItsDisplayedColourAndOpacity)
{
    drawLabel("a", {10, 10}, [](Label* label) { label->setColor(Color3B{255, 0, 0}); });
    EXPECT_TRUE(near(pixel(14, 20), Red, 8)) << describe(pixel(14, 20));

    drawLabel("a", {10, 10}, [](Label* label) { label->setOpacity(128); });
    // White at opacity 128 over black leaves 128 in each colour channel.
    EXPECT_TRUE(near(pixel(14, 20), Color4B{128, 128, 128, 255}, 8)) << describe(pixel(14, 20));
}

TEST_F(LabelTest, GlyphsComeFromTheirOwnPage)
{
    // Both characters use the same cell, so only the page number tells them apart, and "abab"
    // changes page at every glyph.
    writeFile("res/font/two.fnt", "common lineHeight=20 base=16 scaleW=16 scaleH=16 pages=2\n"
                                  "page id=0 file=\"white.png\"\npage id=1 file=\"green.png\"\n"
                                  "char id=97 x=0 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=10 page=0\n"
                                  "char id=98 x=0 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=10 page=1\n");
    writeSolidPng("res/font/white.png", 16, 16, White);
    writeSolidPng("res/font/green.png", 16, 16, Green);
    Label* label = Label::createWithBMFont("res/font/two.fnt", "abab");
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(10, 10);
    m_Root = Node::create();
    m_Root->addChild(label);
    render(m_Root.get());
    EXPECT_TRUE(near(pixel(14, 20), White, 8));
    EXPECT_TRUE(near(pixel(24, 20), Green, 8));
    EXPECT_TRUE(near(pixel(34, 20), White, 8));
    EXPECT_TRUE(near(pixel(44, 20), Green, 8));
}

TEST_F(LabelTest, TextLongerThanABatchIsDrawnWhole)
{
    // One line whose last glyph lands at x 10; the rest lie off the surface to the left.
    const size_t count = 2 * Renderer::BatchQuads + 3;
    drawLabel(std::string(count, 'a'), {10.0f - 10.0f * static_cast<float>(count - 1), 50});
    // Glyphs off the surface count too: the whole line is submitted.
    EXPECT_EQ(renderer().getQuadsDrawn(), count);
    EXPECT_TRUE(near(pixel(4, 60), White, 8)) << "the glyph before the last";
    EXPECT_TRUE(glyphStartsAt(10, 52));
    EXPECT_TRUE(near(pixel(25, 60), Black, 8)) << "nothing after the last glyph";
}

TEST_F(LabelTest, MissingFontLogsOneLineAndShowsNothing)
{
    Label* label = drawLabel("abc", {10, 10});
    ASSERT_NE(label->getBMFont(), nullptr);

    Label* missing = Label::createWithBMFont("res/font/none.fnt", "abc", TextHAlignment::Center, 100);
    ASSERT_NE(missing, nullptr) << "callers get a label to place, even an empty one";
    // Counted again at the end: neither new text nor a render may repeat the message.
    EXPECT_EQ(countLogged("res/font/none.fnt"), 1u);
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
    missing->setString("more text");
    missing->setAnchorPoint(Vec2(0, 0));
    missing->setPosition(10, 10);
    m_Root = Node::create();
    m_Root->addChild(missing);
    render(m_Root.get());
    EXPECT_TRUE(near(pixel(14, 20), Black, 8));
    EXPECT_EQ(countLogged("res/font/none.fnt"), 1u);
}

TEST_F(LabelTest, MissingGlyphIsReportedOncePerLabel)
{
    Label* label = Label::createWithBMFont("res/font/fixture.fnt", "a!");
    label->setString("b!");
    label->setString("c!");
    EXPECT_EQ(countLogged("U+0021"), 1u);
    // The "!" is not in the font and adds no width, leaving one glyph's advance of 10.
    EXPECT_EQ(label->getContentSize().width, 10);
}

TEST_F(LabelTest, FontCacheReadsAFileOnceAndForgetsFailures)
{
    FontCache& cache = FontCache::getInstance();
    const auto first = cache.getBMFont("res/font/fixture.fnt");
    writeFile("res/font/fixture.fnt", "garbage"); // not read again while cached
    EXPECT_EQ(cache.getBMFont("res/font/fixture.fnt"), first);

    EXPECT_EQ(cache.getBMFont("res/font/later.fnt"), nullptr);
    // The default page name, page.png, has no image beside it here, yet the font is still expected
    // to load.
    writeFile("res/font/later.fnt", fontfixture::fnt());
    EXPECT_NE(cache.getBMFont("res/font/later.fnt"), nullptr);
    EXPECT_EQ(FontCache::pagePath("res/font/en/title.fnt", "title.png"), "res/font/en/title.png");
    EXPECT_EQ(FontCache::pagePath("title.fnt", "title.png"), "title.png");
}

namespace {

// Ten digit cells of 8 x 12, each a shade of its own: cell i has red 20 * (i + 1).
Color4B digitShade(int index)
{
    // Blue stays at 255 so that even cell 0 is distinct from an empty, black cell. The red fits a
    // byte up to index 11, which gives 240.
    return {static_cast<uint8_t>(20 * (index + 1)), 0, 255, 255};
}

} // namespace

TEST_F(LabelTest, CharacterMapLabelDrawsFixedCells)
{
    const struct {
        const char* name;
        int columns;
    } maps[] = {{"one row", 10}, {"two rows of five", 5}};
    for (const auto& map : maps) {
        SCOPED_TRACE(map.name);
        const int columns = map.columns;
        const int rows = 10 / columns;
        const std::string file = std::string("res/num_") + std::to_string(columns) + ".png";
        // Cells are numbered along each row from the top: with five columns, image pixel (16, 12)
        // is row 1, column 2, hence digit 7.
        writePng(file, columns * 8, rows * 12, [&](int x, int y) { return digitShade(y / 12 * columns + x / 8); });

        LabelAtlas* digits = LabelAtlas::create("307", file, 8, 12, '0');
        ASSERT_NE(digits, nullptr);
        EXPECT_EQ(digits->getContentSize(), Size(24, 12));
        // No anchor is set, and the samples below expect the first cell at x 10 to 17: this label
        // hangs from its bottom-left corner, whereas Label centres itself.
        digits->setPosition(10, 10);
        m_Root = Node::create();
        m_Root->addChild(digits);
        render(m_Root.get());
        EXPECT_TRUE(near(pixel(14, 16), digitShade(3))) << describe(pixel(14, 16));
        EXPECT_TRUE(near(pixel(22, 16), digitShade(0))) << describe(pixel(22, 16));
        EXPECT_TRUE(near(pixel(30, 16), digitShade(7))) << describe(pixel(30, 16));
        // Three cells of 8 end at x 34, so this is just past the last digit.
        EXPECT_TRUE(near(pixel(35, 16), Black));

        // A character the map lacks keeps its cell, empty.
        digits->setString("1x2");
        EXPECT_EQ(digits->getContentSize(), Size(24, 12));
        render(m_Root.get());
        EXPECT_TRUE(near(pixel(14, 16), digitShade(1)));
        // The "x" lies far beyond the ten cells that start at '0'. Its cell stays blank but still
        // takes 8, which keeps the "2" in third place.
        EXPECT_TRUE(near(pixel(22, 16), Black));
        EXPECT_TRUE(near(pixel(30, 16), digitShade(2)));
    }
}

TEST_F(LabelTest, CharacterMapWithoutItsImageKeepsItsSize)
{
    LabelAtlas* digits = LabelAtlas::create("42", "res/missing_num.png", 48, 67, '0');
    ASSERT_NE(digits, nullptr);
    // Two cells of 48 x 67: the size comes from the arguments, not from the image.
    EXPECT_EQ(digits->getContentSize(), Size(96, 67));
    EXPECT_EQ(countLogged("res/missing_num.png"), 1u);
    m_Root = Node::create();
    m_Root->addChild(digits);
    render(m_Root.get());
    EXPECT_TRUE(near(pixel(20, 20), Black));
}
