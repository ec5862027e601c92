#include "Play/PlayTest.h"

#include "GameLayer.h"
#include "GameLayerTestView.h"
#include "GameOverLayer.h"

#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <string>

namespace {

// The plain sum of the channels, from 0 for black to 765 for white; alpha is left out.
int brightness(const engine::Color4B& c)
{
    return c.r + c.g + c.b;
}

} // namespace

// The play scene drawn offscreen as the player sees it, saved under <build>/screens/.
class PlayScreensTest : public PlayTest {
protected:
    bool drawsFrames() const override { return true; }

    void SetUp() override
    {
        PlayTest::SetUp();
        // Frames are drawn only for the pictures: the software rasteriser is slow.
        engine::Director::getInstance()->setRenderer(nullptr, nullptr);
    }

    bool shoot(const std::string& name)
    {
        engine::Director::getInstance()->setRenderer(renderer(), &engine::Renderer::drawSceneFrame);
        const bool saved = saveScreen(name);
        // Detached only after the picture is saved, and the result is kept in a variable so that a
        // failed save cannot skip this line.
        engine::Director::getInstance()->setRenderer(nullptr, nullptr);
        return saved;
    }

    engine::Color4B pixelAt(int x, int y)
    {
        engine::Director::getInstance()->setRenderer(renderer(), &engine::Renderer::drawSceneFrame);
        // Draws the scene as it is now, so a change made just before the call, such as hiding a
        // node, shows in the pixel.
        engine::Director::getInstance()->drawScene();
        const engine::Color4B pixel = renderer()->readPixel(x, y);
        engine::Director::getInstance()->setRenderer(nullptr, nullptr);
        return pixel;
    }

    GameLayer* playWithoutTips(int sn)
    {
        // Must be set before play(): with tips still to be shown, the end of the opening would
        // bring them up instead of starting play.
        engine::UserDefault::getInstance().setBoolForKey("stage_" + std::to_string(sn) + "_tip_showed", true);
        GameLayer* game = play(sn);
        finishOpening();
        return game;
    }
};

// In English, Japanese and Chinese: the play layer loads the word sheet of the language in play.
class LanguagePlayScreens : public PlayScreensTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        PlayScreensTest::SetUp();
        useLanguage(GetParam());
    }
};

TEST_P(LanguagePlayScreens, MidStageInEachArea)
{
    struct Case {
        int area;
        int sn;
    };
    const Case cases[] = {{1, 2}, {2, 7}, {3, 13}, {4, 17}, {5, 22}, {6, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        GameLayer* game = playWithoutTips(c.sn);
        ASSERT_TRUE(game->isPlaying());
        advance(6.0f);
        EXPECT_TRUE(shoot(shotName("play_area_" + std::to_string(c.area))));
        // The sky fills the top of the screen; nothing black is left over it.
        EXPECT_GT(brightness(pixelAt(320, 1100)), 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguagePlayScreens, ::testing::Values("en", "ja", "zh"));

TEST_F(PlayScreensTest, TheCountStaysClearThroughTheGameOverOverlay)
{
    GameLayer* game = playWithoutTips(2);
    ASSERT_TRUE(waitForLoss());
    advance(0.5f);
    ASSERT_TRUE(shoot("play_game_over_hud"));
    const engine::Vec2 icon = worldCentre(GameLayerTestView(game).getCountIcon());
    const int x = static_cast<int>(icon.x);
    const int y = static_cast<int>(icon.y);
    const engine::Color4B throughOverlay = pixelAt(x, y);
    // The offscreen surface has no stencil buffer; the overlay's cut is made without copying all of it.
    EXPECT_EQ(renderer()->getStencilClips(), 1u);
    EXPECT_EQ(renderer()->getLayerCopies(), 0u);
    const engine::Color4B skyDimmed = pixelAt(320, 1100);

    // The same spots without the overlay.
    game->getGameOverLayer()->setVisible(false);
    const engine::Color4B iconClear = pixelAt(x, y);
    const engine::Color4B skyClear = pixelAt(320, 1100);
    EXPECT_EQ(throughOverlay, iconClear);
    EXPECT_LT(brightness(skyDimmed), brightness(skyClear) / 2);
}
