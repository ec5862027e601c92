#include "RenderTestSupport.h"

#include "engine/base/Log.h"
#include "engine/label/Label.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace engine;
using namespace rendertest;

namespace {

// How a clip turns out along the row y = 50: which columns show the content.
using Shows = std::function<bool(float x)>;
using Expected = std::function<Color4B(float x)>;

// The offscreen surface has no stencil buffer, so the renderer clips in a
// layer of its own; a framebuffer with a stencil buffer (as a window has)
// is clipped in directly. Both must clip alike.
enum class Target { Surface, StencilFramebuffer };

class ClippingTest : public RenderTest, public ::testing::WithParamInterface<Target> {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        writeSolidPng("square.png", 50, 50, White);
        if (GetParam() == Target::StencilFramebuffer) {
            GL_CHECK(glGenTextures(1, &m_Colour));
            GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_Colour));
            GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
            GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
            GL_CHECK(glGenRenderbuffers(1, &m_Stencil));
            GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, m_Stencil));
            GL_CHECK(glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, Width, Height));
            GL_CHECK(glGenFramebuffers(1, &m_Framebuffer));
            GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer));
            GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Colour, 0));
            GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Stencil));
            ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        }
        GLint stencilBits = -1;
        GL_CHECK(glGetIntegerv(GL_STENCIL_BITS, &stencilBits));
        ASSERT_EQ(stencilBits, GetParam() == Target::Surface ? 0 : 8);
    }

    void TearDown() override
    {
        if (m_Framebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &m_Framebuffer);
            glDeleteRenderbuffers(1, &m_Stencil);
            glDeleteTextures(1, &m_Colour);
        }
        RenderTest::TearDown();
    }

    // A 50 x 50 square stencil centred at (cx, 50). Turned by 90 degrees it
    // covers the same pixels but can no longer be a scissor rectangle.
    Sprite* square(float cx, bool forceStencil)
    {
        Sprite* sprite = Sprite::create("square.png");
        sprite->setPosition(cx, 50);
        sprite->setRotation(forceStencil ? 90.0f : 0.0f);
        return sprite;
    }

    static LayerColor* content() { return LayerColor::create(Color4B{0, 255, 0, 255}, Width, Height); }

    // Checks columns of row 50 that are not within a pixel of an edge.
    void expectRow(const Shows& shows, const std::vector<float>& edges, const std::string& what)
    {
        expectColors([&shows](float x) { return shows(x) ? Green : Black; }, edges, what);
    }

    void expectColors(const Expected& expectedAt, const std::vector<float>& edges, const std::string& what)
    {
        const std::vector<Color4B> row = renderer().readPixels(0, 50, Width, 1);
        int wrong = 0;
        for (int x = 0; x < Width; ++x) {
            const float centre = static_cast<float>(x) + 0.5f;
            bool nearEdge = false;
            for (float e : edges) {
                nearEdge = nearEdge || std::fabs(centre - e) < 1.0f;
            }
            if (nearEdge) {
                continue;
            }
            const Color4B expected = expectedAt(centre);
            if (!near(row[static_cast<size_t>(x)], expected) && ++wrong <= 3) {
                ADD_FAILURE() << what << ": column " << x << " is " << describe(row[static_cast<size_t>(x)]);
            }
        }
        EXPECT_EQ(wrong, 0) << what;
    }

private:
    GLuint m_Colour = 0;
    GLuint m_Stencil = 0;
    GLuint m_Framebuffer = 0;
};

} // namespace

