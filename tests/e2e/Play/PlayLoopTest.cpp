/*
 * Drives a running play scene step by step and checks gestures, combo, sounds, shield hearts, sky
 * zoom and pausing. Each test starts a stage with play() and, where it needs live touches, waits
 * until the opening is over, since gestures act only while isPlaying() holds. Results are read
 * from the managers, the visible sprites and the recorded sound effects. Effect counts are running
 * totals, so a test either compares them with an earlier reading or relies on nothing having
 * sounded before.
 */
#include "Play/PlayTest.h"

#include "Combo.h"
#include "GameLayer.h"
#include "GameLayerTestView.h"
#include "PauseLayer.h"
#include "PlaySounds.h"
#include "Valkan.h"

#include "Entity/Npc.h"
#include "Manager/BuffManager.h"
#include "Manager/NpcManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "engine/io/UserDefault.h"

#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "engine/label/LabelAtlas.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"

class PlayLoopTest : public PlayTest {
protected:
    // Touches act only while an opponent is in play: waits for a monster on
    // the road (one on `track` when given) and makes the monsters too tough
    // to die of the gestures under test.
    Npc* waitForMonster(int track = -1)
    {
        // Gives up after 1200 steps and returns null, so callers assert on the result.
        for (int i = 0; i < 60 * 20; ++i) {
            Npc* found = nullptr;
            for (Npc* npc : NpcManager::getInstance()->getNpcs()) {
                if (!npc->isAlive() || npc->IsDying() || !npc->isMoving() || !npc->isMapCannonTarget()) {
                    continue;
                }
                // Set before the track and height filters, so each monster that could be struck is
                // toughened, not only the one returned. A kill by a stray gesture would change the
                // sounds and counts under test.
                npc->setHp(1000);
                // A negative track accepts both sides. The height limit leaves the monster some
                // road to walk before it reaches the hero, who stands at y 180. When several
                // match, the last in the list wins.
                if (!npc->isBehindRoard() && (track < 0 || npc->getTrack() == track) && npc->getPositionY() > 500.0f) {
                    found = npc;
                }
            }
            if (found != nullptr) {
                return found;
            }
            step();
        }
        return nullptr;
    }
};

TEST_F(PlayLoopTest, GesturesAttackOrPushByLengthDirectionAndWhereTheyEnd)
{
    enum Pose { AttackLeft, AttackRight, PushLeft, PushRight };
    struct Case {
        const char* name;
        engine::Vec2 from;
        engine::Vec2 to;
        Pose pose;
    };
    // The distance between the two ends separates taps from swipes, with 20 units already a swipe.
    // A tap takes its side from where it ends: 330 to 315 is 15 units, so a tap, and 315 lies left
    // of the middle at 320. A swipe goes by direction, not by side: 15 right and 60 up is about 62
    // units long and still pushes left, while 20 straight to the right pushes right.
    const Case cases[] = {
        {"tap on the left", {160, 480}, {160, 480}, AttackLeft},
        {"tap on the right", {480, 480}, {480, 480}, AttackRight},
        {"tap ending exactly at half the width", {320, 480}, {320, 480}, AttackRight},
        {"the end decides the side", {330, 480}, {315, 480}, AttackLeft},
        {"19.9 units is still a tap", {400, 480}, {400, 499.9f}, AttackRight},
        {"20 units is a swipe", {400, 480}, {400, 500}, PushLeft},
        {"straight up pushes left", {320, 300}, {320, 600}, PushLeft},
        {"15 right and 60 up pushes left", {300, 400}, {315, 460}, PushLeft},
        {"leftwards pushes left", {400, 480}, {200, 480}, PushLeft},
        {"20 to the right pushes right", {300, 480}, {320, 480}, PushRight},
        {"far to the right pushes right", {200, 480}, {500, 480}, PushRight},
    };
    GameLayer* game = play(2, Speed1x, {Buff::TypeShield});
    finishOpening();
    ASSERT_TRUE(game->isPlaying());
    Valkan* hero = GameLayerTestView(game).getValkan();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lets the pose of the previous case run out; the hero has to be standing again before the
        // next gesture, as asserted below.
        advance(0.2f);
        ASSERT_NE(waitForMonster(), nullptr);
        ASSERT_TRUE(hero->getStandSprite()->isVisible());
        // The totals carry over from case to case, so each gesture is measured against the values
        // just before it.
        const size_t swords = effectCount("res/sound/se_sword.wav");
        const size_t pushes = effectCount("res/sound/se_push.mp3");
        const int attacks = StageManager::getInstance()->getAttackCount();
        driver().touchBegin(c.from);
        step();
        driver().touchMove(c.to);
        driver().touchEnd(c.to);
        const bool tapped = c.pose == AttackLeft || c.pose == AttackRight;
        EXPECT_EQ(effectCount("res/sound/se_sword.wav"), swords + (tapped ? 1 : 0));
        EXPECT_EQ(effectCount("res/sound/se_push.mp3"), pushes + (tapped ? 0 : 1));
        EXPECT_EQ(StageManager::getInstance()->getAttackCount(), attacks + (tapped ? 1 : 0));
        // All four poses are checked each time, so a gesture that shows the right pose but leaves
        // another one up fails too.
        EXPECT_EQ(hero->getAttackSprite(true)->isVisible(), c.pose == AttackLeft);
        EXPECT_EQ(hero->getAttackSprite(false)->isVisible(), c.pose == AttackRight);
        EXPECT_EQ(hero->getPushSprite(true)->isVisible(), c.pose == PushLeft);
        EXPECT_EQ(hero->getPushSprite(false)->isVisible(), c.pose == PushRight);
    }
}

