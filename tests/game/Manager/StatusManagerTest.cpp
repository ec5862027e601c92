/*
 * Tests StatusManager from both sides of the save store: values are put in the store and a newly
 * made manager is asked what it read, or the manager is changed and the store is looked at behind
 * its back. The manager reads its saved fields when it is created, so a test that seeds the store
 * must do so before the first use or before reload(). Hits, coins and sounds are followed through
 * recorded events and the driver's audio log. Shields come from a test double set through a static
 * pointer, which outlives any one manager.
 */
#include "Manager/StatusManager.h"

#include "Manager/ShieldSource.h"
#include "Manager/StageManager.h"
#include "Support/GameTest.h"
#include "Util/Bag.h"
#include "Util/ConstValue.h"
#include "engine/io/Device.h"
#include "engine/io/UserDefault.h"

#include <climits>
#include <map>

namespace {

engine::UserDefault& store()
{
    return engine::UserDefault::getInstance();
}

// Buffs by type with their charges; a charge is spent on use.
class ChargeShields : public ShieldSource {
public:
    // Having an entry makes a buff active, and a count above zero makes it usable. A pair {0, 0}
    // is thus an active shield with nothing left to spend.
    std::map<int, int> charges;
    // Types in the order they were spent, so tests can check which shield went first as well as
    // how many did.
    std::vector<int> used;