// One clipper: the content shows inside the square, or outside it when
// inverted; an unrotated square takes the scissor path, the rest the stencil.
TEST_P(ClippingTest, ShowsContentInsideOrOutsideTheStencil)
{
    struct Case {
        const char* name;
        bool inverted;
        bool forceStencil;
        uint32_t scissorClips;
        uint32_t stencilClips;
    };
    const Case cases[] = {
        {"rectangle", false, false, 1, 0},
        {"turned rectangle", false, true, 0, 1},
        {"inverted rectangle", true, false, 0, 1},
        {"inverted turned rectangle", true, true, 0, 1},
    };
    for (const Case& c : cases) {
        ClippingNode* clipper = ClippingNode::create(square(50, c.forceStencil));
        clipper->setInverted(c.inverted);
        clipper->addChild(content());
        render(clipper);
        const bool inverted = c.inverted;
        expectRow([inverted](float x) { return (x > 25 && x < 75) != inverted; }, {25, 75}, c.name);
        EXPECT_EQ(renderer().getScissorClips(), c.scissorClips) << c.name;
        EXPECT_EQ(renderer().getStencilClips(), c.stencilClips) << c.name;
        // Only a clip that shows content inside a shape needs the layer, and only without a stencil buffer.
        const bool layer = GetParam() == Target::Surface && c.stencilClips > 0 && !c.inverted;
        EXPECT_EQ(renderer().getLayerCopies(), layer ? 1u : 0u) << c.name;
        // Above the square (the row only looks across it); the white stencil itself is never seen.
        EXPECT_TRUE(near(pixel(50, 90), c.inverted ? Green : Black)) << c.name;
        EXPECT_TRUE(near(pixel(50, 50), c.inverted ? Black : Green)) << c.name;
    }
}

// Nested clippers show the content only where every enclosing clip lets it
// through, whatever mix of scissor and stencil paths carries them.
TEST_P(ClippingTest, NestedClipsIntersect)
{
    struct Case {
        const char* name;
        bool outerStencil;
        bool outerInverted;
        bool innerStencil;
        bool innerInverted;
    };
    const Case cases[] = {
        {"scissor in scissor", false, false, false, false},
        {"stencil in stencil", true, false, true, false},
        {"stencil in scissor", false, false, true, false},
        {"scissor in stencil", true, false, false, false},
        {"inverted stencil in stencil", true, false, true, true},
        {"scissor in inverted stencil", true, true, false, false},
        {"inverted in inverted", true, true, true, true},
    };
    // Outer square spans x 10..60, inner square 40..90.
    for (const Case& c : cases) {
        ClippingNode* outer = ClippingNode::create(square(35, c.outerStencil));
        outer->setInverted(c.outerInverted);
        ClippingNode* inner = ClippingNode::create(square(65, c.innerStencil));
        inner->setInverted(c.innerInverted);
        inner->addChild(content());
        outer->addChild(inner);
        render(outer);
        expectRow(
            [&c](float x) {
                const bool inOuter = (x > 10 && x < 60) != c.outerInverted;
                const bool inInner = (x > 40 && x < 90) != c.innerInverted;
                return inOuter && inInner;
            },
            {10, 40, 60, 90}, c.name);
    }
}

// A stencil picture whose alpha falls in steps from left to right: columns
// 0-9 alpha 255, 10-19 alpha 153 (0.6), 20-29 alpha 102 (0.4), 30-39 alpha 0.
TEST_P(ClippingTest, AlphaThresholdCutsAlongTransparentEdge)
{
    writePng("edge.png", 40, 40, [](int x, int) {
        const uint8_t alpha[] = {255, 153, 102, 0};
        return Color4B{255, 255, 255, alpha[x / 10]};
    });
    struct Case {
        float threshold;
        bool inverted;
        float visibleUntil; // the content shows for stencil columns below this
    };
    const Case cases[] = {
        {0.5f, false, 20}, {0.7f, false, 10}, {0.0f, false, 30}, {1.0f, false, 40}, {0.5f, true, 20},
    };
    for (const Case& c : cases) {
        Sprite* stencil = Sprite::create("edge.png");
        stencil->getTexture()->setAliasTexParameters();
        stencil->setAnchorPoint({0, 0});
        stencil->setPosition(30, 30); // covers x 30..70, y 30..70
        ClippingNode* clipper = ClippingNode::create(stencil);
        clipper->setAlphaThreshold(c.threshold);
        clipper->setInverted(c.inverted);
        clipper->addChild(content());
        render(clipper);
        const float cut = 30 + c.visibleUntil;
        expectRow([&](float x) { return (x > 30 && x < cut) != c.inverted; }, {30, cut},
                  "threshold " + std::to_string(c.threshold) + (c.inverted ? " inverted" : ""));
    }
}

