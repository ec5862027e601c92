#include "RenderTestSupport.h"

#include "engine/director/Director.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DriverProfile.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/TransitionFade.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace engine;
using namespace rendertest;

namespace {

// A scene (a red box, a white square) under an 80 % dim with a green board
// on it; the dim keeps what is under it as one picture.
class BackdropCacheTest : public DirectorRenderTest {
protected:
    void SetUp() override
    {
        DirectorRenderTest::SetUp();
        // Every frame drawn, so each one shows what the cache does.
        director()->setKeepUnchangedFrames(false);
        Scene* scene = Scene::create();
        m_Box = LayerColor::create(Color4B{255, 0, 0, 255}, 20, 20);
        m_Box->setPosition(10, 10);
        scene->addChild(m_Box);
        Sprite* square = Sprite::create("square.png");
        square->setPosition(70, 70);
        scene->addChild(square);
        m_Overlay = LayerColor::create(Color4B{0, 0, 0, 204}, Width, Height);
        m_Overlay->setCachesBackdrop(true);
        LayerColor* board = LayerColor::create(Color4B{0, 255, 0, 255}, 20, 20);
        board->setPosition(40, 10);
        m_Overlay->addChild(board);
        scene->addChild(m_Overlay);
        m_Scene = scene;
        m_Driver->runScene(scene);
    }

    std::vector<Color4B> picture() { return renderer().readPixels(0, 0, Width, Height); }

    // Most levels apart in any channel.
    static int farthest(const std::vector<Color4B>& a, const std::vector<Color4B>& b)
    {
        int most = a.size() == b.size() ? 0 : 255;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            most = std::max({most, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b),
                             std::abs(a[i].a - b[i].a)});
        }
        return most;
    }

    // The picture drawn whole, without the cache.
    std::vector<Color4B> uncached()
    {
        renderer().setCacheBackdrops(false);
        m_Driver->step();
        std::vector<Color4B> whole = picture();
        renderer().setCacheBackdrops(true);
        return whole;
    }

    Scene* m_Scene = nullptr;
    LayerColor* m_Box = nullptr;
    LayerColor* m_Overlay = nullptr;
};

} // namespace

// The scene is copied once, then drawn from the copy, and every frame looks
// as the scene drawn whole but for the dim's rounding.
TEST_F(BackdropCacheTest, TheCachedPictureMatchesTheWholeOne)
{
    const std::vector<Color4B> whole = uncached();
    EXPECT_FALSE(renderer().isHoldingBackdrop());
    m_Driver->step();
    EXPECT_EQ(renderer().getBackdropCopies(), 1u);
    EXPECT_TRUE(renderer().isHoldingBackdrop());
    EXPECT_LE(farthest(picture(), whole), 2);
    for (int i = 0; i < 3; ++i) {
        m_Driver->step();
        EXPECT_EQ(renderer().getBackdropCopies(), 0u);
        EXPECT_LE(farthest(picture(), whole), 2);
        // One quad for the scene, one for the board: the dim folded into the first.
        EXPECT_EQ(renderer().getQuadsDrawn(), 2u);
    }
    EXPECT_TRUE(near(pixel(15, 15), Color4B{51, 0, 0, 255})) << describe(pixel(15, 15));
    EXPECT_TRUE(near(pixel(45, 15), Green)) << describe(pixel(45, 15));
}

// Drawn from the copy with the dim as given, a picture of many colours is
// the one drawn whole to the level: every row and channel of the surface
// lands in its place, across the strips the copy goes in.
TEST_F(BackdropCacheTest, TheCopyIsTheSurfaceExactly)
{
    renderer().setFoldDims(false);
    for (int i = 0; i < 5; ++i) {
        LayerColor* band =
            LayerColor::create(Color4B{static_cast<uint8_t>(40 * i + 30), static_cast<uint8_t>(200 - 45 * i),
                                       static_cast<uint8_t>(17 * i), 255},
                               static_cast<float>(Width), 9);
        band->setPosition(0, static_cast<float>(20 * i + 2));
        m_Scene->addChild(band, -1);
    }
    m_Box->setPosition(10, 55); // across the first strip's last row
    for (const DriverProfile& profile : {DriverProfile::softwareRasteriser(), DriverProfile::gpu()}) {
        renderer().setDriverProfile(profile);
        const std::vector<Color4B> whole = uncached();
        m_Driver->step();
        EXPECT_EQ(renderer().getBackdropCopies(), 1u);
        m_Driver->step();
        EXPECT_EQ(renderer().getBackdropCopies(), 0u);
        EXPECT_TRUE(renderer().isHoldingBackdrop());
        EXPECT_EQ(farthest(picture(), whole), 0) << (profile.copiesThroughMemory ? "through memory" : "on the GPU");
    }
    renderer().setFoldDims(true);
}