    bool isBuffActive(int type) const override { return charges.count(type) != 0; }
    bool isBuffUsable(int type) const override { return isBuffActive(type) && charges.at(type) > 0; }
    // Expects a usable type. For a type without an entry, the subscript would create one at 0 and
    // bring it to -1, making the buff active.
    void useBuff(int type) override
    {
        --charges[type];
        used.push_back(type);
    }
};

class StatusManagerTest : public GameTest {
protected:
    StatusManager* status() { return StatusManager::getInstance(); }
    // Drops the manager so the next use loads from the store again.
    StatusManager* reload()
    {
        // Pointers from earlier calls are dead after this, so a test that goes on using its
        // manager must take the returned one. Fields that were not saved are lost with the old
        // object.
        StatusManager::destroyInstance();
        return StatusManager::getInstance();
    }
};

TEST_F(StatusManagerTest, FreshInstallStartsFromTheDefaults)
{
    // Recording starts before the first status() call, because creating the manager is what sends
    // the event counted below.
    recordEvents({"coin_modify"});
    StatusManager* s = status();

    EXPECT_EQ(s->getCoin(), 0);
    EXPECT_EQ(s->getSpeedMode(), Speed1x);
    EXPECT_EQ(s->getLatestAreaIndex(), 0);
    EXPECT_FALSE(s->isGPGSOff());
    EXPECT_FALSE(s->isSpeedModeUnlocked());
    EXPECT_FALSE(s->isSlowModeUnlocked());
    EXPECT_FALSE(s->isSlowModeTipShowed());
    EXPECT_FALSE(s->isEndPlayed());
    EXPECT_FALSE(s->isAdOutStageClear());
    EXPECT_EQ(s->getUnlimitChallengeRecord(), 0);
    EXPECT_EQ(s->getPermanentKill() + s->getPermanentDead() + s->getPermanentChallengeUnlimit(), 0);
    EXPECT_EQ(s->getHeartCount(), 2);
    EXPECT_EQ(s->getAttack(), 1);
    EXPECT_EQ(s->getCombo(), 0);
    EXPECT_TRUE(s->isFullCombo()) << "no monsters loaded, none missed";
    EXPECT_FALSE(s->isBackToCredit());
    EXPECT_EQ(countEvents("coin_modify"), 1u) << "load announces the balance";
    EXPECT_FALSE(Bag::getInstance()->checkBool("show_slow_mode_tip"));
    EXPECT_FALSE(store().hasPendingChanges()) << "reading writes nothing";
}

TEST_F(StatusManagerTest, SaveWritesTheFieldsAndLoadReadsThemBack)
{
    StatusManager* s = status();
    s->addCoin(1234);
    s->setAdOutStageClear(true);
    s->setUnlimitChallengeRecord(98765);
    // The argument means on, while the getter asks about off: passing false here is what makes
    // isGPGSOff() true after the reload.
    s->setGPGS(false);
    for (int i = 0; i < 3; ++i) {
        s->incrementPermanentKill();
    }
    s->incrementPermanentDead();
    s->incrementPermanentChallengeUnlimit();
    s->incrementPermanentChallengeUnlimit();

    // Memory only until save().
    EXPECT_FALSE(store().hasPendingChanges());
    // The fallback of -1 is a value these calls would not have stored, so getting it back shows
    // that the key has not been written.
    for (const char* key : {"coin", "record", "permanent_kill", "permanent_dead", "permanent_challenge_unlimit"}) {
        EXPECT_EQ(store().getIntegerForKey(key, -1), -1) << key;
    }

    s->save();
    // Checked before the reload, so the values read back next are ones that save() has already
    // flushed.
    EXPECT_FALSE(store().hasPendingChanges()) << "save flushes";
    s = reload();
    EXPECT_EQ(s->getCoin(), 1234);
    EXPECT_TRUE(s->isAdOutStageClear());
    EXPECT_EQ(s->getUnlimitChallengeRecord(), 98765);
    EXPECT_TRUE(s->isGPGSOff());
    EXPECT_EQ(s->getPermanentKill(), 3);
    EXPECT_EQ(s->getPermanentDead(), 1);
    EXPECT_EQ(s->getPermanentChallengeUnlimit(), 2);

    s->setGPGS(true);
    EXPECT_FALSE(s->isGPGSOff()) << "switching on clears the off flag";
}

TEST_F(StatusManagerTest, SettingsAndUnlocksAreFlushedTheMomentTheyChange)
{
    // The small catalogue has three areas, which makes index 2, set further down, the last one
    // accepted.
    writeSmallCatalogue();
    // The setter alone would not show the need for this: on the later reload a stored 2x is played
    // only if this flag is set, and otherwise falls back to 1x.
    store().setBoolForKey("speed_mode_unlock", true); // 2x is open
    store().flush();
    StatusManager* s = reload();

    s->setSpeedMode(Speed2x);
    EXPECT_FALSE(store().hasPendingChanges());
    EXPECT_EQ(store().getIntegerForKey("speed_mode", -1), 1);

    s->setLatestAreaIndex(2);
    EXPECT_FALSE(store().hasPendingChanges());
    EXPECT_EQ(store().getIntegerForKey("latest_area_index", -1), 2);

    s->unlockSlowMode();
    EXPECT_FALSE(store().hasPendingChanges());
    EXPECT_TRUE(s->isSlowModeUnlocked());

    s->setEndPlayed(true);
    EXPECT_FALSE(store().hasPendingChanges());
    EXPECT_TRUE(s->isEndPlayed());

    // The slow mode is open and its tip not yet shown: the next load asks for it.
    s = reload();
    EXPECT_EQ(s->getSpeedMode(), Speed2x);
    EXPECT_EQ(s->getLatestAreaIndex(), 2);
    EXPECT_TRUE(Bag::getInstance()->unpackBool("show_slow_mode_tip"));

    s->flushSlowModeTipShowed();
    EXPECT_FALSE(store().hasPendingChanges());
    EXPECT_TRUE(s->isSlowModeTipShowed());
    reload();
    EXPECT_FALSE(Bag::getInstance()->checkBool("show_slow_mode_tip")) << "the tip was shown";
}

TEST_F(StatusManagerTest, OneShotFlagsFlushOnlyTheFirstTime)
{
    StatusManager* s = status();
    // The first calls really write and flush. They must come before the witness is stored, or
    // their own flush would take it along and the check at the end would fail.
    s->unlockSlowMode();
    s->flushSlowModeTipShowed();

    // A pending value would be flushed by any further flush.
    store().setIntegerForKey("witness", 1);
    s->unlockSlowMode();
    s->flushSlowModeTipShowed();
    EXPECT_TRUE(store().hasPendingChanges()) << "a second call must neither write nor flush";
}

TEST_F(StatusManagerTest, AreaIndexOutsideTheCatalogueIsRefused)
{
    writeSmallCatalogue();
    StatusManager* s = status();
    ASSERT_EQ(StageManager::getInstance()->getAreaCount(), 3);

    // The two values just outside the valid indexes 0 to 2.
    for (int bad : {-1, 3}) {
        // Cleared in each round, so that the message for -1 cannot stand in for the one expected
        // for 3.
        driver().clearLog();
        s->setLatestAreaIndex(bad);
        EXPECT_TRUE(driver().logged("wrong area index")) << bad;
        EXPECT_EQ(s->getLatestAreaIndex(), 0) << bad;
        EXPECT_EQ(store().getIntegerForKey("latest_area_index", -1), -1) << bad;
    }
}

TEST_F(StatusManagerTest, CoinsStayWithinTheirLimits)
{
    struct Case {
        int start;
        int amount;
        bool accepted;
        int balance;
    };
    // Spending more than the balance is refused and changes nothing, while a gain above the limit
    // is accepted and cut to MaxCoin: MaxCoin - 10 plus 100 ends at MaxCoin. The two extreme
    // amounts would overflow or underflow a careless int sum. The smallest int is written as
    // -2147483647 - 1 because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {30, -31, false, 30},
        {30, -30, true, 0},
        {30, 5, true, 35},
        {0, 0, true, 0},
        {StatusManager::MaxCoin - 10, 100, true, StatusManager::MaxCoin},
        {StatusManager::MaxCoin, 2147483647, true, StatusManager::MaxCoin},
        {5, -2147483647 - 1, false, 5},
    };
    recordEvents({"coin_modify"});
    for (const Case& c : cases) {
        store().setIntegerForKey("coin", c.start);
        StatusManager* s = reload();
        // Loading sends coin_modify too, so the events are cleared after the reload; what is
        // counted then comes from addCoin() alone. Adding 0 is accepted and still sends one.
        clearEvents();
        EXPECT_EQ(s->addCoin(c.amount), c.accepted) << c.start << " + " << c.amount;
        EXPECT_EQ(s->getCoin(), c.balance) << c.start << " + " << c.amount;
        EXPECT_EQ(countEvents("coin_modify"), c.accepted ? 1u : 0u) << c.start << " + " << c.amount;
    }
}

