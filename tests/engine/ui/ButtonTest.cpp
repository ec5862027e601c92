/*
 * Drives ui::Button through a real scene: the fixture puts buttons at (50, 50), sends touches
 * through the headless driver and reads back the drawn pixel. Solid colours stand for the button's
 * states, so one pixel tells which image is up. Clicks are collected in m_Clicks, while
 * m_BehindTouches counts touches that got past the button to the layer behind it. The tests cover
 * touch handling, image sources, visibility, scaling, titles, opacity and removal during a click.
 */
#include "../label/FontFixture.h"
#include "../render/RenderTestSupport.h"

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/label/FontCache.h"
#include "engine/label/Label.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Button.h"

using namespace engine;
using namespace rendertest;

namespace {

// A running scene with a layer behind the buttons that claims every touch
// it is offered, so a test can tell a swallowed touch from one passed on.
class ButtonTest : public RenderTest {
protected:
    // Writes the three images before a button can ask for them, then starts the scene. The layer
    // is added first, so buttons added later lie in front of it and are offered a touch before it.
    void SetUp() override
    {
        RenderTest::SetUp();
        writeSolidPng("res/btn.png", 40, 20, Blue);
        writeSolidPng("res/btn_press.png", 40, 20, Green);
        writeSolidPng("res/btn_off.png", 40, 20, Red);
        m_Scene = Scene::create();
        m_Behind = Layer::create();
        m_Scene->addChild(m_Behind);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*) {
            ++m_BehindTouches;
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, m_Behind);
        m_Driver.runScene(m_Scene);
    }
    void TearDown() override
    {
        m_Scene->removeAllChildren(); // the buttons' textures go while the context is current
        FontCache::getInstance().removeAll();
        RenderTest::TearDown();
    }

    // Makes a button whose clicks are recorded and hangs it on the scene. With the default 40 x 20
    // image the touch area reaches 20 to either side of x 50 and 10 to either side of y 50.
    ui::Button* addButton(const std::string& normal = "res/btn.png", const std::string& pressed = "res/btn_press.png",
                          const std::string& disabled = "", ui::TextureResType type = ui::TextureResType::Local)
    {
        ui::Button* button = ui::Button::create(normal, pressed, disabled, type);
        EXPECT_NE(button, nullptr);
        button->setPosition(50, 50); // covers x 30..70, y 40..60
        button->addClickEventListener([this](Ref* sender) { m_Clicks.push_back(sender); });
        m_Scene->addChild(button);
        return button;
    }

    // Draws a new frame and reads the button's centre, so a state change is seen without stepping
    // the driver. Black means that nothing was drawn there.
    Color4B shown()
    {
        render(m_Scene);
        return pixel(50, 50);
    }

    // As a fixture member the driver is built before SetUp() and destroyed after TearDown(), so
    // the director is there for both.
    HeadlessDriver m_Driver;
    Scene* m_Scene = nullptr;
    Layer* m_Behind = nullptr;
    int m_BehindTouches = 0;
    // Senders are kept for counting and comparing addresses, not for use: a button may be gone by
    // the time its entry is checked.
    std::vector<Ref*> m_Clicks;
};

} // namespace

TEST_F(ButtonTest, ShowsThePressedImageWhileHeldAndClicksWhenReleasedInside)
{
    ui::Button* button = addButton();
    EXPECT_EQ(button->getContentSize(), Size(40, 20));
    EXPECT_TRUE(near(shown(), Blue));

    // Inside the button but away from the centre, where shown() reads the colour.
    m_Driver.touchBegin({35, 45});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(near(shown(), Green));
    m_Driver.touchMove({90, 90}); // off the button: the normal image again
    EXPECT_TRUE(near(shown(), Blue));
    m_Driver.touchMove({65, 55}); // back on it
    EXPECT_TRUE(near(shown(), Green));
    EXPECT_TRUE(m_Clicks.empty()) << "nothing fires while held";
    m_Driver.touchEnd({65, 55});
    EXPECT_TRUE(near(shown(), Blue));
    EXPECT_EQ(m_Clicks, (std::vector<Ref*>{button}));
    EXPECT_EQ(m_BehindTouches, 0) << "the button swallows its touches";
}

