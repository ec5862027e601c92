#include "Overlay/OverlayTest.h"

#include "CoinInfo.h"
#include "Manager/StatusManager.h"
#include "VictoryLayer.h"

#include "engine/label/Label.h"
#include "engine/label/LabelAtlas.h"
#include "engine/render/Sprite.h"

namespace {

class VictoryOverlay : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        runPlayScene();
    }
};

TEST_F(VictoryOverlay, StarsAndCaptionsLightUpToTheStarsEarned)
{
    struct Case {
        int stars;
        // The first three frames belong to the stars from left to right, the last three to the
        // captions from top to bottom.
        const char* frames[6];
    };
    // Stars and captions light in step: two stars give two lit stars and the first two captions
    // lit, and no stars leave all six dark.
    const Case cases[] = {
        {0,
         {"img_bigstar_off.png", "img_bigstar_off.png", "img_bigstar_off.png", "img_clear.png", "img_nodamge.png",
          "img_fullcombo.png"}},
        {2,
         {"img_bigstar_on.png", "img_bigstar_on.png", "img_bigstar_off.png", "img_clear_on.png", "img_nodamge_on.png",
          "img_fullcombo.png"}},
        {3,
         {"img_bigstar_on.png", "img_bigstar_on.png", "img_bigstar_on.png", "img_clear_on.png", "img_nodamge_on.png",
          "img_fullcombo_on.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        VictoryLayer* layer = VictoryLayer::createNormalVictory(c.stars, 10);
        addOverlay(layer);
        EXPECT_EQ(layer->getForm(), VictoryLayer::Form::Normal);
        EXPECT_EQ(screenPosition(layer->getTitle()), engine::Vec2(320, 904));
        ASSERT_EQ(layer->getStars().size(), 3u);
        ASSERT_EQ(layer->getCaptions().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(showsFrame(layer->getStars()[i], c.frames[i])) << "star " << i;
            // The stars stand 109 apart, at x 210, 319 and 428.
            EXPECT_EQ(screenPosition(layer->getStars()[i]), engine::Vec2(210.0f + 109.0f * static_cast<float>(i), 729))
                << i;
            EXPECT_TRUE(showsFrame(layer->getCaptions()[i], c.frames[3 + i])) << "caption " << i;
            // The captions go down in steps of 60, at y 632, 572 and 512.
            EXPECT_EQ(screenPosition(layer->getCaptions()[i]),
                      engine::Vec2(320, 632.0f - 60.0f * static_cast<float>(i)))
                << i;
        }
        EXPECT_EQ(spritesShowing(layer, "line.png").size(), 1u);
        layer->removeFromParent();
    }
}

TEST_F(VictoryOverlay, SlowSpeedShowsOneClearRowWithItsStarInTheMiddle)
{
    // Set before the overlay is created, which then builds one star and one caption instead of
    // three.
    StatusManager::getInstance()->setSpeedMode(SpeedSlow);
    VictoryLayer* layer = VictoryLayer::createNormalVictory(1, 10);
    addOverlay(layer);
    ASSERT_EQ(layer->getStars().size(), 1u);
    ASSERT_EQ(layer->getCaptions().size(), 1u);
    EXPECT_TRUE(showsFrame(layer->getStars()[0], "img_bigstar_on.png"));
    // This is the place of the middle star in the full row, 210 + 109 = 319, not the exact screen
    // centre of 320.
    EXPECT_EQ(screenPosition(layer->getStars()[0]), engine::Vec2(319, 729));
    EXPECT_TRUE(showsFrame(layer->getCaptions()[0], "img_clear_on.png"));
    // The other two captions must be absent altogether, not merely unlit.
    EXPECT_TRUE(spritesShowing(layer, "img_nodamge.png").empty());
    EXPECT_TRUE(spritesShowing(layer, "img_fullcombo.png").empty());
}

TEST_F(VictoryOverlay, TheCoinsOfTheAttemptCountUpOverTwoSecondsInPlace)
{
    VictoryLayer* layer = VictoryLayer::createNormalVictory(1, 150);
    addOverlay(layer);
    CoinInfo* coins = layer->getCoinInfo();
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(screenPosition(coins), engine::Vec2(320, 404));
    const engine::Rect box = coins->getCoinNum()->getBoundingBox();
    // Kept while the number still has one digit, to show later that added digits grow to the left
    // and the right edge stays put.
    const float rightEdge = box.origin.x + box.size.width;
    // After a single frame of the two-second count, 150 has only come to about 1.
    EXPECT_EQ(coins->getCoinNum()->getString().size(), 1u);
    // 59 frames and the earlier one make 60, one second at 60 frames per second and half of the
    // count: 150 / 2 = 75.
    step(59); // one frame went by when the overlay was added
    EXPECT_EQ(coins->getCoinNum()->getString(), "75");
    const engine::Rect during = coins->getCoinNum()->getBoundingBox();
    EXPECT_FLOAT_EQ(during.origin.x + during.size.width, rightEdge);
    // This brings the count to 120 frames, the full two seconds; the further second below shows
    // that it stops at 150 and does not run past it.
    step(60);
    EXPECT_EQ(coins->getCoinNum()->getString(), "150");
    advance(1.0f);
    EXPECT_EQ(coins->getCoinNum()->getString(), "150");
    // The balance itself is not the overlay's to change.
    EXPECT_EQ(StatusManager::getInstance()->getCoin(), 0);
}

TEST_F(VictoryOverlay, TheAdOutStageShowsItsNotice)
{
    VictoryLayer* layer = VictoryLayer::createAdVictory();
    addOverlay(layer);
    EXPECT_EQ(layer->getForm(), VictoryLayer::Form::AdOut);
    EXPECT_EQ(screenPosition(layer->getTitle()), engine::Vec2(320, 856));
    // Only visible sprites are returned, so a single entry means the notice is really shown, and
    // shown once.
    const auto notice = spritesShowing(layer, "img_win_remove_ad.png");
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_EQ(screenPosition(notice[0]), engine::Vec2(322, 588));
    EXPECT_EQ(layer->getCoinInfo(), nullptr);
    EXPECT_TRUE(layer->getStars().empty());
}

TEST_F(VictoryOverlay, TheUnlimitedStageShowsTheTimePlayed)
{
    struct Case {
        int ms;
        const char* text;
    };
    // 65250 ms is one minute, 5 s and 250 ms. Minutes do not roll over into hours, so 62 and 100
    // minutes are written as such, the latter with three digits, while seconds and milliseconds
    // are padded with zeros.
    for (const Case c : {Case{0, "00:00.000"}, Case{65250, "01:05.250"}, Case{62 * 60000 + 3045, "62:03.045"},
                         Case{100 * 60000 + 999, "100:00.999"}}) {
        SCOPED_TRACE(c.text);
        VictoryLayer* layer = VictoryLayer::createUnlimitVictory(c.ms);
        addOverlay(layer);
        EXPECT_EQ(layer->getForm(), VictoryLayer::Form::Unlimit);
        EXPECT_EQ(screenPosition(layer->getTitle()), engine::Vec2(320, 856));
        engine::Label* label = layer->getTimeLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text);
        // Anchored at its lower left corner, so a longer text such as 100:00.999 grows to the
        // right, away from the icon.
        EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0, 0));
        EXPECT_EQ(screenPosition(label), engine::Vec2(258, 585));
        EXPECT_GT(label->getContentSize().width, 0) << "res/font/font_ingame.fnt";
        const auto timer = spritesShowing(layer, "icon_timer.png");
        ASSERT_EQ(timer.size(), 1u);
        EXPECT_EQ(timer[0]->getAnchorPoint(), engine::Vec2(0.5f, 0));
        EXPECT_EQ(screenPosition(timer[0]), engine::Vec2(210, 585));
        // The icon stops left of the time.
        EXPECT_LE(timer[0]->getBoundingBox().origin.x + timer[0]->getBoundingBox().size.width, 258);
        layer->removeFromParent();
    }
}

TEST_F(VictoryOverlay, TouchesPassThroughToThePlayLayer)
{
    addOverlay(VictoryLayer::createNormalVictory(3, 10));
    tapEmptySpot();
    // This point lies on the middle star, so the stars let touches through just as the empty area
    // does.
    tap({320, 729});
    EXPECT_EQ(m_Play->touchesHeard, 2);
}

} // namespace
