/*
 * Checks the buffs through BuffManager: their starting values, how charges are spent and refilled,
 * and what is read from the buff list. Shield tests hit the player through StatusManager, which
 * takes charges from active shields before it takes hearts. Both managers are singletons, so the
 * fixture destroys the buff manager around each test. Tests that need a certain list put it in
 * place before their first call to buffs(), because the list is read when the manager comes up.
 */
#include "Buff/Buff.h"

#include "Manager/BuffManager.h"
#include "Manager/StatusManager.h"
#include "Support/GameTest.h"

namespace {

class BuffTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // A manager left from an earlier test would bring its active buffs, spent charges and
        // loaded list along.
        BuffManager::destroyInstance();
    }
    void TearDown() override
    {
        // Goes before the base class teardown, in the reverse order of SetUp.
        BuffManager::destroyInstance();
        GameTest::TearDown();
    }
    // Asks for the instance on every call, because a pointer kept in the fixture would dangle
    // after destroyInstance.
    BuffManager* buffs() const { return BuffManager::getInstance(); }
};

TEST_F(BuffTest, EachClassHasItsTypeAndNumbers)
{
    struct Case {
        Buff::Type type;
        engine::Value value;
        engine::Value second;
        bool usable;
    };
    // Only the map cannon starts out unusable. Buffs without a number are expected to hold an
    // empty Value, which is what {} makes.
    const Case cases[] = {
        {Buff::TypeShield, 1, {}, true},
        {Buff::TypePowerUp, 1, {}, true},
        {Buff::TypeMagicSword, {}, {}, true},
        {Buff::TypeSpeedDown, 4.0f / 3.0f, {}, true},
        {Buff::TypeBomberShake, {}, {}, true},
        {Buff::TypeSuperShield, 2, {}, true},
        {Buff::TypeMapCannon, 9, {}, false},
        {Buff::TypeUltimateShield, 5, {}, true},
        {Buff::TypeSummonStand, {}, {}, true},
        {Buff::TypeSpeedUp, 0.75f, 1.5f, true},
        {Buff::TypeFriendly, 4.0f / 3.0f, 1.75f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Buff* buff = buffs()->getBuffByType(c.type);
        EXPECT_EQ(buff->getType(), c.type);
        EXPECT_EQ(buff->getValue(), c.value);
        EXPECT_EQ(buff->getSecondValue(), c.second);
        EXPECT_EQ(buff->isUsable(), c.usable);
        EXPECT_FALSE(buff->isActive());
    }
}

TEST_F(BuffTest, ShieldsAbsorbHitsInOrderBeforeAnyHeart)
{
    StatusManager* status = StatusManager::getInstance();
    buffs()->activateBuff(Buff::TypeShield);
    buffs()->activateBuff(Buff::TypeUltimateShield);
    // The first hit uses up the plain shield's single charge and leaves the ultimate shield's 5
    // alone.
    status->attackValkan();
    EXPECT_FALSE(buffs()->isBuffUsable(Buff::TypeShield));
    EXPECT_EQ(buffs()->getBuffValueByType(Buff::TypeUltimateShield).asInt(), 5);
    // Five more hits bring the ultimate shield from 5 to 0 with both hearts intact; the seventh
    // hit is the first to cost one.
    for (int i = 0; i < 5; ++i) {
        status->attackValkan();
    }
    EXPECT_EQ(buffs()->getBuffValueByType(Buff::TypeUltimateShield).asInt(), 0);
    EXPECT_EQ(status->getHeartCount(), 2);
    status->attackValkan();
    EXPECT_EQ(status->getHeartCount(), 1);
}

TEST_F(BuffTest, AllThreeShieldsTakeEightHits)
{
    StatusManager* status = StatusManager::getInstance();
    for (Buff::Type type : {Buff::TypeShield, Buff::TypeSuperShield, Buff::TypeUltimateShield}) {
        buffs()->activateBuff(type);
    }
    // The charges add up to 1 + 2 + 5 = 8, so the ninth hit is the first to reach the hearts.
    for (int i = 0; i < 8; ++i) {
        status->attackValkan();
    }
    EXPECT_EQ(status->getHeartCount(), 2);
    EXPECT_FALSE(buffs()->isBuffUsable(Buff::TypeSuperShield));
    EXPECT_EQ(buffs()->getBuffValueByType(Buff::TypeSuperShield).asInt(), 0);
    status->attackValkan();
    EXPECT_EQ(status->getHeartCount(), 1);
}

TEST_F(BuffTest, AnInactiveShieldAbsorbsNothing)
{
    // The shield has its charge from the start, but without activation the hit goes straight to a
    // heart, 2 to 1.
    StatusManager::getInstance()->attackValkan();
    EXPECT_EQ(StatusManager::getInstance()->getHeartCount(), 1);
    EXPECT_TRUE(buffs()->isBuffUsable(Buff::TypeShield)) << "kept its charge for when it is bought";
}

TEST_F(BuffTest, TheMapCannonIsUsableOnlyDuringItsShot)
{
    buffs()->activateBuff(Buff::TypeMapCannon);
    EXPECT_FALSE(buffs()->isBuffUsable(Buff::TypeMapCannon));
    buffs()->useBuffByType(Buff::TypeMapCannon);
    EXPECT_TRUE(buffs()->isBuffUsable(Buff::TypeMapCannon));
    buffs()->unuseBuffByType(Buff::TypeMapCannon);
    EXPECT_FALSE(buffs()->isBuffUsable(Buff::TypeMapCannon));
    buffs()->useBuffByType(Buff::TypeMapCannon);
    // Activating again in the middle of a shot must end the usable state, or a new attempt would
    // begin with the cannon firing.
    buffs()->activateBuff(Buff::TypeMapCannon);
    EXPECT_FALSE(buffs()->isBuffUsable(Buff::TypeMapCannon)) << "activation resets it";
}

TEST_F(BuffTest, ActivationRefillsChargesSpentInTheLastAttempt)
{
    buffs()->activateBuff(0);
    buffs()->useBuffByType(Buff::TypeShield);
    EXPECT_FALSE(buffs()->isBuffUsable(Buff::TypeShield));
    // Inactivating and refilling are separate steps: the spent charge comes back only with the
    // next activation.
    buffs()->inactivateAllBuff();
    EXPECT_FALSE(buffs()->isBuffUsable(Buff::TypeShield)) << "switching off leaves the charges";
    buffs()->activateBuff(0);
    EXPECT_TRUE(buffs()->isShieldActive());
    EXPECT_TRUE(buffs()->isBuffUsable(Buff::TypeShield));
}

TEST_F(BuffTest, BadIndicesLogAndFallBackToTheShield)
{
    // Valid indices run from 0 to 10, so 11 and -1 are the nearest bad ones on either side. The
    // log is cleared before each call so that a message from the previous call can't satisfy the
    // check.
    for (int index : {11, -1}) {
        driver().clearLog();
        EXPECT_EQ(buffs()->getBuff(index), buffs()->getBuffByType(Buff::TypeShield));
        EXPECT_TRUE(driver().logged("error buff index"));
        driver().clearLog();
        buffs()->activateBuff(index);
        EXPECT_TRUE(driver().logged("error buff index"));
        // Only the lookup falls back to the shield; activating a bad index must not switch it on.
        EXPECT_FALSE(buffs()->isShieldActive());
        driver().clearLog();
        buffs()->inactivateBuff(index);
        EXPECT_TRUE(driver().logged("error buff index"));
    }
}

TEST_F(BuffTest, AllBuffsActiveMeansTypesZeroToFive)
{
    // Types 0 to 4 are five of the six needed, so the answer is still no until type 5 joins them.
    for (int type = 0; type <= 4; ++type) {
        buffs()->activateBuff(type);
    }
    EXPECT_FALSE(buffs()->isAllBuffActive());
    buffs()->activateBuff(5);
    EXPECT_TRUE(buffs()->isAllBuffActive());
    // Six buffs are active again after the swap, but the map cannon doesn't count in place of the
    // sword: the check is about which types, not how many.
    buffs()->inactivateBuff(Buff::TypeMagicSword);
    buffs()->activateBuff(Buff::TypeMapCannon);
    EXPECT_FALSE(buffs()->isAllBuffActive());
}

TEST_F(BuffTest, TheCatalogueReadsOneRowPerTypeWithFixedSpeedModeEntries)
{
    useRealData();
    // The count is 8 although the file has 11 rows and index 10 is valid, so it is no upper bound
    // for getBuff.
    EXPECT_EQ(buffs()->getBuffCount(), 8);
    const Buff* power = buffs()->getBuff(1);
    // The sn is the index plus 1.
    EXPECT_EQ(power->getSn(), 2);
    EXPECT_EQ(power->getName(), "Power Up");
    EXPECT_EQ(power->getCost(), 120);
    EXPECT_EQ(power->getIconName(), "buff_02");
    EXPECT_TRUE(driver().logged("data[1][1]:Power Up, name:Power Up"));
    EXPECT_TRUE(driver().logged("rowCount:11"));

    const Buff* sword = buffs()->getBuff(2);
    EXPECT_EQ(sword->getUnlockStarCount(), 12);
    // The limit is inclusive: exactly 12 stars open the sword, 11 don't.
    EXPECT_FALSE(sword->isLocked(12));
    EXPECT_TRUE(sword->isLocked(11));

    EXPECT_FALSE(buffs()->getBuff(6)->isAdLocked());
    EXPECT_TRUE(buffs()->getBuff(7)->isAdLocked());
    EXPECT_TRUE(buffs()->getBuff(8)->isAdLocked());

    // The speed modes keep their own entries whatever the file says.
    EXPECT_EQ(buffs()->getBuff(9)->getSn(), 10);
    EXPECT_EQ(buffs()->getBuff(9)->getUnlockStarCount(), 75);
    EXPECT_EQ(buffs()->getBuff(9)->getName(), "加速");
    EXPECT_EQ(buffs()->getBuff(10)->getSn(), 11);
    EXPECT_EQ(buffs()->getBuff(10)->getName(), "友善模式");
    EXPECT_EQ(buffs()->getBuff(10)->getIconName(), "buff_07");
}

TEST_F(BuffTest, RowsBeyondTheLastTypeAreReportedAndIgnored)
{
    std::string rows;
    // Rows are counted from 0 in the log, so these 13 lines are rows 0 to 12, and rows 11 and 12
    // have no type to go to.
    for (int i = 1; i <= 13; ++i) {
        rows += std::to_string(i) + ",Buff " + std::to_string(i) + ",desc,cond,0,10,icon\n";
    }
    writeAsset("res/data/en/buff_list.csv", rows);
    EXPECT_EQ(buffs()->getBuff(8)->getName(), "Buff 9");
    EXPECT_TRUE(driver().logged("buff_list row 11 describes no buff, skipped"));
    EXPECT_TRUE(driver().logged("buff_list row 12 describes no buff, skipped"));
    // A skipped row isn't read cell by cell either.
    EXPECT_FALSE(driver().logged("data[11][0]"));
}

TEST_F(BuffTest, AMissingListLeavesEveryBuffFreeAndOpen)
{
    // This call must come before the log check, since it brings up the manager and so reads the
    // list.
    const Buff* shield = buffs()->getBuff(0);
    EXPECT_TRUE(driver().logged("rowCount:0"));
    EXPECT_EQ(shield->getName(), "");
    EXPECT_EQ(shield->getCost(), 0);
    EXPECT_FALSE(shield->isLocked(0));
    EXPECT_EQ(buffs()->getBuff(9)->getSn(), 10);
}

TEST_F(BuffTest, TheManagerIsTheStatusManagersShieldSourceWhileItLives)
{
    buffs()->activateBuff(Buff::TypeShield);
    BuffManager::destroyInstance();
    // The shield was active a moment ago, so a heart lost here shows that StatusManager no longer
    // consults the destroyed manager.
    StatusManager::getInstance()->attackValkan();
    EXPECT_EQ(StatusManager::getInstance()->getHeartCount(), 1) << "no shield source left";
}

} // namespace
