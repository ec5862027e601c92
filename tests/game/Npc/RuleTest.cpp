/*
 * Drives opponents of different kinds through sword blows, pushes, cannon shots and arrival at the
 * hero's line, and checks what each outcome costs or earns. A test spawns an opponent, sets how
 * long it has walked, acts on it directly or through NpcManager, and steps time with run().
 * Results are read from the opponent, from StatusManager, from the recorded events and from the
 * driver's log. Those records add up during a test, so later expectations include what earlier
 * steps did.
 */
#include "Buff/Buff.h"
#include "Entity/Npc.h"
#include "Manager/BuffManager.h"
#include "Manager/NpcManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "NpcFixture.h"
#include "NpcRule/Normal.h"
#include "Util/ConstValue.h"
#include "engine/label/LabelAtlas.h"
#include "engine/render/Sprite.h"

#include <cstdio>

namespace {

class RuleTest : public NpcFixture {
protected:
    void SetUp() override
    {
        NpcFixture::SetUp();
        useRealData();
        StageManager::getInstance()->setPlayingArea(StageManager::getInstance()->getAreaBySn(1));
        // Several tests compare the whole of events() with an exact list, order included, so a
        // name added here can change what those lists must hold.
        recordEvents({"combo_add", "combo_miss", "combo_hide", "valkan_be_attacked", "update_heart", "game_over"});
    }

    // An opponent that has walked `t` seconds, in the manager's depth order.
    Npc* walking(int kind, int track, int hp, float t = 2.0f)
    {
        // The default of 2 seconds lies between the horizon at 1.5 and the hero's line at 4.5, so
        // the opponent can be struck but has not yet arrived.
        Npc* npc = spawn(kind, track, hp);
        placeAt(npc, t);
        return npc;
    }

