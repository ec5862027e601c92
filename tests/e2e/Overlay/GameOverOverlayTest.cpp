#include "Overlay/OverlayTest.h"

#include "CoinInfo.h"
#include "GameOverLayer.h"

#include "engine/label/LabelAtlas.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

class GameOverOverlay : public OverlayTest {
protected:
    GameOverLayer* open(bool adOutStage, int coins)
    {
        runPlayScene();
        GameOverLayer* layer = GameOverLayer::create(m_Play, adOutStage, coins);
        addOverlay(layer);
        return layer;
    }
};

TEST_F(GameOverOverlay, ANormalStageShowsThreeButtonsAndTheCoinsOfTheAttempt)
{
    GameOverLayer* layer = open(false, 37);
    EXPECT_EQ(layer->getContentSize(), engine::Size(640, 1136));
    // 204 of 255 is 80 percent black, which leaves the play visible but dim.
    EXPECT_EQ(layer->getOpacity(), 204);
    EXPECT_EQ(screenPosition(layer->getTitle()), engine::Vec2(320, 896));
    EXPECT_GT(layer->getTitle()->getContentSize().width, 0) << "res/game/game_over.png";
    EXPECT_EQ(screenPosition(layer->getRetryButton()), engine::Vec2(320, 720));
    ASSERT_NE(layer->getWatchAdButton(), nullptr);
    EXPECT_EQ(screenPosition(layer->getWatchAdButton()), engine::Vec2(320, 584));
    EXPECT_EQ(screenPosition(layer->getExitButton()), engine::Vec2(320, 450));
    ASSERT_NE(layer->getSeparator(), nullptr);
    EXPECT_TRUE(showsFrame(layer->getSeparator(), "line.png"));
    EXPECT_EQ(screenPosition(layer->getSeparator()), engine::Vec2(320, 354));

    CoinInfo* coins = layer->getCoinInfo();
    ASSERT_NE(coins, nullptr);
    EXPECT_TRUE(coins->isVisibleInTree());
    EXPECT_EQ(coins->getCoinNum()->getString(), "37");
    // Centred on its place: the box of icon and number straddles x 320.
    EXPECT_NEAR(worldCentre(coins).x, 320, 0.01);
    EXPECT_EQ(screenPosition(coins), engine::Vec2(320, 281));
}

TEST_F(GameOverOverlay, TheAdOutStageHasNoAdvertisementAndNoCoinsAndItsExitMovesUp)
{
    GameOverLayer* layer = open(true, 37);
    EXPECT_EQ(layer->getWatchAdButton(), nullptr);
    EXPECT_EQ(layer->getCoinInfo(), nullptr);
    EXPECT_EQ(layer->getSeparator(), nullptr);
    EXPECT_EQ(findNodeOfType<CoinInfo>(false), nullptr);
    // Without the advertisement button the exit takes its place at 584 instead of 450, so no hole
    // is left under retry.
    EXPECT_EQ(screenPosition(layer->getExitButton()), engine::Vec2(320, 584));
    tap({320, 584});
    EXPECT_EQ(m_Play->calls, std::vector<std::string>{"returnToStageListLayer"});
}

TEST_F(GameOverOverlay, EachButtonReachesItsOperationOnce)
{
    struct Case {
        // A pointer to the getter lets one loop run over all three buttons and fetch each from the
        // overlay opened in that round.
        engine::ui::Button* (GameOverLayer::*button)() const;
        const char* call;
    };
    for (const Case c : {Case{&GameOverLayer::getRetryButton, "retry"},
                         Case{&GameOverLayer::getWatchAdButton, "watchAdThenRechallenge"},
                         Case{&GameOverLayer::getExitButton, "returnToStageListLayer"}}) {
        SCOPED_TRACE(c.call);
        GameOverLayer* layer = open(false, 0);
        tapNode((layer->*c.button)());
        EXPECT_EQ(m_Play->calls, std::vector<std::string>{c.call});
        // The play layer fades to black before it acts; the buttons are
        // still there meanwhile and must not start a second exit.
        for (engine::ui::Button* other : {layer->getRetryButton(), layer->getWatchAdButton(), layer->getExitButton()}) {
            // This includes the button already tapped, so both a repeated tap and a change of mind
            // must be ignored.
            tapNode(other);
        }
        EXPECT_EQ(m_Play->calls, std::vector<std::string>{c.call});
        EXPECT_EQ(m_Play->touchesHeard, 0);
    }
}

TEST_F(GameOverOverlay, NothingUnderTheOverlayHearsATouch)
{
    GameOverLayer* layer = open(false, 5);
    tapEmptySpot();
    // The coin display is not a button, yet a tap on it must stop at the overlay just like one on
    // the empty area.
    tapNode(layer->getCoinInfo());
    tap({600, 1100});
    EXPECT_EQ(m_Play->touchesHeard, 0);
    EXPECT_TRUE(m_Play->calls.empty());
}

} // namespace
