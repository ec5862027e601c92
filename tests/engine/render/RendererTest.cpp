/*
 * Draws small scenes and checks the pixels, draw counters and log lines that come out, covering
 * geometry, colour cascades, blending, batching, view mapping, PNG output and texture loading. The
 * geometry test works out its expected colours with its own arithmetic, so a mistake in the
 * engine's transforms cannot confirm itself. Tests on the shared fixture write their images first,
 * build a node tree, render it and then compare. The surface size test stands apart and makes its
 * own surface and renderer for each size.
 */
#include "RenderTestSupport.h"

#include "engine/director/Director.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"

#include <stb/stb_image.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <tuple>

using namespace engine;
using namespace rendertest;

namespace {

// Where a node with this pose puts things, worked out from first principles
// (clockwise degrees, y up) rather than through the engine's transforms.
struct Pose {
    Vec2 position;
    float rotation = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    // Measured in the node's unscaled units: an anchor of (0.5, 0.5) on a 20 x 12 picture is (10,
    // 6).
    Vec2 anchorInPoints;

    // The point in the node's own space that lands on `world`.
    Vec2 toLocal(const Vec2& world) const
    {
        // Undoes the pose from the outside in: position, rotation, scale, and last the anchor
        // shift. With a rotation of 90 and a scale of 1, a world offset of (0, -5) becomes (5, 0),
        // since a clockwise quarter turn points the node's x axis down. The scale must not be zero
        // on either axis; a negative one mirrors.
        const Vec2 d = world - position;
        const float r = rotation * std::numbers::pi_v<float> / 180.0f;
        const Vec2 unrotated{d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r)};
        return Vec2{unrotated.x / scale.x, unrotated.y / scale.y} + anchorInPoints;
    }
};

// The quadrant picture: colour by where a point lies in a w x h picture (y up).
Color4B quadrantColor(float x, float y, float w, float h)
{
    // A point exactly on a centre line counts as right or top. The coverage test skips pixels
    // close to those lines, so the tie does not decide a result there.
    const bool right = x >= w / 2;
    const bool top = y >= h / 2;
    return top ? (right ? Yellow : Blue) : (right ? Green : Red);
}

struct CoverageCase {
    const char* name;
    Vec2 anchor;
    Vec2 scale;
    float rotation;
    Vec2 position;
    // The default is an identity pose, so a case that gives {} has a parent that changes nothing.
    // The sprite's position is in this parent's space.
    Pose parent;
    bool flippedX = false;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const CoverageCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpriteCoverage : public RenderTest, public ::testing::WithParamInterface<CoverageCase> {};

} // namespace