TEST_F(StatusManagerTest, StoredNumbersAreReadWithinTheirRanges)
{
    struct Case {
        const char* key;
        int stored;
        // The lambdas in the table capture nothing and so convert to this plain function pointer,
        // which lets one loop check different getters.
        int (*read)(const StatusManager*);
        int expected;
    };
    // Numbers below the range become 0 and too many coins become MaxCoin, but an unknown speed
    // does not go to the nearest one: 7 falls back to Speed1x.
    const Case cases[] = {
        {"coin", -40, [](const StatusManager* s) { return s->getCoin(); }, 0},
        {"coin", INT_MAX, [](const StatusManager* s) { return s->getCoin(); }, StatusManager::MaxCoin},
        {"speed_mode", 7, [](const StatusManager* s) { return static_cast<int>(s->getSpeedMode()); }, Speed1x},
        {"record", -1, [](const StatusManager* s) { return s->getUnlimitChallengeRecord(); }, 0},
        {"latest_area_index", -3, [](const StatusManager* s) { return s->getLatestAreaIndex(); }, 0},
        {"permanent_kill", -9, [](const StatusManager* s) { return s->getPermanentKill(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        store().openInMemory();
        store().setIntegerForKey(c.key, c.stored);
        EXPECT_EQ(c.read(reload()), c.expected);
        // The message names the key and the stored number, as in "coin: -40 is out of range". That
        // tells the two coin cases apart although the log is not cleared between them.
        EXPECT_TRUE(driver().logged(std::string(c.key) + ": " + std::to_string(c.stored) + " is out of range"));
    }
}

// A stored speed is only played if the player has unlocked it.
TEST_F(StatusManagerTest, StoredSpeedNotUnlockedPlaysAt1x)
{
    // Each unlock opens only its own speed: slow stored with just 2x open plays at 1x, and so does
    // 2x with nothing open. An invalid -5 gives 1x even with both open.
    const struct {
        int stored;
        bool twiceUnlocked;
        bool slowUnlocked;
        SpeedMode expected;
    } cases[] = {
        {Speed2x, false, false, Speed1x},    {Speed2x, true, false, Speed2x}, {SpeedSlow, true, false, Speed1x},
        {SpeedSlow, false, true, SpeedSlow}, {-5, true, true, Speed1x},       {Speed1x, false, false, Speed1x},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", 2x " << c.twiceUnlocked << ", slow "
                                        << c.slowUnlocked);
        store().openInMemory();
        store().setIntegerForKey("speed_mode", c.stored);
        store().setBoolForKey("speed_mode_unlock", c.twiceUnlocked);
        store().setBoolForKey("slow_mode_unlock", c.slowUnlocked);
        EXPECT_EQ(reload()->getSpeedMode(), c.expected);
    }
}

TEST_F(StatusManagerTest, LifetimeCountersStopAtTheirLargestValue)
{
    for (const char* key : {"permanent_kill", "permanent_dead", "permanent_challenge_unlimit"}) {
        // Starting at INT_MAX makes one increment enough to reach the limit. An unguarded one
        // would be signed overflow, which is undefined in C++.
        store().setIntegerForKey(key, INT_MAX);
    }
    StatusManager* s = reload();
    s->incrementPermanentKill();
    s->incrementPermanentDead();
    s->incrementPermanentChallengeUnlimit();
    EXPECT_EQ(s->getPermanentKill(), INT_MAX);
    EXPECT_EQ(s->getPermanentDead(), INT_MAX);
    EXPECT_EQ(s->getPermanentChallengeUnlimit(), INT_MAX);
    s->save();
    EXPECT_EQ(store().getIntegerForKey("permanent_kill"), INT_MAX);
}

TEST_F(StatusManagerTest, HitsUseShieldsInOrderThenHearts)
{
    // hits is the number of attacks made. used and hearts are the shields spent and the hearts
    // left afterwards, and the last two are how often each event must have been sent.
    struct Case {
        const char* name;
        std::map<int, int> charges; // buff type -> charges
        int hits;
        std::vector<int> used;
        int hearts;
        size_t updateHeart;
        size_t gameOver;
    };
    // Types 0, 5 and 7 protect, in that order; 1 and 6 do not. With 1 + 2 + 5 = 8 charges, ten
    // hits spend all of them and then both hearts, giving ten update_heart events and one
    // game_over. In the first case the third hit finds no heart left and sends neither event
    // again.
    const Case cases[] = {
        {"no buffs: two hearts, then nothing", {}, 3, {}, 0, 2, 1},
        {"shield takes the first hit", {{0, 1}}, 1, {0}, 2, 1, 0},
        {"spent shield lets the heart go", {{0, 0}}, 1, {}, 1, 1, 0},
        {"shield before super before ultimate", {{7, 5}, {5, 2}, {0, 1}}, 4, {0, 5, 5, 7}, 2, 4, 0},
        {"eight charges before the first heart", {{0, 1}, {5, 2}, {7, 5}}, 10, {0, 5, 5, 7, 7, 7, 7, 7}, 0, 10, 1},
        {"other buffs do not protect", {{1, 3}, {6, 1}}, 1, {}, 1, 1, 0},
    };
    recordEvents({"update_heart", "game_over"});
    for (const Case& c : cases) {
        ChargeShields shields;
        shields.charges = c.charges;
        StatusManager::setShieldSource(&shields);
        StatusManager* s = reload();
        clearEvents();
        driver().audio().clear();
        for (int i = 0; i < c.hits; ++i) {
            s->attackValkan();
        }
        EXPECT_EQ(shields.used, c.used) << c.name;
        EXPECT_EQ(s->getHeartCount(), c.hearts) << c.name;
        EXPECT_EQ(countEvents("update_heart"), c.updateHeart) << c.name;
        EXPECT_EQ(countEvents("game_over"), c.gameOver) << c.name;
        // One hurt sound per attack, whether a shield, a heart or nothing at all was there to take
        // it.
        EXPECT_EQ(driver().audio().effectsPlayed(),
                  std::vector<std::string>(static_cast<size_t>(c.hits), "res/sound/se_hurt.mp3"))
            << c.name;
        // The shields live only for this round, so the static pointer must be cleared before they
        // go. The checks above are EXPECTs, which do not leave the loop, so a failed one cannot
        // skip this.
        StatusManager::setShieldSource(nullptr);
    }
}

TEST_F(StatusManagerTest, InvincibleHeroOnlyHearsTheHit)
{
    ChargeShields shields;
    shields.charges = {{0, 1}};
    StatusManager::setShieldSource(&shields);
    ConstValue::IsInvincible = true;
    recordEvents({"update_heart", "game_over"});

    // A usable charge is at hand, so the empty list below shows that an invincible hero does not
    // spend shields either.
    for (int i = 0; i < 3; ++i) {
        status()->attackValkan();
    }
    EXPECT_EQ(status()->getHeartCount(), 2);
    EXPECT_TRUE(shields.used.empty());
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(driver().audio().effectsPlayed().size(), 3u);
}

TEST_F(StatusManagerTest, InitAllResetsTheStageFields)
{
    StatusManager* s = status();
    // Moves heart, combo, combo maximum and villager flag off their starting values first;
    // otherwise the checks after initAll() would pass even if it did nothing to them.
    s->attackValkan();
    s->addComboMax();
    s->addCombo();
    s->killedVillager();
    s->initAll();
    EXPECT_EQ(s->getHeartCount(), 2);
    EXPECT_EQ(s->getCombo(), 0);
    EXPECT_EQ(s->getComboMax(), 0);
    EXPECT_EQ(s->getAttack(), 1);
    EXPECT_FALSE(s->isVillagerKiller());
}

TEST_F(StatusManagerTest, ComboFactorsAndFullCombo)
{
    struct Case {
        int combo;
        float factor;
    };
    // Pairs on either side of each step: 9 still gives 0 and 10 gives 0.2, 24 stays there and 25
    // gives 0.5. The further steps are at 50, 100, 150 and 200, and 1000 shows that the factor
    // stops at 2.5.
    const Case cases[] = {{0, 0.0f},  {9, 0.0f},   {10, 0.2f},  {24, 0.2f},  {25, 0.5f},  {49, 0.5f},  {50, 1.0f},
                          {99, 1.0f}, {100, 1.5f}, {149, 1.5f}, {150, 2.0f}, {199, 2.0f}, {200, 2.5f}, {1000, 2.5f}};
    StatusManager* s = status();
    for (const Case& c : cases) {
        s->clearCombo();
        for (int i = 0; i < c.combo; ++i) {
            s->addCombo();
        }
        EXPECT_FLOAT_EQ(s->getComboAddition(), c.factor) << c.combo;
    }

    // The table loop leaves a combo of 1000 behind. The full combo check needs to start from zero,
    // then sets a maximum of 3 and reaches it one step at a time.
    s->initAll();
    for (int i = 0; i < 3; ++i) {
        s->addComboMax();
    }
    s->addCombo();
    s->addCombo();
    EXPECT_FALSE(s->isFullCombo());
    s->addCombo();
    EXPECT_TRUE(s->isFullCombo());
    // Clearing the combo leaves the maximum at 3, so the combo no longer counts as full. Had the
    // maximum gone to 0 as well, this would look like the fresh state, which does count as full.
    s->clearCombo();
    EXPECT_FALSE(s->isFullCombo());
}

TEST_F(StatusManagerTest, LanguageIsChineseJapaneseOrEnglish)
{
    const std::pair<const char*, const char*> cases[] = {{"fr", "en"}, {"ja", "ja"}, {"zh", "zh"},
                                                         {"en", "en"}, {"", "en"},   {"jap", "en"}};
    for (const auto& [device, code] : cases) {
        // Set before the reload, so the manager asked for its code is one created under this
        // device language. "jap" shows that the whole code must match, not just its beginning.
        engine::setLanguageOverride(device);
        EXPECT_EQ(reload()->getLanguageCode(), code) << device;
    }
}

TEST_F(StatusManagerTest, SpeedModeOpensWithAStarOnTheFinalStage)
{
    writeSmallCatalogue();
    StageManager* stages = StageManager::getInstance();
    Stage* finalStage = stages->getFinalStage();
    ASSERT_NE(finalStage, nullptr);

    status()->unlockSpeedMode();
    EXPECT_FALSE(status()->isSpeedModeUnlocked());

    stages->setStarCountByStage(finalStage, 3, Speed2x);
    status()->unlockSpeedMode();
    EXPECT_FALSE(status()->isSpeedModeUnlocked()) << "2x stars do not count";

    for (SpeedMode mode : {Speed1x, SpeedSlow}) {
        // Undoes the round before: without this the slow round could pass on the star earned at
        // 1x, or on the flag already stored. The three 2x stars stay and must not matter.
        store().setIntegerForKey("stage_25_1x_star_count", 0);
        store().setIntegerForKey("stage_25_slow_star_count", 0);
        store().setBoolForKey("speed_mode_unlock", false);
        store().flush();
        // A new manager is needed because the old one still has the mode unlocked in memory. Only
        // StatusManager is dropped here, so the stage pointers taken at the top remain usable.
        StatusManager* s = reload();
        stages->setStarCountByStage(finalStage, 1, mode);
        s->unlockSpeedMode();
        EXPECT_TRUE(s->isSpeedModeUnlocked()) << mode;
        EXPECT_FALSE(store().hasPendingChanges()) << mode;
        // Reads the flag through another new manager, which shows that the unlock reached the
        // store and not just the object it was called on.
        EXPECT_TRUE(reload()->isSpeedModeUnlocked()) << mode;
    }
}

} // namespace