// A stencil may be a group: its children's pictures together make the
// shape (the inverted HUD clipper keeps an overlay off an icon and a label).
TEST_P(ClippingTest, GroupStencilUsesAllItsChildren)
{
    Node* group = Node::create();
    Sprite* left = Sprite::create("square.png");
    left->setScale(0.4f); // 20 x 20 around (20, 50)
    left->setPosition(20, 50);
    Sprite* right = Sprite::create("square.png");
    right->setScale(0.4f);
    right->setPosition(70, 50);
    group->addChild(left);
    group->addChild(right);
    ClippingNode* clipper = ClippingNode::create(group);
    clipper->setInverted(true);
    clipper->setAlphaThreshold(0.5f);
    clipper->addChild(content());
    render(clipper);
    expectRow([](float x) { return !((x > 10 && x < 30) || (x > 60 && x < 80)); }, {10, 30, 60, 80}, "group");
}

// Text as a stencil: an inverted clipper keeps an overlay off the glyphs of
// a label (and its icon), which are drawn on the page the sprites use.
TEST_P(ClippingTest, LabelGlyphsCutInvertedStencil)
{
    writePng("page.png", 32, 32, [](int x, int y) { return x < 10 && y < 10 ? White : Clear; });
    writeFile("font.fnt", "info face=\"T\" size=10\n"
                          "common lineHeight=10 base=10 scaleW=32 scaleH=32 pages=1\n"
                          "page id=0 file=\"page.png\"\n"
                          "chars count=1\n"
                          "char id=65 x=0 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n");
    Node* group = Node::create();
    Label* label = Label::createWithBMFont("font.fnt", "AA");
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint({0, 0});
    label->setPosition(30, 45);
    group->addChild(label);
    Sprite* icon = Sprite::create("square.png");
    icon->setScale(0.2f); // 10 x 10 around (75, 50)
    icon->setPosition(75, 50);
    group->addChild(icon);
    Node* root = Node::create();
    root->addChild(group);
    ClippingNode* clipper = ClippingNode::create(group);
    clipper->setInverted(true);
    clipper->setAlphaThreshold(0.5f);
    clipper->addChild(content());
    root->addChild(clipper);
    render(root);
    ASSERT_EQ(label->getContentSize(), Size(20, 10));
    // The glyphs and the icon are drawn white; the overlay shows everywhere else.
    expectColors([](float x) { return (x > 30 && x < 50) || (x > 70 && x < 80) ? White : Green; }, {30, 50, 70, 80},
                 "label stencil");
    EXPECT_TRUE(near(pixel(40, 80), Green));
    // Without a stencil buffer the pixels under the stencil are kept aside
    // and put back: the whole surface is never copied.
    EXPECT_EQ(renderer().getLayerCopies(), 0u);
}

// The same node can be drawn in the scene and also serve as a stencil
// (the road picture is both), and the stencil follows the clipper's transform.
TEST_P(ClippingTest, StencilAlsoDrawnInSceneFollowsClipper)
{
    Node* root = Node::create();
    Sprite* road = square(30, false);
    road->setColor({255, 0, 0});
    root->addChild(road);
    ClippingNode* clipper = ClippingNode::create(road);
    clipper->setPosition(40, 0); // the stencil lands at x 45..95
    LayerColor* layer = content();
    clipper->addChild(layer);
    layer->setPosition(-40, 0);
    root->addChild(clipper);
    render(root);
    // The road itself is drawn where it stands (x 5..55), the clipped content over it.
    expectColors([](float x) { return x > 45 && x < 95  ? Green
                                      : x > 5 && x < 45 ? Red
                                                        : Black; }, {5, 45, 95},
                 "moved stencil");
}

TEST_P(ClippingTest, MissingStencilShowsNothingOrEverything)
{
    for (bool inverted : {false, true}) {
        ClippingNode* clipper = ClippingNode::create();
        clipper->setInverted(inverted);
        clipper->addChild(content());
        render(clipper);
        EXPECT_TRUE(near(pixel(50, 50), inverted ? Green : Black)) << inverted;
        EXPECT_EQ(renderer().getStencilDepth(), 0);
    }
}

