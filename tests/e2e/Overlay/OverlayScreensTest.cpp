// Renders the in-game overlays and the ending offscreen into <build>/screens/
// so that they can be looked at beside the other screens.

#include "Overlay/OverlayTest.h"

#include "Combo.h"
#include "EndLayer.h"
#include "GameOverLayer.h"
#include "Manager/StatusManager.h"
#include "PauseLayer.h"
#include "Valkan.h"
#include "VictoryLayer.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <string>

namespace {

class OverlayScreens : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/scene/area1/scene_1.plist"));
    }
    // A still of play to lay the overlay over: sky, road, the hero, and a
    // combo pop-up unless it has had its second.
    void runBackdrop(bool withCombo = false)
    {
        runPlayScene();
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
            advance(Combo::ShowDuration + 0.1f);
        }
    }
    void shoot(const std::string& name) { EXPECT_TRUE(shootScreen(name)) << name; }
};

TEST_F(OverlayScreens, PauseAndGameOver)
{
    runBackdrop(true);
    shoot("play_backdrop");
    advance(Combo::ShowDuration + 0.1f);
    addOverlay(PauseLayer::create(m_Play));
    shoot("overlay_pause");

    runBackdrop();
    addOverlay(GameOverLayer::create(m_Play, false, 1234));
    shoot("overlay_game_over");

    runBackdrop();
    addOverlay(GameOverLayer::create(m_Play, true, 0));
    shoot("overlay_game_over_ad_out");
}

TEST_F(OverlayScreens, VictoryForms)
{
    for (const int stars : {1, 2, 3}) {
        runBackdrop();
        addOverlay(VictoryLayer::createNormalVictory(stars, 150));
        advance(2.1f);
        shoot("overlay_victory_" + std::to_string(stars) + "star");
    }

    StatusManager::getInstance()->setSpeedMode(SpeedSlow);
    runBackdrop();
    addOverlay(VictoryLayer::createNormalVictory(1, 48));
    advance(1.0f); // mid count-up
    shoot("overlay_victory_slow");
    StatusManager::getInstance()->setSpeedMode(Speed1x);

    runBackdrop();
    addOverlay(VictoryLayer::createAdVictory());
    shoot("overlay_victory_ad_out");

    runBackdrop();
    addOverlay(VictoryLayer::createUnlimitVictory(62 * 60000 + 3045));
    shoot("overlay_victory_unlimited");
}

TEST_F(OverlayScreens, Ending)
{
    driver().runScene(EndLayer::createScene());
    // Every few seconds of the scroll, and its last picture at the end.
    int shown = 0;
    for (const int second : {6, 12, 18, 24, 30, 37}) {
        advance(static_cast<float>(second - shown));
        shown = second;
        shoot("ending_" + std::to_string(second) + "s");
    }
}

} // namespace
