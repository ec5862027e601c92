#include "RenderTestSupport.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

#include <cstdlib>
#include <string>
#include <utility>

using namespace engine;
using namespace rendertest;

namespace {

constexpr int ArchWidth = 192;
constexpr int ArchHeight = 160;

// An arch: an opaque left pillar, a translucent right one, a beam whose
// alpha falls off, one lone texel in the clear middle.
Color4B archPixel(int x, int y)
{
    if (x < 40) {
        return {200, 60, 40, 255};
    }
    if (x >= 152) {
        return {40, 200, 60, 128};
    }
    if (y < 32) {
        return {240, 240, 40, static_cast<uint8_t>(255 - y * 7)};
    }
    if (x == 100 && y == 100) {
        return {255, 255, 255, 255};
    }
    return Clear;
}

} // namespace

// Which pictures count as opaque: the ring around a region counts too, as
// linear filtering reaches it; the texture's edge repeats itself.
TEST_F(RenderTest, OpaqueRegionsIncludeTheRingLinearFilteringReaches)
{
    writePng("holes.png", 16, 16, [](int x, int y) { return x == 8 && y == 8 ? Color4B{0, 0, 0, 254} : Red; });
    Texture* texture = TextureCache::getInstance()->addImage("holes.png");
    ASSERT_NE(texture, nullptr);
    struct Case {
        Rect rect;
        bool opaque;
    };
    const Case cases[] = {
        {Rect(0, 0, 16, 16), false}, // holds the translucent texel
        {Rect(0, 0, 8, 8), false},   // its ring reaches (8, 8)
        {Rect(0, 0, 7, 7), true},    // the ring ends at (7, 7)
        {Rect(10, 10, 6, 6), true},  // up to the texture's edge
        {Rect(9, 0, 7, 16), false},  // the ring reaches column 8
        {Rect(0, 0, 0, 4), false},   // empty
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texture->isOpaque(c.rect), c.opaque)
            << c.rect.origin.x << "," << c.rect.origin.y << " " << c.rect.size.width << "x" << c.rect.size.height;
    }
}

// A large, mostly clear picture is drawn in parts that leave the clear cells
// out; on the screen it must look exactly like the one quad it replaces, at
// any position, scale, flip, opacity and tint: no seam drawn twice, no pixel
// lost, no clear cell that should have shown something.
TEST_F(RenderTest, PicturePartsLookLikeTheWholeQuad)
{
    writePng("arch.png", ArchWidth, ArchHeight, archPixel);
    struct Case {
        const char* name;
        Vec2 position;
        float scaleX;
        float scaleY;
        bool flipped; // both ways
        uint8_t opacity;
        Color3B tint;
    };
    const Case cases[] = {
        {"half size, off the pixel grid", {50.3f, 49.7f}, 0.5f, 0.5f, false, 255, {255, 255, 255}},
        {"shrunk unevenly", {47.0f, 52.25f}, 0.37f, 0.61f, false, 255, {255, 255, 255}},
        {"enlarged, partly off screen", {30.0f, 40.0f}, 1.3f, 1.1f, false, 255, {255, 255, 255}},
        {"flipped both ways", {50.5f, 50.5f}, 0.45f, 0.55f, true, 255, {255, 255, 255}},
        {"translucent and tinted", {50.0f, 50.0f}, 0.5f, 0.5f, false, 128, {255, 128, 0}},
    };
    for (const Case& c : cases) {
        Node* root = Node::create();
        root->addChild(LayerColor::create(Color4B{30, 60, 90, 255}, Width, Height));
        Sprite* sprite = Sprite::create("arch.png");
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(c.position);
        sprite->setScaleX(c.scaleX);
        sprite->setScaleY(c.scaleY);
        sprite->setFlippedX(c.flipped);
        sprite->setFlippedY(c.flipped);
        sprite->setOpacity(c.opacity);
        sprite->setColor(c.tint);
        root->addChild(sprite);
        render(root);
        EXPECT_GT(renderer().getQuadsDrawn(), 3u) << c.name << ": the picture was not drawn in parts";
        const std::vector<Color4B> parts = renderer().readPixels(0, 0, Width, Height);

        // The same picture as one quad, straight through the renderer.
        const Color4B color{c.tint.r, c.tint.g, c.tint.b, c.opacity};
        QuadVertices whole =
            QuadVertices::fromRect(sprite->getNodeToParentTransform(), sprite->getQuadRect(), Rect(0, 0, 1, 1), color);
        if (c.flipped) {
            std::swap(whole.bl.u, whole.br.u);
            std::swap(whole.tl.u, whole.tr.u);
            std::swap(whole.bl.v, whole.tl.v);
            std::swap(whole.br.v, whole.tr.v);
        }
        renderer().beginFrame();
        renderer().drawSolidRect(AffineTransform::identity(), Rect(0, 0, Width, Height), Color4B{30, 60, 90, 255});
        renderer().drawQuad(sprite->getTexture(), whole);
        renderer().endFrame();
        const std::vector<Color4B> quad = renderer().readPixels(0, 0, Width, Height);

        int worst = 0;
        for (size_t i = 0; i < quad.size(); ++i) {
            worst = std::max({worst, std::abs(parts[i].r - quad[i].r), std::abs(parts[i].g - quad[i].g),
                              std::abs(parts[i].b - quad[i].b)});
        }
        // Interpolating the texture coordinates from the parts' corners rounds a shade apart at most.
        EXPECT_LE(worst, 1) << c.name;
    }
}
