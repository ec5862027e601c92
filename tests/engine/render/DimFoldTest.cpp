/*
 * Draws each scene twice through the same renderer, with dim folding off and then on, and compares
 * both the pixels read back and the number of pixels covered. The pixels show that the picture
 * stays the same; the covered count shows whether a fold took place, since a folded dim leaves its
 * screenful undrawn. Scenes that must fold stand beside near misses that must not.
 */
#include "RenderTestSupport.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace engine;
using namespace rendertest;

namespace {

// A full-screen black dim drawn over a frame still batched darkens the batch
// instead of covering every pixel again: the picture stays the one drawn with
// the dim as given, within rounding, and a dim that cannot be folded is drawn.
class DimFoldTest : public RenderTest {
protected:
    using Frame = std::function<void(Renderer&)>;

    struct Drawn {
        std::vector<Color4B> pixels;
        double covered = 0.0;
    };

    // Both switches are set ahead of beginFrame, and fold is given on each call, so no run
    // inherits the setting of the one before.
    Drawn draw(const Frame& frame, bool fold)
    {
        renderer().setFoldDims(fold);
        renderer().setCountPixels(true);
        renderer().beginFrame();
        frame(renderer());
        renderer().endFrame();
        return {renderer().readPixels(0, 0, Width, Height), renderer().getPixelsCovered()};
    }

    // As a colour layer draws itself, or with a blend of its own.
    static void rect(Renderer& r, float x, float y, float w, float h, Color4B color)
    {
        r.drawSolidRect(AffineTransform::identity(), Rect(x, y, w, h), color);
    }
    static void rect(Renderer& r, float x, float y, float w, float h, Color4B color, const BlendFunc& blend)
    {
        r.drawSolidQuad(QuadVertices::fromRect(AffineTransform::identity(), Rect(x, y, w, h), Rect(), color), blend);
    }

    // The largest difference in a single channel of a single pixel: {10, 0, 0, 255} against {8, 1,
    // 0, 255} gives 2. Both pictures must have the same size, as b is indexed by the length of a.
    static int mostApart(const Drawn& a, const Drawn& b)
    {
        int most = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) {
            const Color4B& p = a.pixels[i];
            const Color4B& q = b.pixels[i];
            most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
        return most;
    }
};

} // namespace

TEST_F(DimFoldTest, TheFoldedDimShowsThePictureOfTheDrawnOne)
{
    // Alpha 204 is 0.8 of 255, so the dim leaves a fifth of what lies under it: 200 becomes 40.
    const Color4B dim{0, 0, 0, 204};
    const double screen = static_cast<double>(Width) * Height;
    // What comes before the dim: opaque, blended and multiplied runs, one in a scissor.
    const Frame scene = [](Renderer& r) {
        rect(r, 0, 0, 100, 100, {200, 40, 90, 255}, BlendFunc::Disable);
        rect(r, 10, 10, 60, 60, {0, 255, 0, 128});
        // Source times destination: red and blue are about halved, green is kept.
        rect(r, 50, 0, 20, 100, {128, 255, 128, 255}, {BlendFunc::DstColor, BlendFunc::Zero});
        r.pushScissor(Rect(0, 60, 40, 20));
        rect(r, 0, 0, 100, 100, {255, 255, 0, 200});
        r.popScissor();
    };
    struct Case {
        const char* name;
        Frame frame;
        bool folds;
    };
    const Case cases[] = {
        {"over the whole area, then more on top",
         [&](Renderer& r) {
             scene(r);
             rect(r, 0, 0, 100, 100, dim);
             rect(r, 40, 40, 20, 20, {255, 255, 255, 255}, BlendFunc::Disable);
         },
         true},
        {"two dims, one over the other",
         [&](Renderer& r) {
             scene(r);
             rect(r, -10, -10, 120, 120, dim);
             rect(r, 0, 0, 100, 100, {0, 0, 0, 100});
         },
         true},
        {"over part of the area",
         [&](Renderer& r) {
             scene(r);
             // One row of the 100 stays uncovered, and darkening the batch would darken that row
             // too.
             rect(r, 0, 0, 100, 99, dim);
         },
         false},
        {"inside a scissor",
         [&](Renderer& r) {
             scene(r);
             // This scissor spans the whole area, so the case pins down that an active scissor
             // alone rules the fold out.
             r.pushScissor(Rect(0, 0, 100, 100));
             rect(r, 0, 0, 100, 100, dim);
             r.popScissor();
         },
         false},
        {"after a stencil clip",
         [&](Renderer& r) {
             scene(r);
             ASSERT_TRUE(r.beginStencil(false, 1.0f));
             rect(r, 0, 0, 50, 50, {255, 255, 255, 255});
             r.beginClippedContent();
             rect(r, 0, 0, 100, 100, {0, 0, 255, 255});
             r.endStencilClip();
             rect(r, 0, 0, 100, 100, dim);
         },
         false},
        {"over added light, which saturates",
         [&](Renderer& r) {
             scene(r);
             // Blue 90 plus 200 clamps to 255, which the dim takes to 51. Darkening both parts
             // first would give 18 + 40 = 58, too far off for the tolerance.
             rect(r, 30, 30, 50, 20, {60, 60, 200, 255}, BlendFunc::Additive);
             rect(r, 0, 0, 100, 100, dim);
         },
         false},
        {"a grey veil is not a dim",
         [&](Renderer& r) {
             scene(r);
             // Grey adds light of its own, which scaling down the batched colours cannot
             // reproduce.
             rect(r, 0, 0, 100, 100, {10, 10, 10, 204});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn given = draw(c.frame, false);
        const Drawn folded = draw(c.frame, true);
        EXPECT_LE(mostApart(given, folded), 2);
        if (c.folds) {
            // Saving nearly a screenful means that at least one full dim was not drawn.
            EXPECT_LT(folded.covered, given.covered - 0.99 * screen);
        } else {
            // With no fold both runs must do the same work, so no rounding is allowed for here.
            EXPECT_EQ(folded.covered, given.covered);
            EXPECT_EQ(mostApart(given, folded), 0);
        }
    }
    // The scissored run kept its scissor inside the batch: nothing of it outside.
    const Drawn drawn = draw(cases[0].frame, true);
    // Column 20 at row 85 lies above the scissor (y 60..80) and at row 70 within it. The yellow
    // lifts green there from 40 to about 209, or 8 against 42 once dimmed.
    const Color4B outside = drawn.pixels[static_cast<size_t>(85 * Width + 20)];
    const Color4B inside = drawn.pixels[static_cast<size_t>(70 * Width + 20)];
    EXPECT_NE(outside.r, inside.r);
    EXPECT_GT(inside.g, outside.g);
}