TEST_F(PlayLoopTest, AnAttackOnAnEmptySideShowsTheMissSign)
{
    GameLayer* game = play(2);
    finishOpening();
    // While an opponent is still rising behind the horizon, neither side has a target.
    NpcManager* npcs = NpcManager::getInstance();
    // True when somebody is still alive yet even the widest search finds no target. An empty road
    // would not do, as touches need an opponent in play.
    auto onlyRising = [npcs] {
        return !npcs->isNpcAllDeadOrDying() && npcs->findFrontmostNpc(NpcManager::FindAll) == nullptr;
    };
    for (int i = 0; i < 60 * 10 && !onlyRising(); ++i) {
        step();
    }
    // The loop also ends when its 600 steps run out, so the condition is checked once more.
    ASSERT_TRUE(onlyRising());
    tap({RightX, GestureY});
    EXPECT_EQ(effectCount(PlaySounds::MissSound), 1u);
    EXPECT_EQ(effectCount(PlaySounds::HitSound), 0u);
    EXPECT_TRUE(game->getCombo()->getMiss()->isVisible());
    EXPECT_FALSE(game->getCombo()->getComboNum()->isVisible());
    // The miss sign has to take itself down within this time, with no further tap.
    advance(1.1f);
    EXPECT_FALSE(game->getCombo()->getMiss()->isVisible());
}

TEST_F(PlayLoopTest, KillsShowTheComboAndTheCountGoesDown)
{
    GameLayer* game = play(2);
    finishOpening();
    step();
    const std::string before = GameLayerTestView(game).getCountLabel()->getString();
    EXPECT_EQ(before, std::to_string(StageManager::getInstance()->getNpcCountWithoutVillager()));
    // Stops as soon as the combo reaches two; the assertion below catches a run that used up its
    // 30 seconds first.
    autoplay(30.0f, [] { return StatusManager::getInstance()->getCombo() >= 2; });
    ASSERT_GE(StatusManager::getInstance()->getCombo(), 2);
    EXPECT_TRUE(game->getCombo()->getComboNum()->isVisible());
    EXPECT_TRUE(game->getCombo()->getComboWord()->isVisible());
    advance(1.0f);
    EXPECT_EQ(GameLayerTestView(game).getCountLabel()->getString(),
              std::to_string(StageManager::getInstance()->getNpcCountWithoutVillager()));
    // Compared as numbers, because as text "9" would rank above "10".
    EXPECT_LT(std::stoi(GameLayerTestView(game).getCountLabel()->getString()), std::stoi(before));
}

