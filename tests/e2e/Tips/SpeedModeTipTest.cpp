/*
 * Drives the overlay that announces a newly unlocked speed, once through the slow notice and once
 * through the stage list's creation flag. A case writes the stored flags and speed before the
 * stage list opens, then checks the overlay's look, its copy of the speed button, the arrow and
 * the blocking of touches. The tap on the copy comes last because it removes the layer that tip,
 * copy and arrow belong to. Colours are read from drawn pixels, so the checks cover what reaches
 * the screen as well as the stored state.
 */
#include "Menu/MenuTest.h"
#include "Tips/TipsTest.h"

#include "AreaPage.h"
#include "SpeedModeTipLayer.h"
#include "StageInfo.h"
#include "StageListLayer.h"

#include "Manager/StatusManager.h"
#include "Util/Bag.h"

#include "engine/audio/RecordingAudio.h"
#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"

#include <algorithm>

namespace {

engine::UserDefault& store()
{
    return engine::UserDefault::getInstance();
}

struct Announcement {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    bool slowNotice;       // the notice of a lost game on the bag
    bool afterTheEnding;   // the stage list's creation flag
    SpeedMode storedSpeed; // what the speed button shows under the copy
    const char* picture;
    // Expected in StatusManager, in the store and on the real button after the tap. It differs
    // from storedSpeed in both cases, so a tap without effect fails.
    SpeedMode chosen;
};

class SpeedModeTip : public MenuTest, public ::testing::WithParamInterface<Announcement> {
protected:
    // The speed button's colour: blue for 1x, red for 2x, green for slow.
    SpeedMode speedShownOnButton(const engine::ui::Button* button)
    {
        // Without this draw the pixel would come from an earlier frame.
        engine::Director::getInstance()->drawScene();
        const engine::Vec2 centre = GameHarness::worldCentre(button);
        // The world position is used directly as a pixel position, which needs one pixel per world
        // unit.
        const engine::Color4B c = renderer()->readPixel(static_cast<int>(centre.x), static_cast<int>(centre.y) - 30);
        // Red must beat both others strictly. A pixel of (200, 60, 40) gives Speed2x, while a grey
        // one falls through both comparisons and reads as Speed1x.
        if (c.r > c.g && c.r > c.b) {
            return Speed2x;
        }
        return c.g > c.b ? SpeedSlow : Speed1x;
    }
};

} // namespace

