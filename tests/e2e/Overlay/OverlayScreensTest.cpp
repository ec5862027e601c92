// Renders the in-game overlays and the ending offscreen into <build>/screens/
// so that they can be looked at beside the other screens.

#include "Overlay/OverlayTest.h"

#include "CoinInfo.h"
#include "Combo.h"
#include "EndLayer.h"
#include "GameOverLayer.h"
#include "Manager/StatusManager.h"
#include "PauseLayer.h"
#include "Valkan.h"
#include "VictoryLayer.h"

#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// The sum runs from 0 for black to 765 for white and ignores alpha.
int brightness(const engine::Color4B& c)
{
    return c.r + c.g + c.b;
}

// The lead of red over blue keeps white and grey out: (255, 200, 60) passes, while (255, 255, 255)
// fails.
bool isGold(const engine::Color4B& c)
{
    return c.r > 180 && c.g > 120 && c.r > c.b + 80;
}

bool isGreen(const engine::Color4B& c)
{
    return c.g > c.r + 30 && c.g > c.b + 30;
}

bool isRed(const engine::Color4B& c)
{
    return c.r > c.g + 60 && c.r > c.b + 60;
}

// Green may come within 20 of blue but red has to stay 60 below it, so a light blue such as (40,
// 150, 200) still counts.
bool isBlue(const engine::Color4B& c)
{
    return c.b > c.r + 60 && c.b > c.g + 20;
}

// Red and blue both have to stand above green, as in (150, 60, 200).
bool isPurple(const engine::Color4B& c)
{
    return c.r > c.g + 40 && c.b > c.g + 60;
}

bool isDark(const engine::Color4B& c)
{
    return brightness(c) < 30;
}

// Lies 36 units under the top edge of the 1136-unit screen, in the strip where the backdrop draws
// its sky. The dimming checks compare this one point with and without an overlay.
const engine::Vec2 SkySpot{320.0f, 1100.0f};

class OverlayScreens : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        // The sky and road frames that the backdrop asks for by name are in this sheet.
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/scene/area1/scene_1.plist"));
    }
    // A still of play to lay the overlay over: sky, road, the hero, and a
    // combo pop-up unless it has had its second.
    void runBackdrop(bool withCombo = false)
    {
        // Supplies the play layer that everything below is added to, so it has to run first.
        runPlayScene();
        // A missing frame is passed over here. A missing sky still fails the pause case, which
        // requires a bright sky before it compares anything.
        if (engine::Sprite* sky = engine::Sprite::createWithSpriteFrameName("area_1_sky.png")) {
            sky->setAnchorPoint({0.5f, 1.0f});
            sky->setPosition(320, 1136);
            m_Play->addChild(sky, 1000);
        }
        if (engine::Sprite* road = engine::Sprite::createWithSpriteFrameName("area_1_road.png")) {
            road->setAnchorPoint({0.5f, 0.0f});
            road->setPosition(320, 0);
            m_Play->addChild(road, 2000);
        }
        Valkan* valkan = Valkan::create();
        valkan->setPosition(320, 180);
        m_Play->addChild(valkan, 4000);
        // The count is raised before the pop-up is made and refreshed, so it has a running combo
        // to show.
        for (int i = 0; i < 12; ++i) {
            StatusManager::getInstance()->addCombo();
        }
        Combo* combo = Combo::create();
        combo->setAnchorPoint({0.5f, 0.0f});
        combo->setPosition(320, 530);
        m_Play->addChild(combo, 4500);
        combo->refresh(false);
        step();
        if (!withCombo) {
            // Runs just past the pop-up's display time, so that it is not in the still.
            advance(Combo::ShowDuration + 0.1f);
        }
    }
    void shoot(const std::string& name) { EXPECT_TRUE(shootScreen(shotName(name))) << shotName(name); }

    // The backdrop's sky as it is without an overlay.
    int clearSkyBrightness()
    {
        runBackdrop();
        shoot("play_backdrop_clear");
        return brightness(screenPixel(SkySpot));
    }
    // An overlay dims the play under it to less than half.
    void expectDimmed(int clearSky) { EXPECT_LT(brightness(screenPixel(SkySpot)), clearSky / 2); }
    // A button's or an icon's box, its rounded corners and shadow included.
    void expectMostly(const engine::Node* node, bool (*colour)(const engine::Color4B&), const char* what)
    {
        EXPECT_GT(shareOfPixels(node, colour), 0.25f) << what;
    }
    // Lit stars are gold; the others are not.
    void expectStars(const VictoryLayer* victory, int lit)
    {
        const std::vector<engine::Sprite*>& stars = victory->getStars();
        for (size_t i = 0; i < stars.size(); ++i) {
            // Hidden stars are passed over, so a form without stars goes unchecked here. With two
            // lit, indexes 0 and 1 have to be gold and index 2 must not be.
            if (stars[i]->isVisibleInTree()) {
                EXPECT_EQ(isGold(screenPixel(worldCentre(stars[i]))), static_cast<int>(i) < lit) << "star " << i;
            }
        }
    }
};