TEST_F(ButtonTest, ClicksOnlyForATouchThatBeganAndEndedInside)
{
    addButton();
    // With the area x 30..70, y 40..60, the edge case goes from one corner to the opposite one, so
    // all four limits count as inside. Ending at (50, 70) is 10 past the y limit, and a touch
    // begun at (10, 10) is never the button's, even if it ends on it.
    const struct {
        const char* name;
        Vec2 begin;
        Vec2 end;
        size_t clicks;
    } cases[] = {
        {"inside to inside", {50, 50}, {52, 48}, 1},
        {"on the edge counts as inside", {30, 40}, {70, 60}, 1},
        {"inside to outside", {50, 50}, {50, 70}, 0},
        {"outside to inside", {10, 10}, {50, 50}, 0},
    };
    for (const auto& c : cases) {
        m_Clicks.clear();
        m_Driver.touchBegin(c.begin);
        // Moves before the release, so the button follows the finger to the end point as in a real
        // drag.
        m_Driver.touchMove(c.end);
        m_Driver.touchEnd(c.end);
        EXPECT_EQ(m_Clicks.size(), c.clicks) << c.name;
    }
}

TEST_F(ButtonTest, ImagesFromSpriteFrames)
{
    // One sheet texture: the left half the normal picture, the right half the pressed one.
    writePng("res/sheet.png", 80, 20, [](int x, int) { return x < 40 ? Yellow : Red; });
    Texture* sheet = TextureCache::getInstance()->addImage("res/sheet.png");
    ASSERT_NE(sheet, nullptr);
    // Plist buttons look images up by these names, so both frames must be in the cache before the
    // button is made.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(sheet, Rect(0, 0, 40, 20)), "btn_a.png");
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(sheet, Rect(40, 0, 40, 20)), "btn_a_press.png");

    ui::Button* button = addButton("btn_a.png", "btn_a_press.png", "", ui::TextureResType::Plist);
    EXPECT_EQ(button->getContentSize(), Size(40, 20));
    EXPECT_TRUE(near(shown(), Yellow));
    m_Driver.touchBegin({50, 50});
    EXPECT_TRUE(near(shown(), Red));
    m_Driver.touchEnd({50, 50});
    EXPECT_EQ(m_Clicks.size(), 1u);

    // New images later, as a settings button turning into a home button.
    button->loadTextures("btn_a_press.png", "btn_a.png", "", ui::TextureResType::Plist);
    // The two names are swapped, so the former pressed picture is now the normal one.
    EXPECT_TRUE(near(shown(), Red));
}

TEST_F(ButtonTest, DisabledButtonShowsItsImageAndTakesNoTouch)
{
    ui::Button* button = addButton("res/btn.png", "res/btn_press.png", "res/btn_off.png");
    button->setEnabled(false);
    EXPECT_TRUE(near(shown(), Red));
    m_Driver.tap({50, 50});
    EXPECT_TRUE(m_Clicks.empty());
    EXPECT_EQ(m_BehindTouches, 1) << "a disabled button lets the touch through";

    button->setEnabled(true);
    EXPECT_TRUE(near(shown(), Blue));
    m_Driver.tap({50, 50});
    EXPECT_EQ(m_Clicks.size(), 1u);

    // Without a disabled image a disabled button keeps its normal look.
    ui::Button* plain = addButton("res/btn.png", "res/btn_press.png");
    plain->setEnabled(false);
    EXPECT_TRUE(near(shown(), Blue));
}

TEST_F(ButtonTest, HiddenButtonOrHiddenAncestorTakesNoTouch)
{
    Node* parent = Node::create();
    m_Scene->addChild(parent);
    ui::Button* button = addButton();
    // addButton() hangs the button on the scene; it moves under the parent so that an ancestor can
    // be hidden without touching the button's own flag.
    button->removeFromParent();
    parent->addChild(button);

    const struct {
        const char* name;
        bool buttonVisible;
        bool parentVisible;
        size_t clicks;
        int behind;
    } cases[] = {
        {"visible", true, true, 1, 0},
        {"hidden", false, true, 0, 1},
        {"under a hidden parent", true, false, 0, 1},
    };
    for (const auto& c : cases) {
        m_Clicks.clear();
        m_BehindTouches = 0;
        // Both flags are set for each case, because the third needs the button visible again after
        // the second hid it.
        button->setVisible(c.buttonVisible);
        parent->setVisible(c.parentVisible);
        m_Driver.tap({50, 50});
        EXPECT_EQ(m_Clicks.size(), c.clicks) << c.name;
        EXPECT_EQ(m_BehindTouches, c.behind) << c.name;
    }
}