TEST_P(SpeedModeTip, AnnouncesTheNewSpeedOverTheStageListAndOnlyItsButtonLeads)
{
    const Announcement a = GetParam();
    store().setBoolForKey("speed_mode_unlock", true);
    // The two slow flags are opposites: either the mode is unlocked with its tip still unshown, or
    // it is locked with the tip counted as shown, which leaves the creation flag to call for the
    // overlay.
    store().setBoolForKey("slow_mode_unlock", a.slowNotice);
    store().setBoolForKey("slow_mode_tip_showed", !a.slowNotice);
    store().setIntegerForKey("speed_mode", a.storedSpeed);
    store().setIntegerForKey("stage_25_1x_star_count", 1);
    store().flush();
    if (a.slowNotice) {
        Bag::getInstance()->pack("show_slow_mode_tip", true);
    }
    StageListLayer* list = openStageList(false, false, nullptr, false, false, a.afterTheEnding);
    ASSERT_NE(list, nullptr);
    SpeedModeTipLayer* tip = list->getSpeedModeTipLayer();
    ASSERT_NE(tip, nullptr);

    EXPECT_TRUE(tip->isVisibleInTree());
    EXPECT_EQ(tip->getColor(), engine::Color3B::Black);
    // 204 of 255 is 80 percent black, so a fifth of the list below shines through.
    EXPECT_EQ(tip->getOpacity(), 204);
    EXPECT_EQ(tip->getContentSize(), engine::Size(640.0f, 1136.0f));
    ASSERT_NE(tip->getAnnouncement()->getTexture(), nullptr) << "no announcement picture";
    EXPECT_EQ(tip->getAnnouncement()->getTexture()->getPath(), a.picture);
    EXPECT_EQ(GameHarness::worldCentre(tip->getAnnouncement()), engine::Vec2(320.0f, 893.0f));

    // The copy covers the real button, looking just like it.
    engine::ui::Button* copy = tip->getSpeedButton();
    EXPECT_FALSE(list->getSpeedButton()->isVisible());
    EXPECT_EQ(GameHarness::worldCentre(copy), engine::Vec2(405.0f, 1074.0f));
    // The fixed coordinates alone would miss a moved real button, so the copy is compared with it
    // too.
    EXPECT_EQ(GameHarness::worldCentre(copy), GameHarness::worldCentre(list->getSpeedButton()));
    EXPECT_EQ(copy->getContentSize(), list->getSpeedButton()->getContentSize());
    EXPECT_EQ(speedShownOnButton(copy), a.storedSpeed);

    // The arrow bounces between its place and 27 units up and right, 0.4 s a round.
    engine::Sprite* arrow = tip->getArrow();
    ASSERT_NE(arrow->getTexture(), nullptr);
    // The extremes start reversed so that the first sample replaces both.
    float low = 1e9f;
    float high = -1e9f;
    for (int frame = 0; frame < 48; ++frame) {
        const engine::Vec2 at = arrow->getPosition();
        // Equal offsets on both axes keep the arrow on a diagonal: at x 343 it must be at y 1000.
        EXPECT_NEAR(at.x - 333.0f, at.y - 990.0f, 0.01f) << "frame " << frame;
        low = std::min(low, at.x);
        high = std::max(high, at.x);
        step();
    }
    // Samples need not hit the turning points exactly, hence half a unit of tolerance around 333
    // and 333 + 27 = 360.
    EXPECT_NEAR(low, 333.0f, 0.5f);
    EXPECT_NEAR(high, 360.0f, 0.5f);
    // The announcement reaches up to the arrow's place; the arrow stays in sight over it.
    engine::Director::getInstance()->drawScene();
    const engine::Vec2 middle = GameHarness::worldCentre(arrow);
    const engine::Color4B yellow = renderer()->readPixel(static_cast<int>(middle.x), static_cast<int>(middle.y));
    EXPECT_GT(yellow.r, 180);
    EXPECT_GT(yellow.g, 140);
    EXPECT_LT(yellow.b, 120);

    // Everywhere else the overlay takes the touch.
    driver().audio().clear();
    // Three list controls, the picture and a bare spot are tapped; the checks after them show that
    // no page opened, no sound played and the speed stayed.
    tapNode(list->getSettingButton());
    tapNode(list->getRankingButton());
    tapNode(cards().at(0)->getCardButton());
    tapNode(tip->getAnnouncement());
    tap({320.0f, 300.0f});
    EXPECT_EQ(list->getSpeedModeTipLayer(), tip);
    EXPECT_TRUE(list->getAreaPage()->isVisible());
    EXPECT_EQ(list->getSettingPage(), nullptr);
    EXPECT_TRUE(driver().audio().effectsPlayed().empty());
    EXPECT_EQ(StatusManager::getInstance()->getSpeedMode(), a.storedSpeed);

    tapNode(copy);
    // The layer is searched for afresh because tip may no longer point to a live object.
    EXPECT_EQ(findNodeOfType<SpeedModeTipLayer>(false), nullptr);
    EXPECT_TRUE(list->getSpeedButton()->isVisible());
    EXPECT_EQ(StatusManager::getInstance()->getSpeedMode(), a.chosen);
    EXPECT_EQ(store().getIntegerForKey("speed_mode", -1), a.chosen);
    EXPECT_EQ(speedShownOnButton(list->getSpeedButton()), a.chosen);
    // The sounds were last cleared before the blocked taps, so this covers the tap on the copy as
    // well.
    EXPECT_TRUE(driver().audio().effectsPlayed().empty()) << "the button is silent";
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedModeTip,
                         ::testing::Values(Announcement{"SlowAfterALostGame", true, false, Speed2x,
                                                        "res/stagelist/en/unlock_easymode.png", SpeedSlow},
                                           Announcement{"TwiceAsFastAfterTheEnding", false, true, Speed1x,
                                                        "res/stagelist/en/unlock_speedmode.png", Speed2x}),
                         [](const ::testing::TestParamInfo<Announcement>& param) {
                             return std::string(param.param.name);
                         });