// The overlays in each language, with its word sheet.
class LanguageOverlayScreens : public OverlayScreens, public ::testing::WithParamInterface<const char*> {
protected:
    std::string overlayLanguage() const override { return GetParam(); }

    // What an overlay shows lies on the screen whole, 8 units in, and no two
    // of its buttons and texts overlap.
    void expectLaidOutWhole(const engine::Node* overlay, const std::string& what)
    {
        std::vector<std::pair<engine::Rect, const engine::Node*>> boxes;
        for (const engine::Node* child : overlay->getChildren()) {
            // Hidden and empty parts take no room, and a colour layer is a backing that may reach
            // past the margin, so these are left out.
            const engine::Size size = child->getContentSize();
            if (!child->isVisible() || size.width <= 0.0f || size.height <= 0.0f ||
                dynamic_cast<const engine::LayerColor*>(child) != nullptr) {
                continue;
            }
            // Two opposite corners are converted and then sorted, so the box keeps a positive size
            // even if a parent's scaling mirrors it.
            const engine::Vec2 a = child->convertToWorldSpace({0.0f, 0.0f});
            const engine::Vec2 b = child->convertToWorldSpace({size.width, size.height});
            const engine::Rect box(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
            // The limits are the 640 by 1136 screen less 8 units on each side: 632 across and 1128
            // up.
            EXPECT_TRUE(box.getMinX() >= 8.0f && box.getMaxX() <= 632.0f && box.getMinY() >= 8.0f &&
                        box.getMaxY() <= 1128.0f)
                << GetParam() << " " << what << ": a part runs off the screen at x " << box.getMinX() << ".."
                << box.getMaxX() << ", y " << box.getMinY() << ".." << box.getMaxY();
            // Other parts, such as pictures and panels, have to stay on the screen but may lie
            // under the texts and buttons, so they do not join the overlap check.
            if (dynamic_cast<const engine::ui::Button*>(child) == nullptr &&
                dynamic_cast<const engine::Label*>(child) == nullptr &&
                dynamic_cast<const CoinInfo*>(child) == nullptr) {
                continue;
            }
            // Each box is compared with those kept before it, so every pair is tested once.
            for (const auto& [other, node] : boxes) {
                EXPECT_FALSE(box.intersectsRect(other))
                    << GetParam() << " " << what << ": two parts overlap at y " << box.getMinY() << ".."
                    << box.getMaxY() << " and " << other.getMinY() << ".." << other.getMaxY();
            }
            boxes.emplace_back(box, child);
        }
    }
};

TEST_P(LanguageOverlayScreens, PauseAndGameOver)
{
    const int clearSky = clearSkyBrightness();
    // Half of this value is the limit for a dimmed sky, so an undrawn, dark sky would make the
    // comparison meaningless.
    ASSERT_GT(clearSky, 300) << "the sky is drawn";
    runBackdrop(true);
    shoot("play_backdrop");
    // Lets the combo pop-up run out before the overlay is laid on, so it does not show through.
    advance(Combo::ShowDuration + 0.1f);
    PauseLayer* pause = PauseLayer::create(m_Play);
    addOverlay(pause);
    shoot("overlay_pause");
    expectLaidOutWhole(pause, "pause");
    expectDimmed(clearSky);
    expectMostly(pause->getResumeButton(), isGreen, "resume");
    expectMostly(pause->getGiveUpButton(), isRed, "give up");

    // Every form gets a new backdrop, so the overlay before it neither shows nor dims the sky a
    // second time.
    runBackdrop();
    GameOverLayer* over = GameOverLayer::create(m_Play, false, 1234);
    addOverlay(over);
    shoot("overlay_game_over");
    expectLaidOutWhole(over, "game over");
    expectDimmed(clearSky);
    expectMostly(over->getRetryButton(), isBlue, "retry");
    expectMostly(over->getWatchAdButton(), isPurple, "watch ad");
    expectMostly(over->getExitButton(), isRed, "exit");
    expectMostly(over->getCoinInfo()->getCoinIcon(), isGold, "coin");

    runBackdrop();
    GameOverLayer* adOut = GameOverLayer::create(m_Play, true, 0);
    addOverlay(adOut);
    shoot("overlay_game_over_ad_out");
    expectLaidOutWhole(adOut, "ad-out game over");
    expectDimmed(clearSky);
    expectMostly(adOut->getRetryButton(), isBlue, "retry");
    expectMostly(adOut->getExitButton(), isRed, "exit");
}

TEST_P(LanguageOverlayScreens, VictoryForms)
{
    for (const int stars : {1, 2, 3}) {
        runBackdrop();
        VictoryLayer* victory = VictoryLayer::createNormalVictory(stars, 150);
        addOverlay(victory);
        // Waits for the count-up, which is still running at 1.0 seconds, so the layout is judged
        // on the later figures.
        advance(2.1f);
        shoot("overlay_victory_" + std::to_string(stars) + "star");
        SCOPED_TRACE(stars);
        expectLaidOutWhole(victory, "victory");
        expectStars(victory, stars);
        expectMostly(victory->getCoinInfo()->getCoinIcon(), isGold, "coin");
    }

    // Set before the layer is created, so that the layer is made for slow speed.
    StatusManager::getInstance()->setSpeedMode(SpeedSlow);
    runBackdrop();
    VictoryLayer* slow = VictoryLayer::createNormalVictory(1, 48);
    addOverlay(slow);
    advance(1.0f); // mid count-up
    shoot("overlay_victory_slow");
    expectStars(slow, 1);
    // The status manager is shared, so the mode is put back before the remaining forms are made.
    StatusManager::getInstance()->setSpeedMode(Speed1x);

    runBackdrop();
    VictoryLayer* adOut = VictoryLayer::createAdVictory();
    addOverlay(adOut);
    shoot("overlay_victory_ad_out");
    expectLaidOutWhole(adOut, "ad-out victory");
    // Letters fill only a small part of their box, hence a far lower share than the quarter asked
    // of buttons.
    EXPECT_GT(shareOfPixels(adOut->getTitle(), isGold), 0.08f) << "title";

    runBackdrop();
    // Comes to 3723045 milliseconds, or 62 minutes and 3.045 seconds, so the label has to cope
    // with a time over an hour.
    VictoryLayer* unlimited = VictoryLayer::createUnlimitVictory(62 * 60000 + 3045);
    addOverlay(unlimited);
    shoot("overlay_victory_unlimited");
    expectLaidOutWhole(unlimited, "unlimited victory");
    EXPECT_GT(shareOfPixels(unlimited->getTitle(), isGold), 0.08f) << "title";
    // More than 450 out of 765 picks out light lettering against the dimmed play.
    EXPECT_GT(shareOfPixels(unlimited->getTimeLabel(), [](const engine::Color4B& c) { return brightness(c) > 450; }),
              0.05f)
        << "the time is written";
}

// Both parameterised cases run once for each language, because word lengths differ and a layout
// that fits one may overflow in another.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageOverlayScreens, ::testing::Values("en", "ja", "zh"));

TEST_F(OverlayScreens, Ending)
{
    driver().runScene(EndLayer::createScene());
    // Every few seconds of the scroll, and its last picture at the end.
    int shown = 0;
    // The list holds times from the start of the ending, and each pass advances by the difference:
    // five times 6 seconds, then 7.
    for (const int second : {6, 12, 18, 24, 30, 37}) {
        advance(static_cast<float>(second - shown));
        shown = second;
        shoot("ending_" + std::to_string(second) + "s");
        // Light words on black: neither a blank screen nor one left unblacked.
        const float dark = shareOfPixels(runningScene(), isDark);
        EXPECT_GT(dark, 0.6f) << second;
        EXPECT_LT(dark, 0.995f) << second;
    }
    // Checked only after the loop, at 37 seconds, when the scroll has reached its end.
    EXPECT_GT(shareOfPixels(runningScene(), isGold), 0.02f) << "the last picture";
}

} // namespace