TEST_F(ButtonTest, TouchFollowsTheButtonsTransform)
{
    ui::Button* button = addButton();
    button->setScale(2.0f); // now x 10..90, y 30..70
    // At scale 2 the half sizes 20 and 10 become 40 and 20, so (15, 65) is inside. Back at scale 1
    // the same point misses and the count stays at 1.
    m_Driver.tap({15, 65});
    EXPECT_EQ(m_Clicks.size(), 1u);
    button->setScale(1.0f);
    m_Driver.tap({15, 65});
    EXPECT_EQ(m_Clicks.size(), 1u);
}

TEST_F(ButtonTest, TitleIsCentredInItsFontAndScaledToItsSize)
{
    // The font names its page as fixture.png, so the picture is written to the same folder, and
    // both exist before the button loads the font.
    writeFile("res/font/fixture.fnt", fontfixture::fnt("fixture.png"));
    writePng("res/font/fixture.png", fontfixture::PageWidth, fontfixture::PageHeight, fontfixture::pagePixel);
    ui::Button* button = addButton();
    button->setTitleFontName("res/font/fixture.fnt");
    button->setTitleText("aa");
    EXPECT_EQ(button->getTitleText(), "aa");
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 20.0f);
    // "aa" is 20 x 20, centred on the button at (50, 50): glyphs at x 40..48 and 50..58, y 42..58.
    render(m_Scene);
    // Samples the first glyph, the gap between the glyphs, the second glyph, and the button beyond
    // the text.
    EXPECT_TRUE(near(pixel(44, 50), White, 8)) << describe(pixel(44, 50));
    EXPECT_TRUE(near(pixel(49, 50), Blue, 8)) << describe(pixel(49, 50));
    EXPECT_TRUE(near(pixel(54, 50), White, 8));
    EXPECT_TRUE(near(pixel(62, 50), Blue, 8));

    // 40 over the font's 20 gives scale 2. Now x 62, bare before, falls in the second glyph, and x
    // 48 in the widened gap.
    button->setTitleFontSize(40.0f); // twice the font's size: x 30..46 and 50..66
    EXPECT_FLOAT_EQ(button->getTitleLabel()->getScale(), 2.0f);
    render(m_Scene);
    EXPECT_TRUE(near(pixel(62, 50), White, 8)) << describe(pixel(62, 50));
    EXPECT_TRUE(near(pixel(48, 50), Blue, 8)) << describe(pixel(48, 50));

    button->setTitleColor(Color3B{255, 0, 0});
    render(m_Scene);
    EXPECT_TRUE(near(pixel(62, 50), Red, 8)) << describe(pixel(62, 50));
}

TEST_F(ButtonTest, FadesWithTheButton)
{
    ui::Button* button = addButton();
    button->setOpacity(0);
    EXPECT_TRUE(near(shown(), Black));
    button->setOpacity(255);
    EXPECT_TRUE(near(shown(), Blue));
}

TEST_F(ButtonTest, ClickMayRemoveTheButton)
{
    ui::Button* button = addButton();
    // Takes the place of the fixture's listener, or one tap would record two clicks. The handler
    // still uses its captures after removing the button, so the click code must keep the callback
    // alive until it returns.
    button->addClickEventListener([this, button](Ref* sender) {
        EXPECT_EQ(sender, button);
        button->removeFromParent(); // the last reference goes
        m_Clicks.push_back(sender);
    });
    m_Driver.tap({50, 50});
    EXPECT_EQ(m_Clicks.size(), 1u);
    m_Driver.tap({50, 50});
    EXPECT_EQ(m_Clicks.size(), 1u);
    // The first tap was swallowed by the button; the second finds it gone and reaches the layer.
    EXPECT_EQ(m_BehindTouches, 1);
}

TEST_F(ButtonTest, MissingImageLogsAndGivesAnEmptyButton)
{
    ui::Button* button = addButton("no_such_frame.png", "", "", ui::TextureResType::Plist);
    EXPECT_EQ(button->getContentSize(), Size(0, 0));
    EXPECT_EQ(countLogged("no_such_frame.png"), 1u);
    EXPECT_TRUE(near(shown(), Black));
    // Taps the button's own position, the one point that a 0 x 0 area with inclusive edges could
    // still contain.
    m_Driver.tap({50, 50});
    EXPECT_TRUE(m_Clicks.empty());
}