// Every pixel clearly inside the transformed picture shows the right
// quadrant colour and every pixel clearly outside stays black.
TEST_P(SpriteCoverage, CoversExactlyTheTransformedRectangle)
{
    const CoverageCase& c = GetParam();
    constexpr int W = 20;
    constexpr int H = 12;
    // The file counts rows from the top while quadrantColor takes y upwards, so the row is turned
    // over at its centre: row 0 becomes 11.5 and row 11 becomes 0.5.
    writePng("quad.png", W, H, [](int x, int y) {
        return quadrantColor(static_cast<float>(x) + 0.5f, static_cast<float>(H - y) - 0.5f, W, H);
    });
    Node* parent = Node::create();
    parent->setPosition(c.parent.position);
    parent->setRotation(c.parent.rotation);
    parent->setScale(c.parent.scale.x, c.parent.scale.y);
    Sprite* sprite = Sprite::create("quad.png");
    ASSERT_NE(sprite, nullptr);
    // Nearest sampling keeps each texel's colour pure. With smoothing, neighbouring quadrants
    // would mix over a wider band than the margin below allows for.
    sprite->getTexture()->setAliasTexParameters();
    EXPECT_EQ(sprite->getContentSize(), Size(W, H));
    sprite->setAnchorPoint(c.anchor);
    sprite->setScale(c.scale.x, c.scale.y);
    sprite->setRotation(c.rotation);
    sprite->setPosition(c.position);
    sprite->setFlippedX(c.flippedX);
    parent->addChild(sprite);
    render(parent);

    const Pose child{c.position, c.rotation, c.scale, {c.anchor.x * W, c.anchor.y * H}};
    // The margin is in picture units, so a surface distance is divided by the smallest combined
    // scale. A scale of 1 gives 0.9; a scale of 2 gives 0.45, which is raised to 0.6. Multiplying
    // the scales axis by axis fits these cases because the only scaled parent is scaled evenly.
    const float scaleMin = std::min(std::fabs(c.scale.x * c.parent.scale.x), std::fabs(c.scale.y * c.parent.scale.y));
    // Pixels within about a pixel of an edge may go either way.
    const float margin = std::max(0.9f / scaleMin, 0.6f);
    // The rows are indexed with y up, so the first row of this buffer is the bottom of the
    // surface.
    const std::vector<Color4B> pixels = renderer().readPixels(0, 0, Width, Height);
    int inside = 0;
    int wrong = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const Vec2 world{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            // The parent is undone first, taking the pixel from the surface into the parent's
            // space, and then the sprite's own pose takes it into the picture.
            const Vec2 p = child.toLocal(c.parent.toLocal(world));
            // Signed distance to the nearest side or centre line, negative outside the picture. At
            // p = (10.3, 3) the smallest term is |10.3 - 10| = 0.3, so the pixel is skipped as too
            // close to a colour change. At p = (-5, 3) the result is -5, so the pixel is checked
            // and must be black.
            const float edge =
                std::min({p.x, W - p.x, p.y, H - p.y, std::fabs(p.x - W / 2.0f), std::fabs(p.y - H / 2.0f)});
            if (std::fabs(edge) < margin) {
                continue;
            }
            const bool in = p.x > 0 && p.x < W && p.y > 0 && p.y < H;
            // Flipping swaps the picture within its rectangle and leaves the rectangle where it
            // is, so only the colour lookup is mirrored: p.x = 3 reads the colour at 17, in the
            // right half.
            const Color4B expected = in ? quadrantColor(c.flippedX ? W - p.x : p.x, p.y, W, H) : Black;
            const Color4B got = pixels[static_cast<size_t>(y * Width + x)];
            inside += in ? 1 : 0;
            if (!near(got, expected)) {
                // Each wrong pixel is counted, but only the first five are printed, so a badly
                // placed picture does not flood the output.
                if (++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << describe(got) << ", expected "
                                  << describe(expected);
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // Without this, a pose that put the picture off the surface would pass on black pixels alone.
    EXPECT_GT(inside, 40) << "the case should put the picture on the surface";
}

// The mirrored cases use a negative scale, which reflects the whole node about its anchor, while
// the last case uses setFlippedX, which turns only the picture. The names become part of the test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Poses, SpriteCoverage,
    ::testing::Values(
        CoverageCase{"BottomLeftAnchor", {0, 0}, {1, 1}, 0, {10, 20}, {}},
        CoverageCase{"CentreScaled", {0.5f, 0.5f}, {2, 2}, 0, {50, 50}, {}},
        CoverageCase{"UnevenScaleRotated", {1, 0}, {1.5f, 3}, 30, {60, 30}, {}},
        CoverageCase{"MirroredByNegativeScale", {0.5f, 0}, {-2, 2}, 90, {50, 50}, {}},
        CoverageCase{"MirroredVertically", {0.25f, 0.75f}, {3, -2}, -20, {40, 50}, {}},
        CoverageCase{
            "InsideRotatedScaledParent", {0.5f, 0.5f}, {2, 1}, 15, {20, 10}, Pose{{40, 30}, 45, {1.5f, 1.5f}, {}}},
        CoverageCase{"FlippedInsideTheNode", {0.2f, 0.5f}, {2, 2}, 10, {40, 50}, {}, true}),
    [](const auto& param) { return std::string(param.param.name); });

namespace {

struct AppearanceCase {
    const char* name;
    uint8_t parentOpacity;
    bool cascadeOpacity;
    Color3B parentColor;
    bool cascadeColor;
    uint8_t childOpacity;
    Color3B childColor;
    // The colour after drawing over opaque black, which is why alpha is 255 even for faded
    // sprites. A parent and a child both at 128 give 128 * 128 / 255, about 64, in each channel.
    Color4B expected;
};

void PrintTo(const AppearanceCase& c, std::ostream* os)
{
    *os << c.name;
}

class Appearance : public RenderTest, public ::testing::WithParamInterface<AppearanceCase> {};

} // namespace

// A white picture on black shows exactly the displayed colour times the displayed opacity.
TEST_P(Appearance, ChildShowsDisplayedColourAndOpacity)
{
    const AppearanceCase& c = GetParam();
    writeSolidPng("white.png", 8, 8, White);
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(c.cascadeOpacity);
    parent->setCascadeColorEnabled(c.cascadeColor);
    Sprite* sprite = Sprite::create("white.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(50, 50);
    sprite->setOpacity(c.childOpacity);
    sprite->setColor(c.childColor);
    parent->addChild(sprite);
    // Set after adding, so the cascade has to reach a child that is already there.
    parent->setOpacity(c.parentOpacity);
    parent->setColor(c.parentColor);
    render(parent);
    const Color4B got = pixel(50, 50);
    EXPECT_TRUE(near(got, c.expected)) << describe(got) << " expected " << describe(c.expected);
}

// NoCascadeNoEffect has the same half-faded parent as OpacityCascades but with the flag off, so
// the child must stay fully white. In ColourTintsAndFades a blue tint at opacity 102 leaves 102 in
// the blue channel.
INSTANTIATE_TEST_SUITE_P(
    Cascades, Appearance,
    ::testing::Values(
        AppearanceCase{"OpacityCascades", 128, true, Color3B::White, false, 255, Color3B::White, {128, 128, 128, 255}},
        AppearanceCase{"OpacityMultiplies", 128, true, Color3B::White, false, 128, Color3B::White, {64, 64, 64, 255}},
        AppearanceCase{"NoCascadeNoEffect", 128, false, Color3B::White, false, 255, Color3B::White, White},
        AppearanceCase{"ColourCascades", 255, false, {255, 0, 0}, true, 255, Color3B::White, Red},
        AppearanceCase{"ColourTintsAndFades", 255, true, Color3B::White, false, 102, {0, 0, 255}, {0, 0, 102, 255}}),
    [](const auto& param) { return std::string(param.param.name); });

// Pictures with straight alpha in the file blend as the eye expects over
// whatever lies below (no dark fringes, no double multiply).
TEST_F(RenderTest, TranslucentPictureBlendsOverLayer)
{
    writeSolidPng("half_red.png", 8, 8, Color4B{255, 0, 0, 128});
    Node* root = Node::create();
    root->addChild(LayerColor::create(Color4B{0, 0, 255, 255}, Width, Height));
    Sprite* sprite = Sprite::create("half_red.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(50, 50);
    root->addChild(sprite);
    // Covers x and y from 0 to 20 in the corner, clear of the sprite around (50, 50), so each
    // blend is measured over plain blue. The pixel at (30, 30) lies under neither.
    LayerColor* halfWhite = LayerColor::create(Color4B{255, 255, 255, 64}, 20, 20);
    halfWhite->setPosition(0, 0);
    root->addChild(halfWhite);
    render(root);
    // Red is 255 * 128 / 255 = 128, and the blue layer keeps the remaining 127. Multiplying by
    // alpha twice would leave red near 64.
    EXPECT_TRUE(near(pixel(50, 50), Color4B{128, 0, 127, 255})) << describe(pixel(50, 50));
    // White at alpha 64 adds 64 to each channel and keeps 191 of the blue below, so blue comes
    // back to 255 while red and green stop at 64.
    EXPECT_TRUE(near(pixel(5, 5), Color4B{64, 64, 255, 255})) << describe(pixel(5, 5));
    EXPECT_TRUE(near(pixel(30, 30), Blue));
}

// Draw calls follow texture and blend changes in scene order, no more.
TEST_F(RenderTest, BatchesBySharedTextureAndBlend)
{
    writeSolidPng("a.png", 4, 4, Red);
    writeSolidPng("b.png", 4, 4, Green);
    struct Case {
        const char* name;
        std::vector<char> pictures; // 'a', 'b', 'L' (a colour layer), '+' ('a' drawn additive)
        uint32_t drawCalls;
    };
    // The expected number is the count of runs that share texture and blend mode. In a, a, L, a, a
    // the layer ends the first run and the sprites after it start a third, because merging them
    // across the layer would change the scene order.
    const Case cases[] = {
        {"one texture", std::vector<char>(200, 'a'), 1},
        {"two textures in runs", {'a', 'a', 'a', 'b', 'b', 'b'}, 2},
        {"alternating textures", {'a', 'b', 'a', 'b', 'a', 'b'}, 6},
        {"a layer splits a run", {'a', 'a', 'L', 'a', 'a'}, 3},
        {"layers batch together", {'L', 'L', 'L'}, 1},
        {"blend change splits", {'a', '+', 'a'}, 3},
        {"tinted and plain share a batch", {'a', 't', 'a'}, 1},
    };
    for (const Case& c : cases) {
        Node* root = Node::create();
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            const char kind = c.pictures[i];
            Node* node = nullptr;
            if (kind == 'L') {
                node = LayerColor::create(Color4B{0, 0, 255, 255}, 10, 10);
            } else {
                Sprite* sprite = Sprite::create(kind == 'b' ? "b.png" : "a.png");
                if (kind == '+') {
                    sprite->setBlendFunc(BlendFunc::Additive);
                }
                // A tint is expected to travel with the quad and not change the draw state, which
                // is why this kind shares a batch with plain sprites of the same picture.
                if (kind == 't') {
                    sprite->setColor({0, 0, 255});
                }
                node = sprite;
            }
            // The remainders keep node positions on the 100 x 100 surface even in the case with
            // 200 sprites: number 199 goes to (19, 59).
            node->setPosition(static_cast<float>(i % 90), static_cast<float>(i % 70));
            root->addChild(node);
        }
        render(root);
        // One renderer serves all the cases and nothing is reset by hand, so the counters have to
        // start again with each frame.
        EXPECT_EQ(renderer().getDrawCalls(), c.drawCalls) << c.name;
        EXPECT_EQ(renderer().getQuadsDrawn(), c.pictures.size()) << c.name;
    }
}

// Opaque white quads take a cheaper shader; a tinted one in the same batch
// must still show its tint, wherever it sits in the batch.
TEST_F(RenderTest, TintSurvivesInBatchOfPlainQuads)
{
    writeSolidPng("white.png", 10, 10, White);
    // Puts the tinted sprite first, in the middle and last in turn, so a choice of shader made
    // from only one end of the batch would be caught.
    for (int tinted = 0; tinted < 3; ++tinted) {
        Node* root = Node::create();
        for (int i = 0; i < 3; ++i) {
            Sprite* sprite = Sprite::create("white.png");
            sprite->setPosition(20.0f + 30.0f * static_cast<float>(i), 50);
            if (i == tinted) {
                sprite->setColor({255, 0, 0});
            }
            root->addChild(sprite);
        }
        render(root);
        // A single draw call proves that the tinted and plain quads really shared a batch. If they
        // had been split, the colour checks below would say nothing about mixed batches.
        EXPECT_EQ(renderer().getDrawCalls(), 1u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(near(pixel(20 + 30 * i, 50), i == tinted ? Red : White)) << tinted << " " << i;
        }
    }
}

// Hidden nodes and transparent ones cost nothing, and hidden subtrees are skipped whole.
TEST_F(RenderTest, HiddenAndTransparentNodesAreNotDrawn)
{
    writeSolidPng("a.png", 4, 4, Red);
    Node* root = Node::create();
    Sprite* hidden = Sprite::create("a.png");
    hidden->setVisible(false);
    // This child is visible by its own flag, so it can only be left out because its parent is
    // hidden.
    hidden->addChild(Sprite::create("a.png"));
    root->addChild(hidden);
    Sprite* transparent = Sprite::create("a.png");
    transparent->setOpacity(0);
    root->addChild(transparent);
    render(root);
    EXPECT_EQ(renderer().getQuadsDrawn(), 0u);
}

// The show-all mapping: the design area fills the viewport, bars stay black,
// and scissor clips land on the scaled pixels.
TEST_F(RenderTest, ViewMappingScalesDesignIntoViewport)
{
    ViewMapping view;
    view.frameSize = {Width, Height};
    view.designSize = {25, 50};
    view.update();
    // The scale is the smaller of 100 / 25 and 100 / 50, so 2. The viewport is then 50 x 100,
    // centred at x = (100 - 50) / 2 = 25. The pixel positions below rest on these values, so a
    // mismatch ends the test.
    ASSERT_FLOAT_EQ(view.scale, 2.0f);
    ASSERT_EQ(view.viewport, Rect(25, 0, 50, 100));
    renderer().setViewMapping(view);
    Node* root = Node::create();
    root->addChild(LayerColor::create(Color4B{255, 255, 255, 255}, 25, 50));
    LayerColor* corner = LayerColor::create(Color4B{255, 0, 0, 255}, 5, 5);
    // Design x 20..25 and y 45..50 land on pixels x 65..75 and y 90..100. The probe at (70, 95)
    // falls inside, and (64, 85) falls just outside.
    corner->setPosition(20, 45);
    root->addChild(corner);
    // A rectangular clip of design x 5..15, y 5..15: pixels x 35..55, y 10..30.
    LayerColor* window = LayerColor::create(Color4B{255, 255, 255, 255}, 10, 10);
    window->setPosition(5, 5);
    ClippingNode* clipper = ClippingNode::create(window);
    clipper->addChild(LayerColor::create(Color4B{0, 0, 255, 255}, 25, 50));
    root->addChild(clipper);
    render(root, {0.0f, 1.0f, 0.0f, 1.0f});
    // The frame is cleared to green, so a black bar shows that the clear colour stays within the
    // viewport. Coordinates here are surface pixels, since the design area is only 25 wide.
    EXPECT_TRUE(near(pixel(10, 50), Black)) << "bar";
    EXPECT_TRUE(near(pixel(90, 50), Black)) << "bar";
    EXPECT_TRUE(near(pixel(30, 50), White));
    EXPECT_TRUE(near(pixel(70, 95), Red));
    EXPECT_TRUE(near(pixel(64, 85), White));
    // The stencil is an upright rectangle, so the clip is expected to be done with a scissor box.
    EXPECT_EQ(renderer().getScissorClips(), 1u);
    // The probes sit on both sides of the clip's borders: columns 35 and 54 are the first and last
    // inside, 34 and 55 the first ones outside. Rows 10 and 29 are inside, 9 and 30 outside.
    for (const auto& [x, y, inside] : {std::tuple{35, 10, true},
                                       {54, 29, true},
                                       {34, 10, false},
                                       {55, 20, false},
                                       {40, 9, false},
                                       {40, 30, false}}) {
        EXPECT_TRUE(near(pixel(x, y), inside ? Blue : White)) << x << "," << y << " " << describe(pixel(x, y));
    }
}

// The offscreen surface comes in any size, and what is drawn fills exactly it.
TEST(OffscreenSurface, AnySizeDrawsAndReadsBack)
{
    // This test does not use the fixture, so it has to turn on fatal GL errors itself.
    gl::setErrorsFatal(true);
    for (const auto& [w, h] : {std::pair{1, 1}, {3, 7}, {640, 1136}, {257, 129}}) {
        auto surface = OffscreenSurface::create(w, h);
        ASSERT_TRUE(surface) << w << "x" << h;
        EXPECT_EQ(surface->getWidth(), w);
        // Declared after the surface, so it is destroyed first at the end of each pass, while the
        // surface still exists.
        Renderer renderer;
        ASSERT_TRUE(renderer.init());
        EXPECT_EQ(renderer.getSurfaceWidth(), w) << "taken from the viewport";
        EXPECT_EQ(renderer.getSurfaceHeight(), h);
        renderer.beginFrame({0.0f, 0.0f, 1.0f, 1.0f});
        // Covers only the bottom-left pixel. The opposite corner must then show the blue clear
        // colour, except at 1 x 1, where both corners are the same pixel.
        renderer.drawSolidRect(AffineTransform::identity(), Rect(0, 0, 1, 1), Color4B{255, 0, 0, 255});
        renderer.endFrame();
        // The readback follows the swap, so the drawn frame must still be readable after it.
        surface->swapBuffers();
        EXPECT_TRUE(near(renderer.readPixel(0, 0), Red)) << w << "x" << h;
        EXPECT_TRUE(near(renderer.readPixel(w - 1, h - 1), w == 1 ? Red : Blue)) << w << "x" << h;
        AutoreleasePool::getInstance().drain();
    }
    EXPECT_EQ(OffscreenSurface::create(0, 10), nullptr);
}

TEST_F(RenderTest, SavesTopRowFirstPng)
{
    Node* root = Node::create();
    LayerColor* top = LayerColor::create(Color4B{0, 0, 255, 255}, Width, Height / 2);
    top->setPosition(0, Height / 2);
    root->addChild(top);
    render(root, {1.0f, 0.0f, 0.0f, 1.0f});
    // The local node called root hides the fixture's method, so the call needs this->.
    const std::string path = (this->root() / "frame.png").string();
    ASSERT_TRUE(renderer().savePNG(path));
    int w = 0;
    int h = 0;
    int n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, Width);
    EXPECT_EQ(h, Height);
    // The file was loaded with four channels forced, hence the step of 4. Here y counts from the
    // top: row 10 lies in the blue upper half, and row 90 is ten rows from the bottom, where the
    // red clear colour shows.
    const auto at = [&](int x, int y) {
        const stbi_uc* p = data + (y * w + x) * 4;
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(at(10, 10), Blue)) << "the top row of the file is the top of the frame";
    EXPECT_TRUE(near(at(10, 90), Red));
    stbi_image_free(data);
    // The parent folder does not exist, so the save must report failure and not create it.
    EXPECT_FALSE(renderer().savePNG((this->root() / "no-such-folder" / "x.png").string()));
}

TEST_F(RenderTest, MissingImageGivesNoSpriteAndOneLine)
{
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(countLogged("missing.png"), 1u);
    // This file can be read but not decoded, so it fails at a later step than the missing one.
    // Each failure must still be reported by one line naming the file.
    writeFile("broken.png", "not a png");
    EXPECT_EQ(Sprite::create("broken.png"), nullptr);
    EXPECT_EQ(countLogged("broken.png"), 1u);
}

TEST_F(RenderTest, TextureCacheLoadsEachFileOnce)
{
    writeSolidPng("a.png", 4, 4, Red);
    Texture* first = TextureCache::getInstance()->addImage("a.png");
    ASSERT_NE(first, nullptr);
    // The same pointer coming back shows that the second request was answered from the cache.
    EXPECT_EQ(TextureCache::getInstance()->addImage("a.png"), first);
    Sprite* sprite = Sprite::create("a.png");
    EXPECT_EQ(sprite->getTexture(), first);
    TextureCache::getInstance()->removeTextureForKey("a.png");
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("a.png"), nullptr);
    // The sprite still holds it and still draws it.
    sprite->setPosition(50, 50);
    render(sprite);
    EXPECT_TRUE(near(pixel(50, 50), Red));
}
