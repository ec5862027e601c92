#include "RenderTestSupport.h"

#include "engine/actions/Delay.h"
#include "engine/actions/Move.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <functional>

using namespace engine;
using namespace rendertest;

namespace {

// A screen whose picture stays put is drawn once and then left on the
// surface; whatever changes it brings the drawing back, for as long as it
// changes.
class FrameKeepTest : public DirectorRenderTest {
protected:
    void SetUp() override
    {
        DirectorRenderTest::SetUp();
        buildScene();
    }

    // A red box at (10..30, 10..30) and a white square about (70, 70); the
    // scene's first frame is drawn.
    void buildScene()
    {
        Scene* scene = Scene::create();
        m_Box = LayerColor::create(Color4B{255, 0, 0, 255}, 20, 20);
        m_Box->setPosition(10, 10);
        scene->addChild(m_Box);
        m_Sprite = Sprite::create("square.png");
        m_Sprite->setPosition(70, 70);
        scene->addChild(m_Sprite);
        m_Driver->runScene(scene);
    }

    // Steps one frame; whether it drew.
    bool stepDraws()
    {
        m_Driver->step();
        return director()->isFrameDrawn();
    }

    LayerColor* m_Box = nullptr;
    Sprite* m_Sprite = nullptr;
};

} // namespace

TEST_F(FrameKeepTest, AnUnchangedScreenIsKeptAndAnyChangeDrawsIt)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        Color4B at15;
    };
    const Case cases[] = {
        {"moved by code", [this] { m_Box->setPosition(40, 40); }, Black},
        {"hidden", [this] { m_Box->setVisible(false); }, Black},
        {"recoloured",
         [this] {
             m_Box->setColor(Color3B{0, 255, 0});
         },
         Green},
        {"a touch",
         [this] {
             m_Driver->touchBegin({90, 90});
         },
         Red},
        {"a texture's filter", [this] { m_Sprite->getTexture()->setAliasTexParameters(); }, Red},
        {"a redraw asked for", [] { director()->requestRedraw(); }, Red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildScene();
        EXPECT_FALSE(stepDraws());
        const uint64_t kept = renderer().getFramesKept();
        EXPECT_FALSE(stepDraws());
        EXPECT_EQ(renderer().getFramesKept(), kept + 1);
        // The surface still holds the picture.
        EXPECT_TRUE(near(pixel(15, 15), Red)) << describe(pixel(15, 15));
        c.change();
        EXPECT_TRUE(stepDraws());
        EXPECT_TRUE(near(pixel(15, 15), c.at15)) << describe(pixel(15, 15));
        EXPECT_FALSE(stepDraws());
    }
}

// An action that moves something draws every frame it steps; once it has
// stopped, the frames are kept again within a few frames.
TEST_F(FrameKeepTest, AnActionDrawsWhileItChangesThePicture)
{
    EXPECT_FALSE(stepDraws());
    m_Box->runAction(MoveBy::create(0.1f, Vec2(30, 0)));
    int drawn = 0;
    for (int i = 0; i < 6; ++i) {
        drawn += stepDraws() ? 1 : 0;
    }
    EXPECT_EQ(drawn, 6);
    m_Driver->step(12);
    EXPECT_FALSE(stepDraws());
    EXPECT_TRUE(near(pixel(45, 15), Red)) << describe(pixel(45, 15));
    EXPECT_TRUE(near(pixel(15, 15), Black)) << describe(pixel(15, 15));
}

// Actions that step without changing the picture (a wait, a move by nothing)
// leave it on the surface; when one of them starts to move again, it is drawn.
TEST_F(FrameKeepTest, AnActionThatChangesNothingIsKept)
{
    EXPECT_FALSE(stepDraws());
    m_Box->runAction(RepeatForever::create(Sequence::create(
        {DelayTime::create(0.5f), MoveBy::create(0.1f, Vec2(30, 0)), MoveBy::create(0.1f, Vec2(-30, 0))})));
    int drawn = 0;
    for (int i = 0; i < 25; ++i) {
        drawn += stepDraws() ? 1 : 0;
    }
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(near(pixel(15, 15), Red)) << describe(pixel(15, 15));
    // Through both moves every frame shows the box where it is, whether the
    // frame was walked first or not, and some of them are drawn.
    drawn = 0;
    for (int i = 0; i < 20; ++i) {
        drawn += stepDraws() ? 1 : 0;
        const float x = m_Box->getPositionX();
        EXPECT_TRUE(near(pixel(static_cast<int>(x) + 10, 15), Red)) << "at x " << x << " frame " << i;
    }
    EXPECT_GE(drawn, 10);
}

// Kept frames still run the game: its timers and updates go on every frame.
TEST_F(FrameKeepTest, TimersRunInKeptFrames)
{
    int ticks = 0;
    m_Box->schedule([&ticks](float) { ++ticks; }, 0.0f, "tick");
    m_Driver->step(10);
    EXPECT_EQ(ticks, 10);
    EXPECT_FALSE(director()->isFrameDrawn());
    const uint64_t frames = director()->getTotalFrames();
    m_Driver->step(5);
    EXPECT_EQ(director()->getTotalFrames(), frames + 5);
    EXPECT_EQ(ticks, 15);
}

// A benchmark of drawing turns keeping off; drawScene() always draws.
TEST_F(FrameKeepTest, KeepingOffOrAnExplicitDrawDrawsEveryTime)
{
    EXPECT_FALSE(stepDraws());
    director()->setKeepUnchangedFrames(false);
    EXPECT_TRUE(stepDraws());
    EXPECT_TRUE(stepDraws());
    director()->setKeepUnchangedFrames(true);
    EXPECT_FALSE(stepDraws());
    const uint64_t kept = renderer().getFramesKept();
    renderer().beginFrame();
    renderer().endFrame(); // someone else drew on the surface
    EXPECT_TRUE(stepDraws());
    director()->drawScene();
    EXPECT_EQ(renderer().getFramesKept(), kept);
}
