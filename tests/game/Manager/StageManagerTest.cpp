/*
 * Checks how StageManager loads the stage and area lists, decides what is unlocked, and rates,
 * stores and reports wins. Lists are read from CSV when the instance is built, and lock states
 * come from the store at that moment, so a changed file or stored lock needs a new instance. Stars
 * are read from the store on request. A rating takes its counters from StatusManager, which play
 * fills before updateStar is called, and RecordingGameServices collects the scores and
 * achievements sent out. The later fixture writes its own lists to try broken and unusual
 * catalogues.
 */
#include "Manager/StageManager.h"

#include "Manager/StatusManager.h"
#include "Platform/Native.h"
#include "Support/GameTest.h"
#include "Support/RecordingGameServices.h"
#include "Util/ConstValue.h"
#include "engine/io/UserDefault.h"

#include <climits>

namespace {

engine::UserDefault& store()
{
    return engine::UserDefault::getInstance();
}

// Reduces stages to their numbers but keeps the order, so one comparison checks both content and
// sorting.
std::vector<int> sns(const std::vector<Stage*>& stages)
{
    std::vector<int> out;
    out.reserve(stages.size());
    for (const Stage* s : stages) {
        out.push_back(s->sn);
    }
    return out;
}

class StageManagerTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Must come before the first getInstance, which reads the lists.
        writeSmallCatalogue();
        Native::setGameServices(&m_Services);
    }

    StageManager* stages() { return StageManager::getInstance(); }
    // Builds the catalogue anew from the files and the store. Stage and area pointers taken before
    // this call must be fetched again.
    StageManager* reload()
    {
        StageManager::destroyInstance();
        return StageManager::getInstance();
    }
    Stage* stage(int sn)
    {
        // Searches the current instance on every call, so the result stays right after a reload. A
        // number that is not in the list gives null.
        for (Stage* s : stages()->getStages()) {
            if (s->sn == sn) {
                return s;
            }
        }
        return nullptr;
    }
    // The counters of a play: monsters in the timeline, kills in one chain, hits taken.
    void play(int monsters, int chain, int hits)
    {
        StatusManager* status = StatusManager::getInstance();
        // Clears the counters of the previous play, so that several plays can follow each other in
        // one test. play(10, 9, 1) then leaves 10 monsters, a chain of 9 and one hit.
        status->initAll();
        for (int i = 0; i < monsters; ++i) {
            status->addComboMax();
        }
        for (int i = 0; i < chain; ++i) {
            status->addCombo();
        }
        for (int i = 0; i < hits; ++i) {
            status->attackValkan();
        }
    }

    RecordingGameServices m_Services;
};