// A change under the overlay is copied at once and shows; a scene that
// moves every frame is drawn whole until it stands still, then copied; a
// change in the overlay alone keeps the copy.
TEST_F(BackdropCacheTest, AChangeBelowRedrawsThePicture)
{
    m_Driver->step(3);
    EXPECT_EQ(renderer().getBackdropCopies(), 0u);
    for (int y = 30; y <= 60; y += 10) {
        m_Box->setPosition(10, static_cast<float>(y));
        m_Driver->step();
        EXPECT_EQ(renderer().getBackdropCopies(), y == 30 ? 1u : 0u) << "at y " << y;
        EXPECT_TRUE(near(pixel(15, y + 5), Color4B{51, 0, 0, 255})) << describe(pixel(15, y + 5));
        EXPECT_TRUE(near(pixel(15, 15), Black)) << describe(pixel(15, 15));
    }
    m_Driver->step();
    EXPECT_EQ(renderer().getBackdropCopies(), 1u);
    EXPECT_TRUE(near(pixel(15, 65), Color4B{51, 0, 0, 255})) << describe(pixel(15, 65));
    m_Driver->step();
    EXPECT_EQ(renderer().getBackdropCopies(), 0u);
    m_Overlay->getChildren().front()->setPosition(40, 60);
    m_Driver->step();
    EXPECT_EQ(renderer().getBackdropCopies(), 0u);
    EXPECT_TRUE(near(pixel(45, 65), Green)) << describe(pixel(45, 65));
    EXPECT_LE(farthest(picture(), uncached()), 2);
}

// An idle animation under the overlay swaps between two pictures: each is
// copied once, then both are drawn from their copies, and each looks right.
// A third picture takes the place of the one drawn least lately.
TEST_F(BackdropCacheTest, AScenePacingBetweenTwoPicturesKeepsBoth)
{
    auto copiesAt = [this](int y) {
        m_Box->setPosition(10, static_cast<float>(y));
        unsigned copies = 0;
        for (int frame = 0; frame < 3; ++frame) {
            m_Driver->step();
            copies += renderer().getBackdropCopies();
            EXPECT_TRUE(near(pixel(15, y + 5), Color4B{51, 0, 0, 255})) << "at y " << y;
        }
        return copies;
    };
    m_Driver->step();
    EXPECT_EQ(copiesAt(50), 1u);
    for (int swap = 0; swap < 4; ++swap) {
        EXPECT_EQ(copiesAt(swap % 2 == 0 ? 10 : 50), 0u) << "swap " << swap;
        EXPECT_TRUE(near(pixel(15, swap % 2 == 0 ? 55 : 15), Black));
    }
    EXPECT_EQ(copiesAt(30), 1u);
    EXPECT_EQ(copiesAt(50), 0u);
    EXPECT_EQ(copiesAt(10), 1u);
    EXPECT_LE(farthest(picture(), uncached()), 2);
}

// The picture goes with the overlay; an overlay inside a clip draws the
// scene whole (the copy would hold the clip's half-drawn state).
TEST_F(BackdropCacheTest, ReleasedWhenTheOverlayGoesAndNotTakenInAClip)
{
    m_Driver->step();
    ASSERT_TRUE(renderer().isHoldingBackdrop());
    m_Overlay->removeFromParent();
    m_Driver->step();
    EXPECT_FALSE(renderer().isHoldingBackdrop());
    EXPECT_TRUE(near(pixel(15, 15), Red)) << describe(pixel(15, 15));

    ClippingNode* clip = ClippingNode::create(LayerColor::create(Color4B{255, 255, 255, 255}, 50, 100));
    m_Scene->addChild(clip);
    m_Overlay = LayerColor::create(Color4B{0, 0, 0, 204}, Width, Height);
    m_Overlay->setCachesBackdrop(true);
    clip->addChild(m_Overlay);
    m_Driver->step(3);
    EXPECT_FALSE(renderer().isHoldingBackdrop());
    EXPECT_EQ(renderer().getBackdropCopies(), 0u);
    EXPECT_TRUE(near(pixel(15, 15), Color4B{51, 0, 0, 255})) << describe(pixel(15, 15));
    EXPECT_TRUE(near(pixel(75, 75), White)) << describe(pixel(75, 75));
}

// A scene fading out keeps no picture under its overlay, while it still shows.
TEST_F(BackdropCacheTest, NoPictureIsHeldWhileTheSceneFadesOut)
{
    m_Driver->step();
    ASSERT_TRUE(renderer().isHoldingBackdrop());
    director()->replaceScene(TransitionFade::create(1.0f, [] { return Scene::create(); }));
    m_Driver->step();
    EXPECT_FALSE(renderer().isHoldingBackdrop());
    EXPECT_EQ(renderer().getBackdropCopies(), 0u);
    EXPECT_TRUE(near(pixel(45, 15), Green, 60)) << describe(pixel(45, 15));
    EXPECT_TRUE(renderer().cachesBackdrops());
}