    StatusManager* status() const { return StatusManager::getInstance(); }
};

TEST_F(RuleTest, AMonsterShakesUntilItsLastHitThenDiesWithAComboStepAndCoins)
{
    Npc* npc = walking(1, 2, 3);
    npc->beAttacked();
    EXPECT_EQ(npc->getHp(), 2);
    EXPECT_TRUE(npc->getSlash()->isVisible());
    // A single frame is enough to catch the blow's effect in progress; the 0.3 s run below then
    // lets it end, with opacity and position back to normal.
    run(1.0f / 60.0f);
    EXPECT_EQ(npc->getBody()->getOpacity(), 64) << "twinkles";
    EXPECT_NE(npc->getBody()->getPositionX(), 0.0f) << "shakes";
    run(0.3f);
    EXPECT_FALSE(npc->getSlash()->isVisible());
    EXPECT_EQ(npc->getBody()->getOpacity(), 255);
    EXPECT_NEAR(npc->getBody()->getPositionX(), 0.0f, 1e-3f);
    npc->beAttacked();
    // Two of three hit points are gone and nothing has been reported: a blow that doesn't kill
    // adds no combo step.
    EXPECT_TRUE(events().empty());

    npc->beAttacked();
    EXPECT_TRUE(npc->IsDying());
    EXPECT_FALSE(npc->isMoving());
    EXPECT_EQ(status()->getCombo(), 1);
    EXPECT_EQ(status()->getPermanentKill(), 1);
    EXPECT_EQ(StageManager::getInstance()->getMobKillCount(), 1);
    EXPECT_EQ(status()->getCoin(), 3 * 10);
    EXPECT_EQ(events(), std::vector<std::string>{"combo_add"});
    // The two runs bracket the fade: 0.35 s is still inside it, 0.45 s in total is past it. Kill,
    // combo and coins were already counted at the blow, before the fade began.
    run(0.35f);
    EXPECT_TRUE(npc->isAlive()) << "fades for 0.4 s";
    run(0.1f);
    EXPECT_FALSE(npc->isAlive());
}

TEST_F(RuleTest, TheCannonKillsMonstersAndSweepsVillagersAndBombersAside)
{
    Npc* monster = walking(1, 2, 9);
    // At 2 seconds a ghost is still hidden and a sword blow would not hurt it, so its death shows
    // that the cannon ignores hiding.
    Npc* hiddenGhost = walking(3, 2, 5, 2.0f);
    Npc* villager = walking(0, 1, 2);
    Npc* bomber = walking(8, 0, 2);
    Npc* fat = walking(10, 1, 2);
    // One second is short of the horizon at 1.5, which puts this opponent out of the cannon's
    // reach even though a single hit would kill it.
    Npc* rising = walking(1, 0, 1, 1.0f);
    BuffManager* buffs = BuffManager::getInstance();
    buffs->activateBuff(Buff::TypeMapCannon);
    buffs->useBuffByType(Buff::TypeMapCannon);
    NpcManager::getInstance()->mapCannonFire();
    buffs->unuseBuffByType(Buff::TypeMapCannon);

    EXPECT_EQ(monster->getHp(), 0);
    EXPECT_EQ(hiddenGhost->getHp(), 0);
    // The monster and the ghost give one step each. The villager and the bomber leave in the same
    // shot without adding to the combo or breaking it.
    EXPECT_EQ(status()->getCombo(), 2);
    EXPECT_TRUE(villager->IsDying());
    // Dying with both hit points left means it was thrown aside, not struck, which is why no heart
    // is lost below.
    EXPECT_EQ(villager->getHp(), 2);
    EXPECT_TRUE(bomber->IsDying());
    EXPECT_FALSE(fat->IsDying());
    EXPECT_TRUE(fat->isMoving());
    EXPECT_EQ(fat->getHp(), 2);
    EXPECT_TRUE(rising->isMoving()) << "still behind the horizon";
    EXPECT_EQ(rising->getHp(), 1);
    // 0.95 s is a plain throw of 380 divided by 400. The distance is left open because depth
    // stretches it at this point of the walk.
    EXPECT_TRUE(driver().logged("rotate time:0.950000 distance:"));
    EXPECT_EQ(status()->getHeartCount(), 2);
}

TEST_F(RuleTest, AKilledVillagerBreaksTheComboAndCostsAHeartWhenItsFadeEnds)
{
    // Starts the combo at 1 so that its fall to 0 can be seen; the first, non-fatal blow must
    // leave it alone.
    status()->addCombo();
    Npc* villager = walking(0, 1, 2);
    villager->beAttacked();
    EXPECT_EQ(villager->getHp(), 1);
    EXPECT_TRUE(villager->isMoving());
    EXPECT_EQ(status()->getCombo(), 1);

    villager->beAttacked();
    EXPECT_TRUE(villager->IsDying());
    EXPECT_EQ(status()->getCombo(), 0);
    EXPECT_TRUE(status()->isVillagerKiller());
    EXPECT_EQ(events(), (std::vector<std::string>{"combo_hide", "valkan_be_attacked"}));
    // The combo breaks at the blow, but the heart is still there: it goes from 2 to 1 when the
    // fade is over.
    EXPECT_EQ(status()->getHeartCount(), 2);
    run(0.45f);
    EXPECT_FALSE(villager->isAlive());
    EXPECT_EQ(status()->getHeartCount(), 1);
    EXPECT_EQ(events().back(), "update_heart");
    EXPECT_EQ(status()->getCoin(), 0);
}

TEST_F(RuleTest, AFatVillagerTakesTheFullAttackAndOnlyShakesWhenPushed)
{
    // With this buff a blow takes two hit points, so 4 goes to 2 and the second blow kills.
    BuffManager::getInstance()->activateBuff(Buff::TypePowerUp);
    Npc* fat = walking(10, 2, 4);
    NpcManager::getInstance()->pushLeft();
    EXPECT_TRUE(fat->isMoving());
    fat->beAttacked();
    EXPECT_EQ(fat->getHp(), 2);
    fat->beAttacked();
    EXPECT_TRUE(fat->IsDying());
    run(0.45f);
    EXPECT_EQ(status()->getHeartCount(), 1);
}

TEST_F(RuleTest, VillagersAndBombersLeaveOrHurtOnArrival)
{
    // 4.49 s plus the 0.1 s run carries both past the arrival at 4.5. They leave without costing a
    // heart or raising an event.
    Npc* villager = walking(0, 1, 1, 4.49f);
    Npc* fat = walking(10, 0, 1, 4.49f);
    run(0.1f);
    EXPECT_FALSE(villager->isAlive());
    EXPECT_FALSE(fat->isAlive());
    EXPECT_EQ(status()->getHeartCount(), 2);
    EXPECT_TRUE(events().empty());

    Npc* bomber = walking(8, 2, 1, 4.49f);
    run(0.1f);
    EXPECT_FALSE(bomber->isAlive());
    EXPECT_EQ(status()->getHeartCount(), 1);
    // On arrival the heart is taken at once and reported first, unlike a bomber killed by the
    // sword, whose heart goes after the fade.
    EXPECT_EQ(events(), (std::vector<std::string>{"update_heart", "valkan_be_attacked", "combo_hide"}));
}

TEST_F(RuleTest, APushThrowsVillagersByTheirTrackAndBombersTheSameFromAnyTrack)
{
    struct Case {
        int kind;
        int track;
        bool toLeft;
        int distance;
    };
    // Track 0 is the right side, 1 the left and 2 the middle; a negative distance goes left. A
    // villager on the left flies 460 when pushed across to the right but 380 out over its own
    // side, while a bomber flies 380 from each track tried.
    const Case cases[] = {
        {0, 2, false, 420}, {0, 1, false, 460}, {0, 1, true, -380}, {0, 0, true, -460},
        {0, 0, false, 380}, {8, 1, false, 380}, {8, 2, true, -380}, {8, 0, false, 380},
    };
    for (const Case& c : cases) {
        // Packs the case into one number: kind 8 on track 2 pushed left reads 821.
        SCOPED_TRACE(c.kind * 100 + c.track * 10 + c.toLeft);
        // Several cases expect the same throw of 380, so a line left from an earlier case could
        // satisfy a later one.
        driver().clearLog();
        // On the horizon the depth factor is 1: the throw is the plain distance.
        Npc* npc = walking(c.kind, c.track, 1, 1.5f);
        npc->bePushed(c.toLeft);
        EXPECT_TRUE(npc->IsDying());
        EXPECT_FALSE(npc->getShadow()->isVisible());
        // Flight time follows the distance at 400 units a second: 460 takes 1.15 s.
        const float time = static_cast<float>(std::abs(c.distance)) / 400.0f;
        char line[96];
        std::snprintf(line, sizeof line, "rotate time:%f distance:%f height:%f", time, static_cast<float>(c.distance),
                      200.0f);
        EXPECT_TRUE(driver().logged(line)) << line;
        const engine::Vec2 start = npc->getPosition();
        run(time / 2.0f);
        EXPECT_NEAR(npc->getPositionY(), start.y + 200.0f, 5.0f) << "the top of the arc";
        run(time / 2.0f + 0.05f);
        EXPECT_FALSE(npc->isAlive());
        EXPECT_NEAR(npc->getPositionX(), start.x + static_cast<float>(c.distance), 2.0f);
        EXPECT_TRUE(driver().logged(c.toLeft ? "rotation:-720" : "rotation:720"));
    }
    // Three of the eight cases are bombers; the five thrown villagers add nothing.
    EXPECT_EQ(status()->getPermanentKill(), 3) << "pushed bombers count as kills";
    EXPECT_EQ(status()->getHeartCount(), 2);

    // The next life stands upright with its shadow.
    Npc* reused = walking(1, 1, 1);
    EXPECT_EQ(reused->getRotation(), 0.0f);
    EXPECT_TRUE(reused->getShadow()->isVisible());
}

TEST_F(RuleTest, ThrowsGrowWithDepth)
{
    Npc* villager = walking(0, 2, 1, 4.5f); // at the hero's line: scale 1, factor 4.4
    villager->bePushed(false);
    // The factor 4.4 stretches the distance, 420 to 1848, and the height, 200 to 880, but not the
    // time, which stays 420 / 400 = 1.05 s.
    EXPECT_TRUE(driver().logged("rotate time:1.050000 distance:1848.000000 height:880.000000"));
}

TEST_F(RuleTest, ABomberBlownUpCostsAHeartAndBomberShakeMakesItHarmless)
{
    Npc* bomber = walking(8, 1, 2);
    bomber->beAttacked();
    EXPECT_EQ(bomber->getHp(), 1);
    bomber->beAttacked();
    EXPECT_TRUE(bomber->IsDying());
    EXPECT_EQ(events(), (std::vector<std::string>{"combo_hide", "valkan_be_attacked"}));
    run(0.45f);
    EXPECT_EQ(status()->getHeartCount(), 1);
    EXPECT_EQ(status()->getPermanentKill(), 1);

    // With this buff active, two blows at a bomber with one hit point neither hurt it nor make it
    // twinkle.
    BuffManager::getInstance()->activateBuff(Buff::TypeBomberShake);
    Npc* harmless = walking(8, 1, 1);
    harmless->beAttacked();
    harmless->beAttacked();
    EXPECT_EQ(harmless->getHp(), 1);
    EXPECT_FALSE(harmless->IsDying());
    run(1.0f / 60.0f);
    EXPECT_EQ(harmless->getBody()->getOpacity(), 255) << "no twinkle";
}

TEST_F(RuleTest, AGhostIgnoresTheSwordUntilItShowsItselfHalfwayDownItsWalk)
{
    Npc* ghost = spawn(3, 1, 1);
    EXPECT_EQ(ghost->getBody()->getOpacity(), 128);
    // Halfway between 1.5 and 4.5 is 3 seconds. This stops just before it and the later 0.15 s run
    // goes just past it. The early blow still draws the slash but takes no hit point.
    run(2.9f);
    ghost->beAttacked();
    EXPECT_EQ(ghost->getHp(), 1);
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(ghost->getSlash()->isVisible());
    run(0.15f);
    EXPECT_EQ(ghost->getBody()->getOpacity(), 255);
    EXPECT_EQ(effectCount("res/sound/se_show.mp3"), 1u);
    ghost->beAttacked();
    EXPECT_TRUE(ghost->IsDying());

    BuffManager::getInstance()->activateBuff(Buff::TypeMagicSword);
    // At 1.6 s the ghost is far from showing itself, so its death comes from the buff.
    Npc* early = walking(3, 0, 1, 1.6f);
    early->beAttacked();
    EXPECT_TRUE(early->IsDying());
}

TEST_F(RuleTest, AGhostsOpacityIsRestoredForTheNextKind)
{
    Npc* ghost = walking(3, 1, 1);
    ghost->setAlive(false);
    Npc* plain = spawn(1, 1);
    // The test depends on getting the same object back; with a different one the opacity check
    // would prove nothing about restoring it.
    ASSERT_EQ(plain, ghost);
    EXPECT_EQ(plain->getBody()->getOpacity(), 255);
}

TEST_F(RuleTest, AReverserIsDrawnOppositeItsTrackButStruckFromItsTrack)
{
    Npc* reverser = spawn(4, 0, 2);
    EXPECT_LT(reverser->getBody()->getScaleX(), 0.0f);
    EXPECT_FLOAT_EQ(reverser->getPositionX(), ConstValue::LeftTrackBegin.x) << "rises on the left";
    placeAt(reverser, 4.5f);
    EXPECT_FLOAT_EQ(reverser->getPositionX(), ConstValue::LeftTrackEnd.x) << "walks on the left";

    placeAt(reverser, 3.0f);
    // The reverser is on track 0, the right, but drawn on the left. Striking where it is seen
    // counts as a miss; the right-hand attack hits.
    NpcManager::getInstance()->attackLeft();
    EXPECT_EQ(reverser->getHp(), 2);
    EXPECT_EQ(events(), std::vector<std::string>{"combo_miss"});
    NpcManager::getInstance()->attackRight();
    EXPECT_EQ(reverser->getHp(), 1);
    // Taken before the fatal blow, because death moves it to the mirrored place: drawn at 200, it
    // would die at 440.
    const float drawnX = reverser->getPositionX();
    NpcManager::getInstance()->attackRight();
    EXPECT_TRUE(reverser->IsDying());
    EXPECT_FLOAT_EQ(reverser->getPositionX(), 640.0f - drawnX) << "dies on its true side";

    Npc* middle = walking(4, 2, 1, 3.0f);
    EXPECT_FLOAT_EQ(middle->getPositionX(), 320.0f);
    EXPECT_GT(middle->getBody()->getScaleX(), 0.0f);
}

TEST_F(RuleTest, AJumperChangesSidesAtEachThirdOfItsWalk)
{
    Npc* jumper = spawn(5, 1, 9);
    // The runs add up to 2.55, 2.65, 3.65 and 3.75 s, so each change of side is caught within a
    // tenth of a second.
    run(2.55f);
    EXPECT_EQ(jumper->getTrack(), 1);
    run(0.1f);
    EXPECT_EQ(jumper->getTrack(), 0);
    EXPECT_GT(jumper->getPositionX(), 320.0f);
    run(1.0f);
    EXPECT_EQ(jumper->getTrack(), 0);
    run(0.1f);
    EXPECT_EQ(jumper->getTrack(), 1);
    EXPECT_EQ(effectCount("res/sound/se_jump.mp3"), 2u);

    Npc* middle = spawn(5, 2, 9);
    run(1.2f);
    EXPECT_EQ(middle->getTrack(), 2);
    EXPECT_FLOAT_EQ(middle->getPositionX(), 320.0f);
}

TEST_F(RuleTest, ABossArrivingEndsThePlayWhateverTheHeartsUnlessInvincible)
{
    for (int kind : {11, 12, 13}) {
        SCOPED_TRACE(kind);
        // The flag is static and the previous round leaves it true, so it must be reset before
        // each boss.
        ConstValue::IsInvincible = false;
        const size_t before = countEvents("game_over");
        // One frame takes 4.495 s to about 4.512, just over the arrival at 4.5.
        Npc* boss = walking(kind, 2, 30, 4.495f);
        run(1.0f / 60.0f);
        EXPECT_EQ(countEvents("game_over"), before + 1);
        EXPECT_EQ(status()->getHeartCount(), 2);
        EXPECT_TRUE(boss->isAlive()) << "stays in play";

        ConstValue::IsInvincible = true;
        // The boss stays alive at the line, yet further frames raise no second game_over while the
        // flag is set.
        run(0.2f);
        EXPECT_EQ(countEvents("game_over"), before + 1);
        EXPECT_TRUE(boss->isAlive());
        EXPECT_FLOAT_EQ(boss->getPositionY(), 300.0f);
        boss->setAlive(false);
    }
}

TEST_F(RuleTest, AnOperationWithoutAnOpponentLogsWhereItBroke)
{
    // With a null opponent both calls must log and return without touching it. The logged path is
    // Rule.cpp although the object is a Normal.
    Normal rule(nullptr);
    rule.act();
    rule.beAttacked();
    EXPECT_TRUE(driver().logged("Classes/NpcRule/Rule.cpp function:act line:"));
    EXPECT_TRUE(driver().logged("Classes/NpcRule/Rule.cpp function:beAttacked line:"));
}

TEST_F(RuleTest, CoinMultipliersByKind)
{
    struct Case {
        int kind;
        int multiplier;
    };
    // Villagers (0), fat villagers (10) and bombers (8) multiply by 0, so killing them earns no
    // coins.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2},  {4, 3},  {5, 3},  {6, 2},
                          {7, 1}, {8, 0}, {9, 1}, {10, 0}, {11, 1}, {12, 1}, {13, 1}};
    for (const Case& c : cases) {
        Npc* npc = spawn(c.kind, 1);
        EXPECT_EQ(npc->getCoinMultiplier(), c.multiplier) << c.kind;
        npc->setAlive(false);
    }
}

} // namespace