TEST_F(StageManagerTest, LoadsBothListsSortedWithTheirUnlockStates)
{
    StageManager* m = stages();
    // Sorted by number, not in file order: the log lines checked below show that stage 25 is in
    // the first row of the file, yet it comes seventh here.
    EXPECT_EQ(sns(m->getStages()), (std::vector<int>{1, 2, 3, 4, 5, 6, 25, 26, 27}));
    ASSERT_EQ(m->getAreaCount(), 3);
    EXPECT_EQ(m->getAreaByIndex(0)->sn, 1);
    EXPECT_EQ(m->getAreaByIndex(1)->sn, 2);
    EXPECT_EQ(m->getAreaByIndex(2)->sn, 6);
    EXPECT_EQ(sns(m->getAreaByIndex(0)->stages), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(sns(m->getAreaByIndex(1)->stages), (std::vector<int>{6, 25}));
    EXPECT_EQ(sns(m->getAreaByIndex(2)->stages), (std::vector<int>{26, 27}));

    const Area* woods = m->getAreaBySn(2);
    ASSERT_NE(woods, nullptr);
    EXPECT_EQ(woods->name, "Woods");
    EXPECT_EQ(woods->sideItemCount, 4);
    EXPECT_EQ(woods->sideCoverCount, 3);
    EXPECT_EQ(woods->roadItemCount, 0);
    EXPECT_EQ(woods->roadCoverCount, 2);
    EXPECT_EQ(woods->sideCoverFillCount, 12);
    EXPECT_EQ(woods->roadCoverFillCount, 6);
    EXPECT_EQ(stage(25)->name, "Finale");
    EXPECT_EQ(stage(25)->bgmFileName, "bgm_area2.mp3");

    // An empty store: the first stage by rule, the special area by default.
    for (const Stage* s : m->getStages()) {
        // Stage 1 and the two stages of area 6 are open; the rest stay locked while the store has
        // no entry for them.
        EXPECT_EQ(s->isUnlock, s->sn == 1 || s->areaSn == 6) << s->sn;
    }
    EXPECT_TRUE(m->getAreaBySn(1)->isUnlock);
    EXPECT_FALSE(m->getAreaBySn(2)->isUnlock);
    EXPECT_TRUE(m->getAreaBySn(6)->isUnlock);
    EXPECT_FALSE(store().getBoolForKey("stage_1_lock_state", false)) << "the first stage is opened in memory only";

    EXPECT_TRUE(driver().logged("stage_list rowCount:9"));
    EXPECT_TRUE(driver().logged("data[0][0]:2, areaSn:2"));
    EXPECT_TRUE(driver().logged("data[0][1]:25, data->sn:25"));
    EXPECT_TRUE(driver().logged("data[0][2]:Finale, name:Finale"));
    EXPECT_TRUE(driver().logged("data[0][3]:bgm_area2.mp3, bgmFileName:bgm_area2.mp3"));
    EXPECT_TRUE(driver().logged("area_list rowCount:3"));
    EXPECT_TRUE(driver().logged("data[1][4]:0, roadItemCount:0"));
    EXPECT_TRUE(driver().logged("data[2][7]:8, roadCoverFillCount:8"));
}

TEST_F(StageManagerTest, StoredLocksAndTheDebugSwitch)
{
    store().setBoolForKey("stage_6_lock_state", true);
    store().setBoolForKey("stage_27_lock_state", false);
    // Lock states are taken from the store while loading, so the values set above count only in a
    // new instance.
    StageManager* m = reload();
    EXPECT_TRUE(stage(6)->isUnlock);
    EXPECT_TRUE(m->getAreaBySn(2)->isUnlock) << "an area opens with any of its stages";
    EXPECT_FALSE(stage(27)->isUnlock) << "a stored false overrides the special default";
    EXPECT_FALSE(stage(2)->isUnlock);

    // Debug mode opens every stage while loading, even stage 27 with its stored false. It leaves
    // the store alone, which is why stages 2 and 27 are locked again once it is off.
    ConstValue::IsDebug = true;
    reload();
    for (const Stage* s : stages()->getStages()) {
        EXPECT_TRUE(s->isUnlock) << s->sn;
    }
    ConstValue::IsDebug = false;
    reload();
    EXPECT_FALSE(stage(2)->isUnlock);
    EXPECT_FALSE(stage(27)->isUnlock);
}

TEST_F(StageManagerTest, CatalogueQueries)
{
    StageManager* m = stages();
    for (int bad : {-1, 3}) {
        // Emptied for each index, so that the second one has to log its own error.
        driver().clearLog();
        EXPECT_EQ(m->getAreaByIndex(bad), nullptr);
        EXPECT_TRUE(driver().logged("error area index")) << bad;
    }
    EXPECT_EQ(m->getAreaBySn(3), nullptr);
    // The result is a position in the sorted list, not an area number: stage 25 is in area 2 at
    // index 1, and stage 26 in area 6 at index 2.
    EXPECT_EQ(m->findAreaIndexByStage(stage(25)), 1);
    EXPECT_EQ(m->findAreaIndexByStage(stage(26)), 2);
    EXPECT_EQ(m->findAreaIndexByStage(nullptr), -1);
    EXPECT_EQ(m->getFirstStage(), stage(1));
    // Stages 26 and 27 have higher numbers but belong to the special area, so the story ends at
    // 25.
    EXPECT_EQ(m->getFinalStage(), stage(25));
    EXPECT_EQ(m->findNextStage(0, stage(2)), stage(3));
    // Stage 5 is the last of its area, so the search goes on to the first stage of the next one.
    EXPECT_EQ(m->findNextStage(0, stage(5)), stage(6));
    EXPECT_EQ(m->findNextStage(0, stage(6)), nullptr) << "not a stage of that area";

    EXPECT_TRUE(m->isFinalStage(stage(25)));
    EXPECT_TRUE(m->isUnlimitStage(stage(26)));
    EXPECT_TRUE(m->isAdOutStage(stage(27)));
    EXPECT_FALSE(m->isFinalStage(stage(26)) || m->isUnlimitStage(stage(27)) || m->isAdOutStage(stage(25)));
    EXPECT_TRUE(m->isSpecialArea(6));
    EXPECT_FALSE(m->isSpecialArea(5));
    EXPECT_TRUE(m->isSpecialArea(m->getAreaBySn(6)));

    // No playing area: the defaults.
    EXPECT_FALSE(m->isSpecialArea());
    // The fallback number is that of the special area, although isSpecialArea() without an
    // argument says no until a playing area is set.
    EXPECT_EQ(m->getPlayingAreaSn(), 6);
    EXPECT_EQ(m->getSideItemCount(), 1);
    EXPECT_EQ(m->getSideCoverCount(), 1);
    EXPECT_EQ(m->getRoadItemCount(), 1);
    EXPECT_EQ(m->getRoadCoverCount(), 1);
    EXPECT_EQ(m->getSideCoverFillCount(), 15);
    EXPECT_EQ(m->getRoadCoverFillCount(), 8);

    m->setPlayingArea(m->getAreaBySn(2));
    EXPECT_EQ(m->getPlayingAreaSn(), 2);
    EXPECT_EQ(m->getSideItemCount(), 4);
    // A zero from the list is a real value and is not replaced by the default of 1.
    EXPECT_EQ(m->getRoadItemCount(), 0);
    EXPECT_EQ(m->getSideCoverFillCount(), 12);
    EXPECT_EQ(m->getRoadCoverFillCount(), 6);
    EXPECT_FALSE(m->isSpecialArea());
    m->setPlayingArea(m->getAreaBySn(6));
    EXPECT_TRUE(m->isSpecialArea());
}

TEST_F(StageManagerTest, UnlockingTheNextStage)
{
    StageManager* m = stages();

    // The stage is returned only when this call newly stores its unlock; it is then open in memory
    // and in the store.
    Stage* next = m->unlockNextStage(stage(1));
    EXPECT_EQ(next, stage(2));
    EXPECT_TRUE(stage(2)->isUnlock);
    EXPECT_TRUE(store().getBoolForKey("stage_2_lock_state", false));
    EXPECT_FALSE(store().hasPendingChanges()) << "flushed at once";

    // Already stored: nothing written, but the stage is open in memory.
    store().setBoolForKey("stage_3_lock_state", true);
    store().flush();
    // Makes memory and store disagree on purpose. The call returns null because the store already
    // has the unlock, but it still sets the flag in memory.
    stage(3)->isUnlock = false;
    EXPECT_EQ(m->unlockNextStage(stage(2)), nullptr);
    EXPECT_TRUE(stage(3)->isUnlock);
    EXPECT_FALSE(store().hasPendingChanges());

    // The last stage of an area opens the next area.
    EXPECT_FALSE(m->getAreaBySn(2)->isUnlock);
    // Stage 6 opens and takes area 2 with it, without a reload.
    EXPECT_EQ(m->unlockNextStage(stage(5)), stage(6));
    EXPECT_TRUE(m->getAreaBySn(2)->isUnlock);

    EXPECT_EQ(m->unlockNextStage(stage(27)), nullptr) << "the last stage of the last area";
    EXPECT_EQ(m->unlockNextStage(nullptr), nullptr);
}

TEST_F(StageManagerTest, RatingAWin)
{
    struct Case {
        const char* name;
        SpeedMode mode;
        int monsters, chain, hits; // the play
        int storedBefore;
        // The stars of this play alone, which may be fewer than those kept: in the row "worse than
        // before" the play earns 1 while the stored 2 remains.
        int stars;
        int storedAfter;
    };
    // A chain as long as the number of monsters gives 3 stars even after a hit, as in 10, 10, 1.
    // With a broken chain, no hit gives 2 stars and one hit gives 1. Slow mode gives 1 even for a
    // full chain.
    const Case cases[] = {
        {"full combo at 1x", Speed1x, 10, 10, 1, 0, 3, 3},
        {"two hearts, combo broken", Speed1x, 10, 9, 0, 0, 2, 2},
        {"one heart left", Speed1x, 10, 9, 1, 0, 1, 1},
        {"full combo at 2x", Speed2x, 4, 4, 0, 0, 3, 3},
        {"slow mode earns one star", SpeedSlow, 4, 4, 0, 0, 1, 1},
        {"no better than before", Speed1x, 10, 10, 0, 3, 3, 3},
        {"worse than before", Speed1x, 10, 0, 1, 2, 1, 2},
        {"improves on before", Speed2x, 10, 0, 0, 1, 2, 2},
    };
    for (const Case& c : cases) {
        // The score sent is the total over all speeds, so stars left by an earlier row would be
        // added to this one.
        store().setIntegerForKey("stage_2_1x_star_count", 0);
        store().setIntegerForKey("stage_2_2x_star_count", 0);
        store().setIntegerForKey("stage_2_slow_star_count", 0);
        stages()->setStarCountByStage(stage(2), c.storedBefore, c.mode);
        // Settles the writes made here, so that the later check for pending changes speaks for
        // updateStar alone.
        store().flush();
        m_Services.scores.clear();
        play(c.monsters, c.chain, c.hits);

        EXPECT_EQ(stages()->updateStar(stage(2), c.mode), c.stars) << c.name;
        EXPECT_EQ(stages()->getStarCountByStage(stage(2), c.mode), c.storedAfter) << c.name;
        EXPECT_FALSE(store().hasPendingChanges()) << c.name;
        const bool improved = c.storedAfter != c.storedBefore;
        // A score is sent only when the stored count rises. Stage 2 has the only stars in the
        // store, so the total equals its new count.
        ASSERT_EQ(m_Services.scores.size(), improved ? 1u : 0u) << c.name;
        if (improved) {
            EXPECT_EQ(m_Services.scores[0].first, GoogleLeaderBoardTypeStar) << c.name;
            EXPECT_EQ(m_Services.scores[0].second, static_cast<uint64_t>(c.storedAfter)) << c.name;
        }
    }
    EXPECT_TRUE(m_Services.achievements.empty()) << "area 1 is far from complete";
}

TEST_F(StageManagerTest, SpecialStagesAreNeverRated)
{
    // A full chain without a hit would earn 3 stars on an ordinary stage at this speed.
    play(1, 1, 0);
    for (int sn : {26, 27}) {
        EXPECT_EQ(stages()->updateStar(stage(sn), Speed1x), 0) << sn;
        EXPECT_EQ(stages()->getStarCountByStage(stage(sn), Speed1x), 0) << sn;
    }
    EXPECT_FALSE(store().hasPendingChanges());
    EXPECT_TRUE(m_Services.scores.empty());
}

TEST_F(StageManagerTest, CompletingAnAreaUnlocksItsAchievement)
{
    // Four of the five stages in area 1 get full stars at each speed, so one win on stage 5
    // completes a speed.
    for (int sn = 1; sn <= 4; ++sn) {
        stages()->setStarCountByStage(stage(sn), 3, Speed1x);
        stages()->setStarCountByStage(stage(sn), 3, Speed2x);
        stages()->setStarCountByStage(stage(sn), 1, SpeedSlow);
    }
    // Lies outside area 1, so it counts towards the total score but not towards the area's
    // achievements.
    stages()->setStarCountByStage(stage(25), 2, Speed1x);
    store().flush();

    play(5, 5, 0);
    // This win completes the slow stars of area 1. It sends a score but no achievement.
    stages()->updateStar(stage(5), SpeedSlow);
    EXPECT_TRUE(m_Services.achievements.empty()) << "slow plays earn no area achievement";

    stages()->updateStar(stage(5), Speed2x);
    EXPECT_EQ(m_Services.achievements, (std::vector<std::string>{"area_1_2x_all_stars"}));
    stages()->updateStar(stage(5), Speed1x);
    EXPECT_EQ(m_Services.achievements, (std::vector<std::string>{"area_1_2x_all_stars", "area_1_1x_all_stars"}));
    // Every improvement submits the real total of all speeds.
    ASSERT_EQ(m_Services.scores.size(), 3u);
    // Five stages with 3 stars at 1x and at 2x give 15 each, slow mode gives 5, and stage 25 adds
    // 2, which makes 37.
    EXPECT_EQ(m_Services.scores.back().second, 15u + 15u + 5u + 2u);

    // A repeat win changes nothing.
    stages()->updateStar(stage(5), Speed1x);
    EXPECT_EQ(m_Services.achievements.size(), 2u);
    EXPECT_EQ(m_Services.scores.size(), 3u);

    // Configured ids replace the placeholders.
    Native::setAchievementIds(Native::AchievementFamily::AreaStars,
                              {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"});
    // Takes the stars away so that the next win is an improvement again; a repeat at full stars
    // would send nothing.
    store().setIntegerForKey("stage_5_2x_star_count", 0);
    stages()->updateStar(stage(5), Speed2x);
    // Area 1 at 2x uses index 5 of the ten ids.
    EXPECT_EQ(m_Services.achievements.back(), "a5");
}

TEST_F(StageManagerTest, GameServicesSwitchedOffHearNothing)
{
    StatusManager::getInstance()->setGPGS(false);
    // Sets area 1 up so that the win on stage 5 completes it at 1x, which would send a score and
    // an achievement if the services were on.
    for (int sn = 1; sn <= 4; ++sn) {
        stages()->setStarCountByStage(stage(sn), 3, Speed1x);
    }
    play(5, 5, 0);
    EXPECT_EQ(stages()->updateStar(stage(5), Speed1x), 3);
    EXPECT_EQ(stages()->getStarCountByStage(stage(5), Speed1x), 3) << "the stars are kept all the same";
    EXPECT_TRUE(m_Services.scores.empty());
    EXPECT_TRUE(m_Services.achievements.empty());
}

TEST_F(StageManagerTest, WinningTheFinalStageOpensTheSpeedMode)
{
    StatusManager* status = StatusManager::getInstance();
    // No chain and one hit make the poorest win, worth a single star, and that is enough to open
    // the mode.
    play(5, 0, 1);
    // The 2x win comes first, while the mode is still locked, to show that its stars do not count
    // for this.
    stages()->updateStar(stage(25), Speed2x);
    EXPECT_FALSE(status->isSpeedModeUnlocked()) << "only 1x or slow stars open it";
    stages()->updateStar(stage(25), Speed1x);
    EXPECT_TRUE(status->isSpeedModeUnlocked());
    EXPECT_TRUE(store().getBoolForKey("speed_mode_unlock", false));
}

TEST_F(StageManagerTest, TotalsAndTheirDebugMaxima)
{
    const std::tuple<int, SpeedMode, int> stored[] = {{1, Speed1x, 3}, {2, Speed1x, 2},   {25, Speed1x, 1},
                                                      {1, Speed2x, 2}, {1, SpeedSlow, 1}, {26, Speed1x, 3}};
    for (const auto& [sn, mode, count] : stored) {
        stages()->setStarCountByStage(stage(sn), count, mode);
    }
    StageManager* m = stages();
    // 3 + 2 + 1 from the story stages and 3 from stage 26: a count stored for a special stage is
    // part of the total.
    EXPECT_EQ(m->getTotal1xStarCount(true), 9);
    EXPECT_EQ(m->getTotal2xStarCount(true), 2);
    EXPECT_EQ(m->getTotalSlowStarCount(true), 1);
    EXPECT_EQ(m->getTotalStarCount(true), 12);
    EXPECT_EQ(m->getTotalStarCount(false), 12);
    // Stages 1 and 2 bring 3 + 2, and the other stages of the area have nothing stored.
    EXPECT_EQ(m->getAreaStarCount(1, Speed1x), 5);
    EXPECT_EQ(m->getAreaStarCount(2, Speed1x), 1);
    EXPECT_EQ(m->getAreaStarCount(1, SpeedSlow), 1);

    ConstValue::IsDebug = true;
    // With false, debug mode answers with fixed maxima instead of the stored stars: 75 + 75 + 25 =
    // 175. They do not follow the loaded list, whose nine stages could give at most 27 at 1x. With
    // true, the stored stars are still counted.
    EXPECT_EQ(m->getTotal1xStarCount(false), 75);
    EXPECT_EQ(m->getTotal2xStarCount(false), 75);
    EXPECT_EQ(m->getTotalSlowStarCount(false), 25);
    EXPECT_EQ(m->getTotalStarCount(false), 175);
    EXPECT_EQ(m->getTotalStarCount(true), 12);
}

// A store edited by hand or damaged must neither overflow the totals nor
// change what a total unlocks.
TEST_F(StageManagerTest, StoredStarCountsOutsideZeroToThreeAreReadWithinIt)
{
    // Two values of this size would overflow an int when added, so each is brought into range
    // before it is summed.
    store().setIntegerForKey("stage_1_1x_star_count", INT_MAX);
    store().setIntegerForKey("stage_2_1x_star_count", INT_MAX);
    store().setIntegerForKey("stage_3_1x_star_count", -7);
    store().setIntegerForKey("stage_6_1x_star_count", 2);
    StageManager* m = stages();
    EXPECT_EQ(m->getStarCountByStage(stage(1), Speed1x), 3);
    EXPECT_EQ(m->getStarCountByStage(stage(3), Speed1x), 0);
    // 3 + 3 + 0 from area 1 and 2 from stage 6 make 8; the area's own count leaves out stage 6 and
    // is 6.
    EXPECT_EQ(m->getTotal1xStarCount(true), 8);
    EXPECT_EQ(m->getAreaStarCount(1, Speed1x), 6);
    EXPECT_EQ(m->getTotalStarCount(true), 8);
    EXPECT_TRUE(driver().logged("stage_1_1x_star_count: 2147483647 is out of range 0..3, read as 3"));
}

TEST_F(StageManagerTest, ByteOrderMarksBeforeTheListsAreNoPartOfTheFirstNumber)
{
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, so the 1 of the first row would become part of it.
    writeAsset("res/data/en/stage_list.csv", "\xEF\xBB\xBF"
                                             "1,1,First,bgm_area1.mp3\n1,2,Second,bgm_area1.mp3\n");
    writeAsset("res/data/en/area_list.csv", "\xEF\xBB\xBF"
                                            "1,Meadow,4,2,3,1,15,8\n");
    StageManager* m = reload();
    ASSERT_EQ(m->getAreaCount(), 1);
    EXPECT_EQ(m->getAreaByIndex(0)->sn, 1);
    EXPECT_EQ(sns(m->getAreaByIndex(0)->stages), (std::vector<int>{1, 2}));
}

TEST_F(StageManagerTest, SceneryCountsOfAnAreaAreKeptWithinTheirPools)
{
    // Three values of the first row are out of range: -2 and -1 become 0, and 2147483647 becomes
    // the upper limit of 64. The second row is within range, so exactly three messages are
    // expected.
    writeAsset("res/data/en/area_list.csv", "1,Meadow,4,-2,3,1,2147483647,-1\n2,Woods,4,3,0,2,12,6\n");
    StageManager* m = reload();
    const Area* area = m->getAreaByIndex(0);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->sideCoverCount, 0);
    EXPECT_EQ(area->sideCoverFillCount, StageManager::MaxSceneryCount);
    EXPECT_EQ(area->roadCoverFillCount, 0);
    EXPECT_EQ(driver().countLogged("is out of range 0..64"), 3u);
}

TEST_F(StageManagerTest, StarKeysFollowTheSpeed)
{
    stages()->setStarCountByStage(stage(3), 3, Speed1x);
    stages()->setStarCountByStage(stage(3), 2, Speed2x);
    stages()->setStarCountByStage(stage(3), 1, SpeedSlow);
    // Read straight from the store with -1 as the default, so a wrong key name would show up as
    // -1.
    EXPECT_EQ(store().getIntegerForKey("stage_3_1x_star_count", -1), 3);
    EXPECT_EQ(store().getIntegerForKey("stage_3_2x_star_count", -1), 2);
    EXPECT_EQ(store().getIntegerForKey("stage_3_slow_star_count", -1), 1);
    // 7 is none of the speeds used here, and the result is the 3 stored for 1x, not the 2 or the
    // 1.
    EXPECT_EQ(stages()->getStarCountByStage(stage(3), static_cast<SpeedMode>(7)), 3) << "unknown speeds read 1x";
    // Setting a count leaves the change pending, so a caller that needs it on disk has to flush,
    // as updateStar does after an improvement.
    EXPECT_TRUE(store().hasPendingChanges()) << "the caller flushes";
}

// Starts without the small catalogue, so each test must write its lists before it asks for the
// manager.
class StageCatalogueEdgeTest : public GameTest {};

TEST_F(StageCatalogueEdgeTest, BrokenCataloguesLoadWithoutUnlockingWrongly)
{
    struct Case {
        const char* name;
        std::string stages;
        std::string areas;
        std::vector<int> stageSns;
        std::vector<int> areaSns;
        std::vector<int> unlocked;
        const char* logLine;
    };
    // In the third case stage 3 belongs to area 2, and it stays locked although area 1 has no
    // stage: the opening unlock does not move on to another area. In the last case a row with only
    // its numbers still loads and opens stage 1.
    const Case cases[] = {
        {"no files at all", "", "", {}, {}, {}, "function:loadAreas line:"},
        {"no area", "1,1,a,x.mp3\n1,2,b,x.mp3\n", "", {1, 2}, {}, {}, "loadAreas: no area, nothing unlocked"},
        {"first area without stages",
         "2,3,c,x.mp3\n",
         "1,A,0,0,0,0,0,0\n2,B,0,0,0,0,0,0\n",
         {3},
         {1, 2},
         {},
         "loadAreas: first area 1 has no stage"},
        {"short rows", "1,1\n", "1\n", {1}, {1}, {1}, "data[0][2]:column index error, name:column index error"},
    };
    for (const Case& c : cases) {
        writeAsset("res/data/en/stage_list.csv", c.stages);
        writeAsset("res/data/en/area_list.csv", c.areas);
        // Cleared before the new instance loads, so the expected message must come from this case.
        driver().clearLog();
        StageManager::destroyInstance();
        StageManager* m = StageManager::getInstance();

        EXPECT_EQ(sns(m->getStages()), c.stageSns) << c.name;
        std::vector<int> areas;
        areas.reserve(static_cast<size_t>(m->getAreaCount()));
        for (int i = 0; i < m->getAreaCount(); ++i) {
            areas.push_back(m->getAreaByIndex(i)->sn);
        }
        EXPECT_EQ(areas, c.areaSns) << c.name;
        std::vector<int> unlocked;
        for (const Stage* s : m->getStages()) {
            if (s->isUnlock) {
                unlocked.push_back(s->sn);
            }
        }
        EXPECT_EQ(unlocked, c.unlocked) << c.name;
        EXPECT_TRUE(driver().logged(c.logLine)) << c.name;
    }

    // A short row's missing text fields hold the reader's error text.
    EXPECT_EQ(StageManager::getInstance()->getStages()[0]->bgmFileName, "column index error");
}

TEST_F(StageCatalogueEdgeTest, DuplicatesKeepTheFirstRowAndEmptyAreasAreSkipped)
{
    // The first column is the area and the second the stage number. Both rows for stage 1 name
    // area 1, and the second is dropped.
    writeAsset("res/data/en/stage_list.csv", "1,1,first,x.mp3\n1,1,second,y.mp3\n3,2,after,z.mp3\n");
    writeAsset("res/data/en/area_list.csv", "1,A,0,0,0,0,0,0\n1,B,1,1,1,1,1,1\n2,Empty,0,0,0,0,0,0\n3,C,0,0,0,0,0,0\n");
    StageManager* m = StageManager::getInstance();
    ASSERT_EQ(m->getStages().size(), 2u);
    EXPECT_EQ(m->getFirstStage()->name, "first");
    EXPECT_EQ(m->getAreaBySn(1)->name, "A");
    EXPECT_EQ(m->getAreaCount(), 3);
    // Rows count from 0 in the log, so row 1 is the second line of the file.
    EXPECT_TRUE(driver().logged("duplicate stage sn:1 in row 1 dropped"));
    EXPECT_TRUE(driver().logged("duplicate area sn:1 in row 1 dropped"));

    // Area 2 has no stage: the story goes on in area 3.
    Stage* next = m->unlockNextStage(m->getFirstStage());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->sn, 2);
    // Only the area that holds the newly opened stage is unlocked; the empty one that was passed
    // over stays shut.
    EXPECT_TRUE(m->getAreaBySn(3)->isUnlock);
    EXPECT_FALSE(m->getAreaBySn(2)->isUnlock);
}

TEST_F(StageCatalogueEdgeTest, AStageOutsideEveryAreaLeadsNowhere)
{
    // The second stage names area 9, which the area list lacks. It stays in the list of stages but
    // has no area index.
    writeAsset("res/data/en/stage_list.csv", "1,1,a,x.mp3\n9,2,lost,x.mp3\n");
    writeAsset("res/data/en/area_list.csv", "1,A,0,0,0,0,0,0\n");
    StageManager* m = StageManager::getInstance();
    ASSERT_EQ(m->getStages().size(), 2u);
    Stage* lost = m->getStages()[1];
    EXPECT_EQ(m->findAreaIndexByStage(lost), -1);
    EXPECT_EQ(m->unlockNextStage(lost), nullptr);
    // Stage 2 has the next number, but the way forward goes through the areas, so it is not
    // offered.
    EXPECT_EQ(m->unlockNextStage(m->getFirstStage()), nullptr) << "the only stage of the last area";
}

} // namespace
