/*
 * Tests the coin display, an icon followed by a number, and its animated count-up. Tests set the
 * balance in StatusManager, create the node from it, then change the shown count with refresh and
 * step the animation frame by frame. Expected positions and sizes follow from the fixed icon and
 * digit widths, at 60 frames to the second.
 */
#include "HudFixture.h"

#include "CoinInfo.h"
#include "Manager/StatusManager.h"

#include "engine/label/LabelAtlas.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"

#include <string>

namespace {

// SetUp writes the icon picture at this width, so the number is expected to start at x = 60.
constexpr float IconWidth = 60;
constexpr float DigitWidth = 29;

class CoinInfoTest : public HudFixture {
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        writePicture("res/stagelist/coin_large.png", static_cast<int>(IconWidth), 58);
    }
    CoinInfo* make(int balance)
    {
        StatusManager* status = StatusManager::getInstance();
        // Adds the difference, so the balance is right whatever an earlier case left: going from
        // 150 to 0 adds -150.
        status->addCoin(balance - status->getCoin());
        CoinInfo* info = CoinInfo::create();
        // An ASSERT can't be used here, because it returns without a value and make returns a
        // pointer.
        EXPECT_NE(info, nullptr);
        info->setAnchorPoint({0.5f, 0.5f});
        info->setPosition(320, 404);
        m_Layer->addChild(info);
        return info;
    }
    static std::string text(const CoinInfo* info) { return info->getCoinNum()->getString(); }
};

TEST_F(CoinInfoTest, ShowsTheBalanceAfterTheIconAndIsAsWideAsBoth)
{
    struct Case {
        int coins;
        int digits;
    };
    for (const Case c : {Case{0, 1}, Case{150, 3}, Case{StatusManager::MaxCoin, 7}}) {
        SCOPED_TRACE(c.coins);
        CoinInfo* info = make(c.coins);
        EXPECT_EQ(text(info), std::to_string(c.coins));
        EXPECT_EQ(info->getCoinIcon()->getAnchorPoint(), engine::Vec2(0, 0.5f));
        EXPECT_EQ(info->getCoinNum()->getAnchorPoint(), engine::Vec2(0, 0.5f));
        EXPECT_EQ(info->getCoinNum()->getPosition(), engine::Vec2(IconWidth, 1));
        // For 150 the width is 60 + 3 x 29 = 147.
        EXPECT_EQ(info->getContentSize(), engine::Size(IconWidth + static_cast<float>(c.digits) * DigitWidth, 0));
    }
}

TEST_F(CoinInfoTest, RefreshShowsACountAtOnceAndResizes)
{
    CoinInfo* info = make(5);
    info->refresh(1234);
    EXPECT_EQ(text(info), "1234");
    EXPECT_EQ(info->getCoin(), 1234);
    EXPECT_EQ(info->getContentSize().width, IconWidth + 4 * DigitWidth);
    // The balance is the owner's business: it has not changed.
    EXPECT_EQ(StatusManager::getInstance()->getCoin(), 5);
}

TEST_F(CoinInfoTest, CountsUpToTheRightEdgeThatStaysPut)
{
    CoinInfo* info = make(0);
    info->refresh(150);
    // Measured while the full 150 is shown. The count-up begins with the single digit 0, so the
    // number has to hang from its right side to keep this edge.
    const float edge = rightEdge(info->getCoinNum());
    info->runCoinNumAnim(2);
    EXPECT_EQ(text(info), "0");
    EXPECT_FLOAT_EQ(rightEdge(info->getCoinNum()), edge);
    // 60 frames are one of the two seconds, hence half of 150 at the end. The edge is checked in
    // every frame because the digits grow from one to two on the way.
    for (int frame = 1; frame <= 60; ++frame) {
        frames(1);
        ASSERT_FLOAT_EQ(rightEdge(info->getCoinNum()), edge) << "frame " << frame;
    }
    EXPECT_EQ(text(info), "75");
    frames(60);
    EXPECT_EQ(text(info), "150");
    // The frame after the last count puts the left anchor and the resting position back, without
    // changing the text.
    frames(1);
    EXPECT_EQ(text(info), "150");
    EXPECT_FALSE(info->isCounting());
    EXPECT_EQ(info->getCoinNum()->getAnchorPoint(), engine::Vec2(0, 0.5f));
    EXPECT_EQ(info->getCoinNum()->getPosition(), engine::Vec2(IconWidth, 1));
    frames(60);
    EXPECT_EQ(text(info), "150");
}

TEST_F(CoinInfoTest, TheCountUpEndsOnTheExactCount)
{
    // Single-precision coin x t / d can land one short of the count.
    struct Case {
        int coins;
        float duration;
    };
    for (const Case c : {Case{StatusManager::MaxCoin, 0.3f}, Case{7777777, 0.7f}, Case{1, 0.1f}, Case{42, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.coins << " over " << c.duration);
        CoinInfo* info = make(0);
        info->refresh(c.coins);
        info->runCoinNumAnim(c.duration);
        // The cast drops fractions, so two spare frames let the count finish; a duration of 0 gets
        // just these two.
        frames(static_cast<int>(c.duration * 60) + 2);
        EXPECT_EQ(text(info), std::to_string(c.coins));
        EXPECT_FALSE(info->isCounting());
    }
}

TEST_F(CoinInfoTest, ANewCountDuringACountUpPutsTheNumberBack)
{
    CoinInfo* info = make(0);
    info->refresh(500);
    info->runCoinNumAnim(2);
    frames(30);
    // Arrives a quarter of the way through, while the number still hangs from its right edge, so
    // refresh has to end the count-up and undo that placement.
    info->refresh(20);
    EXPECT_EQ(text(info), "20");
    EXPECT_EQ(info->getCoinNum()->getPosition(), engine::Vec2(IconWidth, 1));
    EXPECT_EQ(info->getContentSize().width, IconWidth + 2 * DigitWidth);
    frames(60);
    EXPECT_EQ(text(info), "20");

    // Restarting a count-up does not shift the number twice.
    info->runCoinNumAnim(1);
    frames(10);
    // Starts from the shifted placement of the running count-up. If that were taken as the resting
    // place, the number would end up away from x = 60.
    info->runCoinNumAnim(1);
    frames(61);
    EXPECT_EQ(info->getCoinNum()->getPosition(), engine::Vec2(IconWidth, 1));
    EXPECT_EQ(text(info), "20");
}

} // namespace
