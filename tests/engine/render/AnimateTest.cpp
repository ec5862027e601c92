/*
 * Checks that an action steps a sprite through the frames of an animation by elapsed time, and
 * which frame stays on the sprite afterwards. The fixture writes one atlas with its plist and
 * loads both into the shared frame cache, so the tests name frames by string and compare the
 * sprite with the cached frame. An action is started on its target before it is stepped, and step
 * takes the time since the previous call, not a running total. One test also renders and reads
 * back a pixel.
 */
#include "RenderTestSupport.h"
#include "SheetTestSupport.h"

#include "engine/render/Animate.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

using namespace engine;
using namespace rendertest;

namespace {

class AnimateTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Each walk frame has one solid colour, so a single pixel tells them apart: walk_0 takes
        // columns 0-15 (red), walk_1 16-31 (green), walk_2 32-47 (blue). The stand frame is blue
        // too, but 8 x 8, so its size sets it apart.
        writePng("anim/atlas.png", 64, 32, [](int x, int) { return x < 16 ? Red : x < 32 ? Green : Blue; });
        writeFile("anim/walk.plist",
                  makePlist("atlas.png", {SheetFrame{"walk_0.png", Rect(0, 0, 16, 16), {}, false, Size(16, 16)},
                                          SheetFrame{"walk_1.png", Rect(16, 0, 16, 16), {}, false, Size(16, 16)},
                                          SheetFrame{"walk_2.png", Rect(32, 0, 16, 16), {}, false, Size(16, 16)},
                                          SheetFrame{"stand.png", Rect(48, 0, 8, 8), {}, false, Size(8, 8)}}));
        // A fatal failure here keeps the test body from running without its frames.
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("anim/walk.plist"));
    }

    static SpriteFrame* frame(const std::string& name)
    {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
};

} // namespace

// Frames change on the delay boundaries, loops start over at the first
// frame, and the last frame stays when the action ends.
TEST_F(AnimateTest, ShowsFramesByElapsedTime)
{
    Animation* animation =
        Animation::createWithSpriteFrameNames({"walk_0.png", "walk_1.png", "missing.png", "walk_2.png"}, 0.1f, 2);
    ASSERT_EQ(animation->getFrames().size(), 3u) << "an unknown name is left out";
    EXPECT_EQ(countLogged("missing.png"), 1u);
    // Three frames of 0.1 s make one loop, as the missing name adds no time; two loops give the
    // action 0.6 s.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    Animate* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);

    // The animation does not contain stand.png, so walk_0 showing after a step of 0 s proves that
    // the action set it.
    Sprite* sprite = Sprite::createWithSpriteFrameName("stand.png");
    animate->startWithTarget(sprite);
    struct Step {
        float dt;
        const char* frame;
    };
    // Sixtieth-second frames add up to the boundaries only approximately, as in play.
    const Step steps[] = {{0.0f, "walk_0.png"},  {0.05f, "walk_0.png"}, {0.05f, "walk_1.png"},
                          {0.15f, "walk_2.png"}, {0.05f, "walk_0.png"}, {1.0f / 60, "walk_0.png"},
                          {0.1f, "walk_1.png"},  {0.15f, "walk_2.png"}, {0.05f, "walk_2.png"}};
    // The sums run 0, 0.05, 0.1, 0.25, 0.3, 0.317, 0.417, 0.567 and 0.617 s: the second loop
    // begins at 0.3, and the last step passes 0.6, where walk_2 must stay instead of wrapping to
    // walk_0.
    float elapsed = 0.0f;
    for (const Step& s : steps) {
        animate->step(s.dt);
        elapsed += s.dt;
        EXPECT_TRUE(sprite->isFrameDisplayed(frame(s.frame))) << "at " << elapsed << " s, expected " << s.frame;
    }
    EXPECT_TRUE(animate->isDone());
    animate->stop();
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("walk_2.png")));
    EXPECT_EQ(sprite->getContentSize(), Size(16, 16));
}

TEST_F(AnimateTest, RestoresOriginalFrameWhenAsked)
{
    Animation* animation = Animation::createWithSpriteFrameNames({"walk_0.png", "walk_1.png"}, 0.1f);
    animation->setRestoreOriginalFrame(true);
    Sprite* sprite = Sprite::createWithSpriteFrameName("stand.png");
    Animate* animate = Animate::create(animation);
    animate->startWithTarget(sprite);
    // 0.15 s lies within the second frame (0.1 to 0.2 s), so stop interrupts the action before its
    // end.
    animate->step(0.15f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("walk_1.png")));
    animate->stop();
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("stand.png")));
    // The size has to come back with the frame, from 16 x 16 to 8 x 8.
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
}

// What the eye sees follows the frame: the sprite's pixels change colour.
TEST_F(AnimateTest, DrawnPictureFollowsTheFrame)
{
    Animation* animation = Animation::createWithSpriteFrameNames({"walk_0.png", "walk_1.png", "walk_2.png"}, 0.2f);
    Sprite* sprite = Sprite::createWithSpriteFrameName("walk_0.png");
    sprite->setPosition(50, 50);
    Animate* animate = Animate::create(animation);
    animate->startWithTarget(sprite);
    // The sums 0, 0.2 and 0.4 s each land on the start of a frame.
    for (const auto& [dt, color] : {std::pair{0.0f, Red}, {0.2f, Green}, {0.2f, Blue}}) {
        animate->step(dt);
        render(sprite);
        EXPECT_TRUE(near(pixel(50, 50), color)) << describe(pixel(50, 50));
    }
}

TEST_F(AnimateTest, NonSpriteTargetIsReportedNotCrashed)
{
    Animation* animation = Animation::createWithSpriteFrameNames({"walk_0.png"}, 0.1f);
    Animate* animate = Animate::create(animation);
    Node* node = Node::create();
    animate->startWithTarget(node);
    animate->step(0.2f);
    animate->stop();
    // The start logs once; step and stop must cope without a usable target and add no second
    // entry.
    EXPECT_EQ(countLogged("function:startWithTarget"), 1u);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}
