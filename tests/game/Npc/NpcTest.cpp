/*
 * Follows single opponents through a life: spawn, rise, walk, hits, pay, exit and reuse. Spawning
 * takes kind, track, hit points and walking time from an entry, with the active buffs altering
 * some of them, so tests switch buffs on before they spawn. Placing an opponent jumps to a moment
 * of its walk, and running frames lets arrival and exits happen. Since the pool hands the same
 * object out again, several tests give it a second life and check that nothing of the first
 * remains.
 */
#include "Entity/Npc.h"

#include "Buff/Buff.h"
#include "Manager/BuffManager.h"
#include "Manager/NpcManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "NpcFixture.h"
#include "Util/ConstValue.h"
#include "engine/label/LabelAtlas.h"
#include "engine/render/Sprite.h"

#include <climits>

namespace {

using NpcTest = NpcFixture;

// Scale of an opponent as it clears the horizon; it grows from there to 1 at the end of the track.
constexpr float HS = ConstValue::HorizonScale;

TEST_F(NpcTest, WalksItsTrackRisingThenAcceleratingWithPerspectiveScale)
{
    // The rise is measured by the height of the body, so a frame of known size is needed: 200 high
    // gives a rise of 200 * HS.
    addFrame("m1_deebay1_2.png", 100.0f, 200.0f);
    Npc* npc = spawn(1, 1);
    const float rise = 200.0f * HS;
    EXPECT_FLOAT_EQ(npc->getBeginHeight(), rise);

    // In the 1.5 s rise the scale runs evenly from 0.4 to 1 times HS, so halfway it is 0.7. After
    // that the way covered is the square of the share of the 3 s walk: at 3.0 s it is 0.5 * 0.5 =
    // 0.25, which gives y = 957 - 0.25 * 657 = 792.75 and x = 280 - 0.25 * 136 = 246.
    struct Case {
        float t;
        engine::Vec2 position;
        float scale;
    };
    const Case cases[] = {
        {0.0f, {280.0f, 957.0f - rise}, HS * 0.4f},
        {0.75f, {280.0f, 957.0f - rise / 2.0f}, HS * 0.7f},
        {1.5f, {280.0f, 957.0f}, HS},
        // Half the walking time covers a quarter of the way; half the way takes 1.5 * sqrt(2).
        {3.0f, {246.0f, 792.75f}, HS + (1.0f - HS) * 0.25f},
        {1.5f + 1.5f * 1.41421356f, {212.0f, 628.5f}, HS + (1.0f - HS) * 0.5f},
        {4.5f, {144.0f, 300.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        placeAt(npc, c.t);
        EXPECT_NEAR(npc->getPositionX(), c.position.x, 0.01f);
        EXPECT_NEAR(npc->getPositionY(), c.position.y, 0.01f);
        EXPECT_NEAR(npc->getScale(), c.scale, 1e-5f);
    }
}

TEST_F(NpcTest, TheHpShowsOnceTheOpponentHasRisenFromBehindTheHorizon)
{
    Npc* npc = spawn(1, 0);
    // The two times lie on either side of the 1.5 s limit, and the limit itself already counts as
    // risen.
    placeAt(npc, 1.49f);
    EXPECT_TRUE(npc->isBehindRoard());
    EXPECT_FALSE(npc->getHpLabel()->isVisible());
    placeAt(npc, 1.5f);
    EXPECT_FALSE(npc->isBehindRoard());
    EXPECT_TRUE(npc->getHpLabel()->isVisible());
}

TEST_F(NpcTest, TracksOutsideOneAndTwoWalkTheRightTrack)
{
    // Any track number other than 1 and 2 is taken as the right track, so odd values in an entry
    // still give a walk that ends somewhere valid.
    for (int track : {0, 5, -1}) {
        Npc* npc = spawn(1, track);
        placeAt(npc, 4.5f);
        EXPECT_FLOAT_EQ(npc->getPositionX(), ConstValue::RightTrackEnd.x) << track;
    }
    Npc* middle = spawn(1, 2);
    placeAt(middle, 4.5f);
    EXPECT_FLOAT_EQ(middle->getPositionX(), 320.0f);
}

TEST_F(NpcTest, MirroringMapsOneSideTrackOntoTheOther)
{
    Npc* npc = spawn(1, 1);
    // The result is a reflection about x = 320 with y unchanged: 640 - 212 = 428. A point on the
    // middle track therefore maps onto itself.
    EXPECT_EQ(npc->getOppositeVec({212.0f, 628.5f}), engine::Vec2(428.0f, 628.5f));
    EXPECT_EQ(npc->getOppositeVec({428.0f, 628.5f}), engine::Vec2(212.0f, 628.5f));
    EXPECT_EQ(npc->getHeadOutOppositeVec({280.0f, 930.0f}), engine::Vec2(360.0f, 930.0f));
    EXPECT_EQ(npc->getHeadOutOppositeVec({360.0f, 930.0f}), engine::Vec2(280.0f, 930.0f));
    Npc* middle = spawn(1, 2);
    EXPECT_EQ(middle->getOppositeVec({320.0f, 500.0f}), engine::Vec2(320.0f, 500.0f));
}

TEST_F(NpcTest, ArrivalHurtsTheHeroOnceAndLeavesPlay)
{
    recordEvents({"update_heart", "valkan_be_attacked", "combo_hide", "game_over"});
    StatusManager::getInstance()->addCombo();
    Npc* npc = spawn(1, 2);
    // The walk ends at 1.5 + 3 = 4.5 s, so the 0.2 s run from here crosses the moment of arrival
    // once.
    placeAt(npc, 4.4f);
    run(0.2f);
    EXPECT_FALSE(npc->isAlive());
    EXPECT_EQ(npc->getParent(), nullptr);
    EXPECT_EQ(StatusManager::getInstance()->getHeartCount(), 1);
    EXPECT_EQ(StatusManager::getInstance()->getCombo(), 0);
    // The exact list fixes the order of the events as well. One heart is left, so game_over is not
    // among them.
    EXPECT_EQ(events(), (std::vector<std::string>{"update_heart", "valkan_be_attacked", "combo_hide"}));
}

TEST_F(NpcTest, WalkingTimeTakesTheKindDefaultThenEveryActiveSpeedFactor)
{
    struct Case {
        const char* name;
        int kind;
        float displayTime;
        std::vector<Buff::Type> buffs;
        float walkingTime;
    };
    // A display time of 0 means the default of the kind: 3 s, or 1.5 for kind 6 and 6 for kind 9.
    // A time in the entry replaces it outright. Buff factors then multiply: speed up is 3/4,
    // friendly and speed down are 4/3 each. So 3 * 3/4 * 4/3 = 3, and friendly with speed down
    // gives 3 * 16/9.
    const Case cases[] = {
        {"plain", 1, 0.0f, {}, 3.0f},
        {"own time", 1, 4.0f, {}, 4.0f},
        {"2x", 1, 0.0f, {Buff::TypeSpeedUp}, 2.25f},
        {"slow", 1, 0.0f, {Buff::TypeFriendly}, 4.0f},
        {"2x bought slower", 1, 0.0f, {Buff::TypeSpeedUp, Buff::TypeSpeedDown}, 3.0f},
        {"slow bought slower", 1, 0.0f, {Buff::TypeFriendly, Buff::TypeSpeedDown}, 3.0f * 16.0f / 9.0f},
        {"runner", 6, 0.0f, {}, 1.5f},
        {"runner own time", 6, 2.0f, {}, 2.0f},
        {"runner 2x", 6, 0.0f, {Buff::TypeSpeedUp}, 1.125f},
        {"slower", 9, 0.0f, {}, 6.0f},
    };
    BuffManager* buffs = BuffManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Buffs outlive a row, so without this the factors of earlier rows would multiply into the
        // next one.
        buffs->inactivateAllBuff();
        for (Buff::Type type : c.buffs) {
            buffs->activateBuff(type);
        }
        Npc* npc = spawn(c.kind, 1, 1, c.displayTime);
        EXPECT_NEAR(npc->getWalkingTime(), c.walkingTime, 1e-5f);
        npc->setAlive(false);
    }
}

TEST_F(NpcTest, RunnerArrivesThreeSecondsAfterEnteringAndLeavesThePoolAtThreeSeconds)
{
    // The rise takes 1.5 s and the runner's walk another 1.5, so it is still there at 2.95 s and
    // gone at 3.05.
    Npc* runner = spawn(6, 1);
    run(2.95f);
    EXPECT_TRUE(runner->isAlive());
    run(0.1f);
    EXPECT_FALSE(runner->isAlive());
    // The next life of the same opponent starts from the plain walking time.
    Npc* next = spawn(9, 1, 1, 0.0f);
    // The check means something only if the pool returned the same object; a new one could not
    // carry over the runner's short time.
    ASSERT_EQ(next, runner);
    EXPECT_FLOAT_EQ(next->getWalkingTime(), 6.0f);
    next->setAlive(false);
    Npc* plain = spawn(1, 1);
    ASSERT_EQ(plain, runner);
    EXPECT_FLOAT_EQ(plain->getWalkingTime(), 3.0f);
}

TEST_F(NpcTest, HpLabelShowsHitsStillNeededAndHpForVillagersAndBombers)
{
    struct Case {
        int kind;
        int hp;
        bool powerUp;
        const char* text;
    };
    // With power up a hit takes two points, so the label shows half the hit points rounded up: 5
    // gives 3 and 4 gives 2. Kinds 0 and 8 show their plain hit points even then, while kind 10 is
    // halved like a monster.
    const Case cases[] = {
        {1, 5, false, "5"}, {1, 5, true, "3"}, {1, 4, true, "2"},
        {0, 2, true, "2"},  {8, 3, true, "3"}, {10, 3, true, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.hp);
        BuffManager::getInstance()->inactivateAllBuff();
        if (c.powerUp) {
            BuffManager::getInstance()->activateBuff(Buff::TypePowerUp);
        }
        Npc* npc = spawn(c.kind, 1, c.hp);
        EXPECT_EQ(npc->getHpLabel()->getString(), c.text);
        npc->setAlive(false);
    }
}

// Hit points come from data files; the label's sums must hold at any of them.
TEST_F(NpcTest, HpLabelOfTheLargestHitPointsDoesNotOverflowUnderPowerUp)
{
    BuffManager::getInstance()->activateBuff(Buff::TypePowerUp);
    Npc* npc = spawn(1, 1, INT_MAX);
    // Rounding up by adding 1 before halving would overflow here. INT_MAX is odd, so the right
    // answer is INT_MAX / 2 + 1.
    EXPECT_EQ(npc->calcHpLabelNum(), INT_MAX / 2 + 1);
    npc->setAlive(false);
}

TEST_F(NpcTest, PowerUpKillsAFourHpMonsterWithTheSecondAttack)
{
    BuffManager::getInstance()->activateBuff(Buff::TypePowerUp);
    Npc* npc = spawn(1, 2, 4);
    placeAt(npc, 2.0f);
    npc->beAttacked();
    // The first hit takes 4 down to 2. The label then says 1, the hits still needed, and not the 2
    // points left.
    EXPECT_EQ(npc->getHp(), 2);
    EXPECT_EQ(npc->getHpLabel()->getString(), "1");
    npc->beAttacked();
    EXPECT_EQ(npc->getHp(), 0);
    EXPECT_TRUE(npc->IsDying());
}

TEST_F(NpcTest, CoinsOfAKillScaleWithHpMultiplierComboAnd2x)
{
    useRealData(); // area 1 is not the special area
    StageManager::getInstance()->setPlayingArea(StageManager::getInstance()->getAreaBySn(1));
    struct Case {
        bool speedUp;
        int coins;
    };
    // 3 * 2 * 10 = 60, and the combo factor of 0.5 at 25 makes it 90. With speed up active another
    // 1.5 makes it 135.
    for (const Case& c : {Case{false, 90}, Case{true, 135}}) {
        SCOPED_TRACE(c.speedUp);
        StatusManager* status = StatusManager::getInstance();
        // The manager is the same in both rounds, so the coins of the first are taken off. Going
        // down to exactly 0 is allowed.
        status->addCoin(-status->getCoin());
        status->clearCombo();
        for (int i = 0; i < 24; ++i) {
            status->addCombo(); // the kill makes it 25: factor 0.5
        }
        BuffManager::getInstance()->inactivateAllBuff();
        if (c.speedUp) {
            BuffManager::getInstance()->activateBuff(Buff::TypeSpeedUp);
        }
        BuffManager::getInstance()->activateBuff(Buff::TypeMagicSword);
        // A ghost pays twice: 3 hp x 2 x 10 x 1.5.
        Npc* ghost = spawn(3, 2, 3);
        placeAt(ghost, 4.0f);
        // One hit now kills, but the pay still counts the 3 hit points of the entry; counting the
        // 1 set here would give 30.
        ghost->setHp(1);
        ghost->beAttacked();
        EXPECT_EQ(status->getCoin(), c.coins);
        for (engine::Sprite* coin : ghost->getCoins()) {
            EXPECT_TRUE(coin->isVisible());
        }
        run(0.5f);
        EXPECT_FALSE(ghost->isAlive());
    }
}

TEST_F(NpcTest, ASlowerPaysTheSameWhateverThePooledOpponentPlayedBefore)
{
    useRealData();
    StageManager::getInstance()->setPlayingArea(StageManager::getInstance()->getAreaBySn(1));
    StatusManager* status = StatusManager::getInstance();
    // This life exists only to leave a multiplier of 3 on the pooled object. If it stuck, the
    // slower would pay 60 and not 20.
    Npc* reverser = spawn(4, 1, 1); // multiplier 3
    reverser->setAlive(false);
    Npc* slower = spawn(9, 1, 2);
    ASSERT_EQ(slower, reverser);
    placeAt(slower, 5.0f);
    // Two hits for two hit points. The combo stays far below 10, so it adds nothing to the pay.
    slower->beAttacked();
    slower->beAttacked();
    EXPECT_EQ(status->getCoin(), 2 * 1 * 10);
}

TEST_F(NpcTest, TheSpecialAreaPaysNoCoins)
{
    useRealData();
    StageManager::getInstance()->setPlayingArea(StageManager::getInstance()->getAreaBySn(6));
    Npc* npc = spawn(1, 1, 1);
    ASSERT_TRUE(StageManager::getInstance()->isSpecialArea());
    placeAt(npc, 2.0f);
    npc->beAttacked();
    EXPECT_TRUE(npc->IsDying());
    EXPECT_EQ(StatusManager::getInstance()->getCoin(), 0);
    EXPECT_FALSE(npc->getCoins()[0]->isVisible());
}

TEST_F(NpcTest, SummonStandTurnsVillagersAndBombersIntoStands)
{
    // The entries below ask for animation 1, but the picture expected is the first one of row 33,
    // so becoming a stand replaces the number too.
    writeAsset("res/data/monster_anime.csv",
               "1,m0_villager1_2.png,m0_villager1_1.png\n33,m0_stand1_1.png,m0_stand1_2.png\n");
    BuffManager::getInstance()->activateBuff(Buff::TypeSummonStand);
    // Both kinds end as kind 0 with 2 hit points whatever the entry said, but the walking time of
    // 2.5 s is kept. The monster spawned afterwards shows that other kinds are left alone.
    for (int kind : {8, 0}) {
        Npc* npc = spawn(kind, 1, 5, 2.5f, 1);
        EXPECT_EQ(npc->getKind(), 0);
        EXPECT_EQ(npc->getHp(), 2);
        EXPECT_EQ(npc->getStandFrameName(), "m0_stand1_1.png");
        EXPECT_FLOAT_EQ(npc->getWalkingTime(), 2.5f);
        EXPECT_FALSE(npc->isMapCannonTarget());
        npc->setAlive(false);
    }
    Npc* monster = spawn(1, 1, 5);
    EXPECT_EQ(monster->getKind(), 1);
    EXPECT_EQ(monster->getHp(), 5);
}

TEST_F(NpcTest, AReusedOpponentKeepsItsAnimationWhenTheNumberRepeats)
{
    writeAsset("res/data/monster_anime.csv",
               "2,m1_deebay1_2.png,m1_deebay1_1.png\n3,m1_deebay2_2.png,m1_deebay2_1.png\n");
    for (const char* frame : {"m1_deebay1_2.png", "m1_deebay1_1.png", "m1_deebay2_2.png", "m1_deebay2_1.png"}) {
        addFrame(frame, 80.0f, 120.0f);
    }
    Npc* npc = spawn(1, 1, 1, 0.0f, 2);
    engine::Animation* first = npc->getWalkingAnimation();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(npc->getStandFrameName(), "m1_deebay1_2.png");
    EXPECT_NE(npc->getWalkAction(), nullptr);
    npc->setAlive(false);

    // Another kind and track but the same animation number: the animation object is kept, and the
    // opponent still has a walk action in its new life.
    Npc* again = spawn(3, 0, 1, 0.0f, 2);
    ASSERT_EQ(again, npc);
    EXPECT_EQ(again->getWalkingAnimation(), first);
    EXPECT_NE(again->getWalkAction(), nullptr);
    again->setAlive(false);

    Npc* other = spawn(1, 0, 1, 0.0f, 3);
    EXPECT_NE(other->getWalkingAnimation(), first);
    EXPECT_EQ(other->getStandFrameName(), "m1_deebay2_2.png");
    other->setAlive(false);

    // A number without frames: the kind's own picture and no walk.
    Npc* bare = spawn(1, 0, 1, 0.0f, 99);
    EXPECT_EQ(bare->getWalkingAnimation(), nullptr);
    EXPECT_EQ(bare->getStandFrameName(), "");
    EXPECT_EQ(bare->getWalkAction(), nullptr);
}

TEST_F(NpcTest, RevivalResetsThePerLifeState)
{
    Npc* npc = spawn(4, 0, 3); // a reverser flips its body on the right track
    placeAt(npc, 3.0f);
    // A negative horizontal scale is the flip; revival has to turn it back, or the next life would
    // start mirrored.
    EXPECT_LT(npc->getBody()->getScaleX(), 0.0f);
    npc->beAttacked();
    npc->setIsDying(true);
    npc->setAlive(false);
    EXPECT_FALSE(npc->getHpLabel()->isVisible());

    npc->setAlive(true);
    EXPECT_TRUE(npc->isAlive());
    EXPECT_TRUE(npc->isMoving());
    EXPECT_FALSE(npc->IsDying());
    EXPECT_EQ(npc->getElapsedTime(), 0.0f);
    // Revival alone gives 1 hit point, not the 3 of the earlier entry.
    EXPECT_EQ(npc->getHp(), 1);
    EXPECT_GT(npc->getBody()->getScaleX(), 0.0f);
    EXPECT_EQ(npc->getBody()->getOpacity(), 255);
    EXPECT_FALSE(npc->getSlash()->isVisible());
}

TEST_F(NpcTest, LeavingPlayCountsDownMonstersButNotVillagers)
{
    StageManager* stages = StageManager::getInstance();
    const int before = stages->getNpcCountWithoutVillager();
    // Kinds 1, 8 and 11 are counted and 0 and 10 are not, hence the 3. Kind 8 counts here although
    // its label is treated like that of kind 0. Only the difference is checked, so the starting
    // count does not matter.
    for (int kind : {0, 10, 1, 8, 11}) {
        spawn(kind, 1)->setAlive(false);
    }
    EXPECT_EQ(stages->getNpcCountWithoutVillager(), before - 3);
}

} // namespace
