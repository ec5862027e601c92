/*
 * Checks that a renderer's name selects the software tuning or none, and that this tuning does not
 * change what is drawn. The second test renders one node tree under both profiles and compares the
 * pixels, so the profile is all that differs between the two pictures.
 */
#include "RenderTestSupport.h"

#include "engine/render/ClippingNode.h"
#include "engine/render/DriverProfile.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;
using namespace rendertest;

TEST(DriverProfile, SoftwareRasterisersGetTheirTuningAndEverythingElseNone)
{
    struct Case {
        const char* renderer;
        bool software;
    };
    // The telling name may stand anywhere: it opens the first string but sits deep inside the
    // ANGLE one. An empty name must get no tuning.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
        {"Mali-G78", false},
        {"WebKit WebGL", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const DriverProfile profile = DriverProfile::forRenderer(c.renderer);
        EXPECT_EQ(profile.quadsPerDraw > 0, c.software) << c.renderer;
        EXPECT_EQ(profile.nearestForTexelExact, c.software) << c.renderer;
        EXPECT_EQ(profile.flushAroundScissors, c.software) << c.renderer;
        EXPECT_EQ(profile.primingDraw, c.software) << c.renderer;
        EXPECT_EQ(profile.copiesThroughMemory, c.software) << c.renderer;
    }
}

namespace {

class DriverProfileRenderTest : public RenderTest {};

} // namespace

// The tuning is for speed only: a frame of texel-exact and scaled pictures,
// many quads in one batch and a scissor comes out the same without it.
TEST_F(DriverProfileRenderTest, TheTuningLeavesThePictureAlone)
{
    writePng("ramp.png", 16, 16, [](int x, int y) {
        return Color4B{static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), 128,
                       static_cast<uint8_t>(128 + x * 8)};
    });
    Node* root = Node::create();
    // A 20 by 20 grid with a step of 5, so i = 27 lands at (35, 5). The 16-pixel translucent
    // pictures overlap, which makes the drawing order matter, and every third is scaled to about
    // 22 pixels, off the texel grid.
    for (int i = 0; i < 400; ++i) {
        Sprite* sprite = Sprite::create("ramp.png");
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(static_cast<float>(i % 20) * 5.0f, static_cast<float>(i / 20) * 5.0f);
        if (i % 3 == 0) {
            sprite->setScale(1.37f);
        }
        root->addChild(sprite);
    }
    // Unrotated and 48 pixels wide, spanning 26..74 both ways, so it clips by scissor; the count
    // checked after each render confirms that.
    Sprite* clip = Sprite::create("ramp.png");
    clip->setScale(3.0f);
    clip->setPosition(50, 50);
    ClippingNode* clipper = ClippingNode::create(clip);
    clipper->addChild(LayerColor::create(Color4B{0, 200, 0, 160}, Width, Height));
    root->addChild(clipper);

    std::vector<std::vector<Color4B>> pictures;
    for (const DriverProfile& profile : {DriverProfile::softwareRasteriser(), DriverProfile::gpu()}) {
        renderer().setDriverProfile(profile);
        render(root);
        EXPECT_EQ(renderer().getScissorClips(), 1u);
        pictures.push_back(renderer().readPixels(0, 0, Width, Height));
    }
    // The rasteriser's 2D path and its general one round a level or two apart.
    int worst = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        const Color4B& a = pictures[0][i];
        const Color4B& b = pictures[1][i];
        // The channel differences are ints and may be negative, 100 - 102 = -2, so the size is
        // taken before comparing.
        for (int d : {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}) {
            worst = std::max(worst, std::abs(d));
        }
    }
    EXPECT_LE(worst, 2);
}