// Every tap swishes; what it met has its own sound: a kill with its coins,
// a hit that leaves the monster standing, every tenth step of the combo.
TEST_F(PlayLoopTest, EachTapSoundsWhatItMet)
{
    // Set before play() so that no tips hold up the start of the stage.
    for (int sn = 1; sn <= 5; ++sn) {
        engine::UserDefault::getInstance().setBoolForKey("stage_" + std::to_string(sn) + "_tip_showed", true);
    }
    play(5);
    finishOpening();
    ASSERT_TRUE(layer()->isPlaying());
    int kills = 0;
    int tenths = 0;
    int combo = 0;
    // Kills are derived from the rises of the combo between two calls. With a step of ten, going
    // from 9 to 11 adds two kills and 11/10 - 9/10 = 1 tenth, so a tenth is counted even when the
    // combo jumps over it. A combo that falls back only resets the reference; the kills counted so
    // far stay.
    autoplay(120.0f, [&] {
        const int now = StatusManager::getInstance()->getCombo();
        if (now > combo) {
            kills += now - combo;
            tenths += now / PlaySounds::ComboStep - combo / PlaySounds::ComboStep;
        }
        combo = now;
        // Runs one past the first tenth, so the combo sound has had its turn and an ordinary kill
        // follows it.
        return now >= PlaySounds::ComboStep + 1;
    });
    ASSERT_GT(combo, PlaySounds::ComboStep) << "a chain of more than ten";
    const size_t swings = effectCount("res/sound/se_sword.wav");
    EXPECT_EQ(effectCount(PlaySounds::ComboSound), static_cast<size_t>(tenths));
    // On a tenth the combo sound replaces the kill sound, but the coins still ring: 11 kills with
    // one tenth give 10 kill sounds, 1 combo sound and 11 coin sounds.
    EXPECT_EQ(effectCount(PlaySounds::KillSound), static_cast<size_t>(kills - tenths));
    EXPECT_EQ(effectCount(PlaySounds::CoinSound), static_cast<size_t>(kills));
    EXPECT_EQ(effectCount(PlaySounds::MissSound), 0u) << "the careful player never misses";
    // Without misses each swing either kills or only hits. With 11 kills in 15 swings, 4 hit
    // sounds must be heard.
    EXPECT_EQ(effectCount(PlaySounds::HitSound) + static_cast<size_t>(kills), swings);
}

TEST_F(PlayLoopTest, ATouchBegunBeforePlayDoesNothingWhenItEnds)
{
    GameLayer* game = play(2);
    // The opening is still running at 2.9 s and over at 3.2 s, so the finger goes down before play
    // and lifts during it.
    advance(2.9f);
    ASSERT_FALSE(game->isPlaying());
    driver().touchBegin({LeftX, GestureY});
    advance(0.3f);
    ASSERT_TRUE(game->isPlaying());
    // An opponent to hit is there when the finger lifts.
    ASSERT_NE(waitForMonster(), nullptr);
    driver().touchEnd({LeftX, GestureY});
    // No other tap was made in this test, so plain zeros are enough.
    EXPECT_EQ(effectCount("res/sound/se_sword.wav"), 0u);
    EXPECT_EQ(StageManager::getInstance()->getAttackCount(), 0);
    EXPECT_TRUE(GameLayerTestView(game).getValkan()->getStandSprite()->isVisible());
}