// Clips deeper than the stencil has bits degrade to unclipped content, logged, without GL errors.
TEST_P(ClippingTest, TooDeepNestingDrawsUnclipped)
{
    Node* parent = nullptr;
    ClippingNode* top = nullptr;
    for (int i = 0; i < 9; ++i) {
        ClippingNode* clipper = ClippingNode::create(square(50, true));
        if (parent) {
            parent->addChild(clipper);
        } else {
            top = clipper;
        }
        parent = clipper;
    }
    parent->addChild(content());
    render(top);
    EXPECT_EQ(renderer().getStencilClips(), 8u);
    EXPECT_EQ(countLogged("nested deeper"), 1u);
    EXPECT_TRUE(near(pixel(50, 50), Green));
    EXPECT_TRUE(near(pixel(10, 50), Black));
}

// Frames with and without a stencil clip, in any order, differ only inside
// the clip: what is drawn before and after it comes out exactly alike, down
// to the rounding of a translucent ramp filtered between its texels.
TEST_P(ClippingTest, FramesWithAndWithoutClipAgreeOutsideIt)
{
    writePng("ramp.png", 16, 16, [](int x, int y) {
        return Color4B{static_cast<uint8_t>(x * 16), static_cast<uint8_t>(255 - y * 16), 90,
                       static_cast<uint8_t>(60 + x * 12)};
    });
    Node* root = Node::create();
    Sprite* ramp = Sprite::create("ramp.png");
    ramp->setScale(2.3f); // about x 28..65, y 69..106: above the clip, under the top edge
    ramp->setPosition(46.3f, 87.6f);
    root->addChild(ramp);
    Sprite* before = Sprite::create("square.png");
    before->setColor({255, 0, 0});
    before->setScale(0.6f); // x 5..35, y 35..65
    before->setPosition(20, 50);
    root->addChild(before);
    ClippingNode* clipper = ClippingNode::create(square(50, true)); // x 25..75, y 25..75
    clipper->addChild(content());
    root->addChild(clipper);
    Sprite* after = Sprite::create("square.png");
    after->setColor({0, 0, 255});
    after->setOpacity(128);
    after->setScale(0.4f); // x 60..80, y 40..60
    after->setPosition(70, 50);
    root->addChild(after);
    auto insideClip = [](int x, int y) { return x >= 24 && x <= 75 && y >= 24 && y <= 75; };

    std::vector<Color4B> plain;
    for (bool clipped : {false, true, true, false, true, false, false}) {
        clipper->setVisible(clipped);
        render(root);
        const std::vector<Color4B> frame = renderer().readPixels(0, 0, Width, Height);
        if (plain.empty()) {
            plain = frame;
        }
        int differ = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const size_t i = static_cast<size_t>(y * Width + x);
                differ += !insideClip(x, y) && !(frame[i] == plain[i]) ? 1 : 0;
            }
        }
        EXPECT_EQ(differ, 0) << (clipped ? "clipped" : "plain") << " frame";
        EXPECT_TRUE(near(pixel(50, 30), clipped ? Green : Black)) << clipped;
        EXPECT_TRUE(near(pixel(30, 50), clipped ? Green : Red)) << clipped;
        EXPECT_TRUE(near(pixel(10, 50), Red)) << clipped;
        EXPECT_TRUE(near(pixel(78, 50), Color4B{0, 0, 128, 255})) << clipped;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ClippingTest, ::testing::Values(Target::Surface, Target::StencilFramebuffer),
                         [](const ::testing::TestParamInfo<Target>& param) {
                             return param.param == Target::Surface ? "Surface" : "StencilFramebuffer";
                         });

// A renderer that never started draws nothing and says nothing about stencils.
TEST(UninitialisedRenderer, RefusesClipsQuietly)
{
    std::vector<std::string> lines;
    const int sink = addLogSink([&lines](LogLevel, const std::string& line) { lines.push_back(line); });
    Renderer renderer;
    EXPECT_FALSE(renderer.beginStencil(true, 0.5f));
    renderer.beginClippedContent();
    renderer.endStencilClip();
    EXPECT_EQ(renderer.getStencilDepth(), 0);
    removeLogSink(sink);
    EXPECT_TRUE(lines.empty()) << lines.front();
}