TEST_F(PlayLoopTest, HeartsCountAShieldUntilItAbsorbsAHit)
{
    GameLayer* game = play(2, Speed1x, {Buff::TypeShield});
    // Read from the buff, so the expected row follows its value: two hearts plus the shield's
    // points.
    const int shield = BuffManager::getInstance()->getBuffValueByType(Buff::TypeShield).asInt();
    ASSERT_GT(shield, 0);
    EXPECT_TRUE(GameLayerTestView(game).getHearts().empty());
    finishOpening();
    const size_t shown = static_cast<size_t>(2 + shield);
    ASSERT_EQ(GameLayerTestView(game).getHearts().size(), shown);
    for (size_t i = 0; i < shown; ++i) {
        // Hearts stand 60 apart from the left end of the row. A shield of one gives three hearts
        // at 0, 60 and 120 and a row width of 3 * 60 - 5 = 175.
        EXPECT_EQ(GameLayerTestView(game).getHearts().at(i)->getPosition(),
                  engine::Vec2(60.0f * static_cast<float>(i), 0.0f));
        EXPECT_TRUE(showsFrame(GameLayerTestView(game).getHearts().at(i), "valkan_heart_full.png"));
    }
    EXPECT_FLOAT_EQ(GameLayerTestView(game).getHeartNode()->getContentSize().width,
                    60.0f * static_cast<float>(shown) - 5.0f);
    // The row stays centred on the screen.
    EXPECT_FLOAT_EQ(GameLayerTestView(game).getHeartNode()->getBoundingBox().getMidX(), 320.0f);

    // The first opponent that reaches the hero takes the shield, not a heart.
    for (int i = 0; i < 60 * 30 && GameLayerTestView(game).getHearts().size() == shown; ++i) {
        step();
    }
    // Exactly one heart leaves the row while the manager still counts two, which tells a spent
    // shield from a lost heart.
    EXPECT_EQ(GameLayerTestView(game).getHearts().size(), shown - 1);
    EXPECT_EQ(StatusManager::getInstance()->getHeartCount(), 2);
    EXPECT_FALSE(BuffManager::getInstance()->isBuffUsable(Buff::TypeShield));
}

TEST_F(PlayLoopTest, TheSkyZoomsWithTheTimePlayedExceptOnTheSpecialStages)
{
    GameLayer* game = play(2);
    finishOpening();
    // The sky grows by 0.003 for each second played, equally in both directions.
    EXPECT_FLOAT_EQ(GameLayerTestView(game).getSky()->getScaleX(), 1.0f + 0.003f * game->getElapsedTime());
    advance(5.0f);
    // Five seconds give 1 + 5 * 0.003 = 1.015. The tolerance equals about a sixth of a second of
    // play, room for the moments between the start of play and the wait.
    EXPECT_NEAR(GameLayerTestView(game).getSky()->getScaleX(), 1.015f, 0.0005f);
    EXPECT_FLOAT_EQ(GameLayerTestView(game).getSky()->getScaleX(), GameLayerTestView(game).getSky()->getScaleY());

    for (const int sn : {StageManager::UnlimitStageSn, StageManager::AdOutStageSn}) {
        SCOPED_TRACE(sn);
        GameLayer* special = play(sn);
        finishOpening();
        advance(5.0f);
        // An ordinary stage would be near 1.015 by now; these must not have moved at all.
        EXPECT_FLOAT_EQ(GameLayerTestView(special).getSky()->getScaleX(), 1.0f);
    }
}

TEST_F(PlayLoopTest, TheBackKeyPausesDuringTheOpeningWithTheOverlayInFront)
{
    GameLayer* game = play(2);
    advance(1.0f);
    back();
    PauseLayer* pause = game->getPauseLayer();
    ASSERT_NE(pause, nullptr);
    // The opening's black layer is still up; the overlay must not be under it.
    EXPECT_GT(pause->getLocalZOrder(), 8000);
    // Longer than the rest of the opening, so play would have begun by now if the pause did not
    // hold the opening too.
    advance(5.0f);
    EXPECT_FALSE(game->isPlaying());
    // The second press closes the overlay, and the opening goes on from where it was held.
    back();
    EXPECT_EQ(game->getPauseLayer(), nullptr);
    finishOpening();
    EXPECT_TRUE(game->isPlaying());
}
