/*
 * Checks how StageManager turns pattern files into a queue of timed entries and how that queue is
 * played out. The tests write small CSV files into the test's asset folder, have them read, and
 * compare the entries, counters and log lines. Later tests drive update() with chosen frame
 * lengths to see when opponents are released, when endless stages refill, and how scenery is
 * paced. Buffs and the random seed are set before reading, because both shape the entries as they
 * are created.
 */
#include "Buff/Buff.h"
#include "Entity/Npc.h"
#include "Manager/AdornmentManager.h"
#include "Manager/BuffManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/NpcManager.h"
#include "Manager/PillarManager.h"
#include "Manager/RoadLayer.h"
#include "Manager/SectionManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Npc/NpcFixture.h"
#include "engine/base/Random.h"
#include "engine/scene/Layer.h"

#include <set>

namespace {

// Gives each test three stages, reached by index: 0 is stage 1 in area 1, 1 is stage 21 in area 5,
// and 2 is the unlimited stage 26 in area 6. The last two columns of an area row are the fill
// counts for side covers and road covers, which are 0 in area 6.
class StageTimelineTest : public NpcFixture {
protected:
    void SetUp() override
    {
        NpcFixture::SetUp();
        writeAsset("res/data/en/stage_list.csv", "1,1,One,a.mp3\n5,21,Temple,b.mp3\n6,26,Endless,c.mp3\n");
        writeAsset("res/data/en/area_list.csv",
                   "1,Meadow,0,1,0,1,10,4\n5,Temple,0,1,0,1,10,4\n6,Special,0,0,0,0,0,0\n");
    }

    StageManager* stages() const { return StageManager::getInstance(); }

    std::vector<float> entryTimes() const
    {
        std::vector<float> times;
        for (const auto& data : stages()->getStageData()) {
            times.push_back(data->enterTime);
        }
        return times;
    }

    void expectTimes(const std::vector<float>& expected) const
    {
        const std::vector<float> times = entryTimes();
        // A differing size ends this helper here, so the loop never indexes past the shorter list.
        // The test that called it goes on.
        ASSERT_EQ(times.size(), expected.size());
        for (size_t i = 0; i < times.size(); ++i) {
            EXPECT_NEAR(times[i], expected[i], 1e-5f) << i;
        }
    }
};

// The second column is the delay after the previous row, so 1, 0.5 and 2 become 1.0, 1.5 and 3.5.
// Slow mode multiplies each by 1.75, which turns the end of 3.5 into 6.125. The return value is
// the time of the last entry.
TEST_F(StageTimelineTest, DelaysAddUpToEntryTimesStretchedInSlowMode)
{
    writeAsset("res/pattern/m1.csv", "1,1,1,1\n1,0.5,2,1\n1,2,0,1\n");
    EXPECT_FLOAT_EQ(stages()->setStageDataByParsingCsv("res/pattern/m1.csv", 0.0f, false), 3.5f);
    expectTimes({1.0f, 1.5f, 3.5f});
    EXPECT_TRUE(driver().logged("rowCount:3"));
    EXPECT_TRUE(driver().logged("data[1][1]:0.5, enterTime:0.500000 data->enterTime:1.500000"));

    stages()->clearStage();
    BuffManager::getInstance()->activateBuff(Buff::TypeFriendly);
    EXPECT_FLOAT_EQ(stages()->setStageDataByParsingCsv("res/pattern/m1.csv", 0.0f, false), 6.125f);
    expectTimes({1.75f, 2.625f, 6.125f});

    // Files read one after another form one timeline.
    stages()->clearStage();
    BuffManager::getInstance()->inactivateAllBuff();
    const float end = stages()->setStageDataByParsingCsv("res/pattern/m1.csv", 0.0f, false);
    // The end of the first reading, 3.5, is the start of the second, so its first entry lands at
    // 4.5.
    stages()->setStageDataByParsingCsv("res/pattern/m1.csv", end, false);
    expectTimes({1.0f, 1.5f, 3.5f, 4.5f, 5.0f, 7.0f});

    // A file that does not exist adds nothing and hands back the start time it was given, so a
    // chain of readings can carry on.
    EXPECT_FLOAT_EQ(stages()->setStageDataByParsingCsv("res/pattern/none.csv", 7.0f, false), 7.0f);
}

// Columns are kind, delay, track, hit points, then optionally animSn and displayTime. Rows of four
// to six cells are read; the rows of seven and three cells are logged and skipped, and their
// delays do not count: 1 + 1 + 1 + 0.5 = 3.5. Mirroring swaps tracks 0 and 1 only.
TEST_F(StageTimelineTest, RowsAreReadByTheirWidthAndMirroredOnRequest)
{
    writeAsset("res/pattern/m1.csv", "1,1,0,3\n"
                                     "2,1,2,4,5\n"
                                     "3,1,1,1,1,1,1\n"
                                     "6,1,1,2,14,2.5\n"
                                     "1,x,1\n"
                                     "4,0.5,7,1\n");
    EXPECT_FLOAT_EQ(stages()->setStageDataByParsingCsv("res/pattern/m1.csv", 0.0f, true), 3.5f);
    const auto& data = stages()->getStageData();
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[0]->track, 1) << "right mirrored to left";
    EXPECT_EQ(data[0]->hp, 3);
    EXPECT_EQ(data[0]->animSn, 0);
    EXPECT_EQ(data[0]->displayTime, 0.0f);
    EXPECT_EQ(data[1]->track, 2);
    EXPECT_EQ(data[1]->animSn, 5);
    EXPECT_EQ(data[2]->npcType, 6);
    EXPECT_EQ(data[2]->track, 0) << "left mirrored to right";
    EXPECT_EQ(data[2]->animSn, 14);
    EXPECT_FLOAT_EQ(data[2]->displayTime, 2.5f);
    EXPECT_EQ(data[3]->track, 7) << "other numbers are not mirrored";
    EXPECT_EQ(driver().countLogged("column count per row error"), 2u);
    EXPECT_TRUE(driver().logged("data[0][4]:null, animSn:0"));
    EXPECT_TRUE(driver().logged("data[1][5]:null, displayTime:0.000000"));
    // Log lines number the rows of the file, skipped ones included, so row 3 here is the entry
    // data[2] above.
    EXPECT_TRUE(driver().logged("data[3][5]:2.5, displayTime:2.500000"));
    // The log shows the cell as written beside the track after mirroring.
    EXPECT_TRUE(driver().logged("data[0][2]:0, track:1"));
}

// Hit points are clamped to 1..9999: -5 becomes 1, and 9999 passes without a message. The third
// row does not fit an int and is first cut to 2147483647, so it logs the same text as the first
// row. That makes two equal messages out of three in all.
TEST_F(StageTimelineTest, HitPointsAreKeptWithinWhatTheGameCanCount)
{
    writeAsset("res/pattern/m1.csv", "1,1,0,2147483647\n"
                                     "1,1,0,-5\n"
                                     "1,1,0,99999999999\n"
                                     "1,1,0,9999\n");
    stages()->setStageDataByParsingCsv("res/pattern/m1.csv", 0.0f, false);
    const auto& data = stages()->getStageData();
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[0]->hp, StageManager::MaxHp);
    EXPECT_EQ(data[1]->hp, 1);
    EXPECT_EQ(data[2]->hp, StageManager::MaxHp);
    EXPECT_EQ(data[3]->hp, 9999);
    // A cell beyond int reads as its largest value first.
    EXPECT_EQ(driver().countLogged("res/pattern/m1.csv hp: 2147483647 is out of range 1..9999, read as 9999"), 2u);
    EXPECT_EQ(driver().countLogged("out of range"), 3u);
}

TEST_F(StageTimelineTest, RandomKindsAndTracksDrawFromTheirSets)
{
    // A fixed seed makes the draws repeatable, so the sets compared below do not change from run
    // to run.
    engine::setRandomSeed(7);
    std::string rows;
    for (int i = 0; i < 100; ++i) {
        rows += "51,0,3,1\n52,0,3,1\n53,0,3,1\n";
    }
    writeAsset("res/pattern/m1.csv", rows);
    stages()->setStageDataByParsingCsv("res/pattern/m1.csv", 0.0f, false);
    std::set<int> kinds[3];
    std::set<int> tracks;
    const auto& data = stages()->getStageData();
    for (size_t i = 0; i < data.size(); ++i) {
        // The rows repeat in threes, so i % 3 tells which of the codes 51, 52 and 53 an entry came
        // from. Each code is drawn 100 times, enough for even the set of eight kinds to turn up
        // whole.
        kinds[i % 3].insert(data[i]->npcType);
        tracks.insert(data[i]->track);
    }
    EXPECT_EQ(kinds[0], (std::set<int>{0, 1}));
    EXPECT_EQ(kinds[1], (std::set<int>{0, 2}));
    EXPECT_EQ(kinds[2], (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Track 3 in a row stands for a draw between 0 and 1 and never reaches an entry as 3.
    EXPECT_EQ(tracks, (std::set<int>{0, 1}));
}

// Of the seven rows five count as monsters, and the bomber among them is left out of the combo,
// which gives 4. The summon-stand buff changes the kind during reading, so the second reading
// counts one monster fewer.
TEST_F(StageTimelineTest, MonstersAreCountedAsReadAndBombersNotForTheCombo)
{
    writeAsset("res/pattern/m1.csv", "0,1,1,1\n10,1,1,1\n8,1,1,1\n1,1,1,1\n3,1,1,1\n11,1,1,1\n7,1,1,1\n");
    stages()->setStageDataByParsingCsv("res/pattern/m1.csv", 0.0f, false);
    EXPECT_EQ(stages()->getNpcCountWithoutVillager(), 5);
    EXPECT_EQ(StatusManager::getInstance()->getComboMax(), 4);

    stages()->clearStage();
    EXPECT_EQ(stages()->getNpcCountWithoutVillager(), 0);
    BuffManager::getInstance()->activateBuff(Buff::TypeSummonStand);
    stages()->setStageDataByParsingCsv("res/pattern/m1.csv", 0.0f, false);
    EXPECT_EQ(stages()->getNpcCountWithoutVillager(), 4) << "a bomber comes as a stand";
}

// The queue is not sorted by time. Two files read from 0 put entries at 1.0, 1.0 and 0.5 into it
// in that order, and update() releases from the front only, so the last one has to wait although
// its time has come.
TEST_F(StageTimelineTest, EntriesLeaveInQueueOrderAsLateAsTheFrameMadeThem)
{
    writeAsset("res/pattern/a.csv", "1,1,1,1\n1,0,0,1\n");
    writeAsset("res/pattern/b.csv", "1,0.5,2,1\n");
    stages()->setStageDataByParsingCsv("res/pattern/a.csv", 0.0f, false);
    stages()->setStageDataByParsingCsv("res/pattern/b.csv", 0.0f, false);

    EXPECT_EQ(stages()->update(0.9f), 3);
    EXPECT_EQ(NpcManager::getInstance()->getAliveCount(), 0) << "the entry at 0.5 waits behind the one at 1.0";
    EXPECT_EQ(stages()->update(0.3f), 0);
    const auto& npcs = NpcManager::getInstance()->getNpcs();
    ASSERT_EQ(npcs.size(), 3u);
    for (Npc* npc : npcs) {
        // Released 0.2 s (0.7 s for the held-back one) late, then walked this frame's 0.3 s.
        const float lateness = npc->getTrack() == 2 ? 0.7f : 0.2f;
        EXPECT_NEAR(npc->getElapsedTime(), lateness + 0.3f, 1e-5f);
    }
}

// The pattern file is found by the stage number, here m21.csv for stage 21. The row of kind 0
// enters the queue but not the monster count. initAll resets the counters and the playing area
// while the entries stay; clearStage also empties the queue.
TEST_F(StageTimelineTest, AStageReadsItsPatternAndPlaysInItsArea)
{
    writeAsset("res/pattern/m21.csv", "1,2,1,1\n0,2,1,1\n");
    Stage* stage = stages()->getStages()[1];
    stages()->createStageDataByStage(stage);
    EXPECT_EQ(stages()->getStageData().size(), 2u);
    EXPECT_EQ(stages()->getPlayingAreaSn(), 5);
    EXPECT_FALSE(stages()->isUnlimitStage());
    EXPECT_EQ(stages()->getNpcCountWithoutVillager(), 1);

    stages()->addAttackCount();
    stages()->initAll();
    EXPECT_EQ(stages()->getStageData().size(), 2u) << "initAll leaves the queue";
    EXPECT_EQ(stages()->getNpcCountWithoutVillager(), 0);
    EXPECT_EQ(stages()->getAttackCount(), 0);
    EXPECT_EQ(stages()->getPlayingArea(), nullptr);
    stages()->clearStage();
    EXPECT_TRUE(stages()->getStageData().empty());

    stages()->createStageDataByStage(stages()->getStages()[0]); // no m1.csv
    EXPECT_TRUE(stages()->getStageData().empty());
    EXPECT_EQ(stages()->update(0.1f), 0);
}

TEST_F(StageTimelineTest, HitRateIsKillsPerHundredAttacks)
{
    // Without any attack the rate is 100, so nothing is divided by zero. After that, 2 kills in 4
    // attacks give 50.
    EXPECT_FLOAT_EQ(stages()->getHitRate(), 100.0f);
    for (int i = 0; i < 4; ++i) {
        stages()->addAttackCount();
    }
    stages()->addMobKillCount();
    stages()->addMobKillCount();
    EXPECT_FLOAT_EQ(stages()->getHitRate(), 50.0f);
}

// Each level has a single block with one entry at 16 s, which fills a batch on its own. One update
// of 16 s therefore empties the queue, and the following update builds the batch of the next
// level. After level 9 the levels go back to 5, and each such return adds one walking-time
// reduction.
TEST_F(StageTimelineTest, TheUnlimitedLevelsClimbToNineThenRepeatFiveToNineFaster)
{
    for (int level = 1; level <= 9; ++level) {
        // One block per level; the nine other numbers are missing.
        writeAsset("res/pattern/unlimit/lv" + std::to_string(level) + "/" + std::to_string(level) + "-1.csv",
                   "1,16,2,1\n");
    }
    stages()->createUnlimitStage(stages()->getStages()[2]);
    EXPECT_TRUE(stages()->isUnlimitStage());
    EXPECT_EQ(stages()->getPlayingAreaSn(), 6);
    ASSERT_EQ(stages()->getStageData().size(), 1u);
    EXPECT_TRUE(driver().logged("rowCount:1"));

    std::vector<int> levels;
    std::vector<int> reduces;
    for (int batch = 0; batch < 12; ++batch) {
        EXPECT_EQ(stages()->update(16.0f), 0);
        // Clears the opponents released so far, so that the count further down sees only the
        // newest one.
        NpcManager::getInstance()->hideAllNpc();
        EXPECT_EQ(stages()->update(0.0f), 1) << "refilled on the frame after it ran dry";
        levels.push_back(stages()->getUnlimitLevel());
        reduces.push_back(stages()->getDisplayTimeReduceCount());
    }
    EXPECT_EQ(levels, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 5, 6, 7, 8}));
    EXPECT_EQ(reduces, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));

    // The loop above ended on level 8 with one reduction. Five more batches run through 9, 5, 6, 7
    // and 8, and the step from 9 to 5 brings the second reduction.
    for (int batch = 0; batch < 5; ++batch) {
        stages()->update(16.0f);
        NpcManager::getInstance()->hideAllNpc();
        stages()->update(0.0f);
    }
    ASSERT_EQ(stages()->getDisplayTimeReduceCount(), 2);
    stages()->update(16.0f);
    ASSERT_EQ(NpcManager::getInstance()->getAliveCount(), 1);
    Npc* npc = NpcManager::getInstance()->findFrontmostNpc(NpcManager::FindAll);
    // The list may also hold opponents that are no longer alive. Exactly one is alive, as asserted
    // above, so the loop ends on that one.
    for (Npc* each : NpcManager::getInstance()->getNpcs()) {
        if (each->isAlive()) {
            npc = each;
        }
    }
    EXPECT_NEAR(npc->getWalkingTime(), 2.43f, 1e-5f);
}

// Batches are filled until they are long enough, and a block without delays never brings that
// nearer. Reading must therefore give up: level 1 has no file and stays empty, level 2 keeps the
// two entries of its only block.
TEST_F(StageTimelineTest, ABatchEndsShortWhenNoBlockOfTheLevelAddsTime)
{
    writeAsset("res/pattern/unlimit/lv2/2-4.csv", "1,0,2,1\n1,0,1,1\n");
    stages()->createUnlimitStage(stages()->getStages()[2]);
    EXPECT_TRUE(stages()->getStageData().empty());
    EXPECT_TRUE(driver().logged("unlimit level 1 has no pattern that adds time"));

    // The empty queue makes this update move on to level 2 at once.
    stages()->update(0.1f);
    EXPECT_EQ(stages()->getUnlimitLevel(), 2);
    EXPECT_EQ(stages()->getStageData().size(), 2u) << "the block with no delays is read once";
    EXPECT_TRUE(driver().logged("unlimit level 2 has no pattern that adds time"));
}

// The first batch holds 20 entries 0.75 s apart, ending at 15 s. Once it has been played, the next
// batch counts from 0 again and has its first entry at 0.6 s.
TEST_F(StageTimelineTest, TheTestStageComesFasterWithEveryBatch)
{
    engine::setRandomSeed(3);
    stages()->createTestStage();
    expectTimes({0.75f, 1.5f, 2.25f, 3.0f,  3.75f,  4.5f,  5.25f,  6.0f,  6.75f,  7.5f,
                 8.25f, 9.0f, 9.75f, 10.5f, 11.25f, 12.0f, 12.75f, 13.5f, 14.25f, 15.0f});
    // Kind, track and hit points are random, so only their bounds are checked, not single values.
    for (const auto& data : stages()->getStageData()) {
        EXPECT_GE(data->hp, 1);
        EXPECT_LE(data->hp, 5);
        EXPECT_LE(data->npcType, 2);
        EXPECT_LE(data->track, 2);
    }
    stages()->update(15.0f);
    NpcManager::getInstance()->hideAllNpc();
    stages()->update(0.0f);
    EXPECT_NEAR(stages()->getStageData().front()->enterTime, 0.6f, 1e-5f);
}

// Only the numbers with a file are listed, so the gap between 2 and 5 does not show in the count.
// Index 1 gives 5, and its file has a single delay of 4 s.
TEST_F(StageTimelineTest, DeveloperPatternStagesUseTheNumbersThatExist)
{
    writeAsset("res/pattern/m2.csv", "1,10,1,1\n");
    writeAsset("res/pattern/m5.csv", "1,4,1,1\n");
    stages()->checkPatternNumber();
    ASSERT_EQ(stages()->getPatternCount(), 2);
    EXPECT_EQ(stages()->getPatternNumberByIndex(1), 5);
    EXPECT_EQ(stages()->getPatternNumberByIndex(2), 2);
    EXPECT_EQ(stages()->getPatternNumberByIndex(-1), 2);
    stages()->createPatternStageByIndex(1);
    expectTimes({4.0f});

    stages()->clearStage();
    stages()->createPatternStage();
    // Blocks of 10 s and 4 s are strung together until 30 s are reached. The last block starts
    // below 30 and adds at most 10, so the end stays below 40.
    EXPECT_GE(entryTimes().back(), 30.0f);
    EXPECT_LT(entryTimes().back(), 40.0f);
}

// The play layer's road clipping, as the scenery managers reach it.
class RoadLayerStub : public RoadLayer {
public:
    explicit RoadLayerStub(engine::Node* node) : m_Node(node) {}
    void addRoadClippingChild(engine::Node* node, int z) override { m_Node->addChild(node, z); }

private:
    engine::Node* m_Node;
};

// The managers need a layer before they can place anything. 21 frames of 0.1 s make 2.1 s: eight
// side-cover intervals of 0.2501 s fit, giving 16 covers, and two road-cover intervals of 0.905 s,
// giving 2. Area 6 has fill counts of 0 and stays bare, and only area 5 gets a pillar, together
// with one section.
TEST_F(StageTimelineTest, TheSceneryIsPacedByTheAreasFillCountsAndPillarsComeInAreaFive)
{
    RoadLayerStub road(m_Layer);
    AdornmentManager::getInstance()->setLayer(m_Layer);
    DecorationManager::getInstance()->setLayer(&road);
    PillarManager::getInstance()->setLayer(m_Layer);
    SectionManager::getInstance()->setLayer(&road);

    struct Case {
        int stageIndex;
        int sideCovers;
        int roadCovers;
        int pillars;
    };
    // Fill 10: a pair of side covers every 0.2501 s; fill 4: a road cover every 0.905 s.
    const Case cases[] = {{0, 16, 2, 0}, {1, 16, 2, 1}, {2, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stageIndex);
        // The managers outlive a case, and alive counts would otherwise add up from one case to
        // the next.
        AdornmentManager::getInstance()->hideAllAdornment();
        DecorationManager::getInstance()->hideAllDecoration();
        PillarManager::getInstance()->hideAllPillar();
        SectionManager::getInstance()->hideAllSection();
        stages()->clearStage();
        stages()->createStageDataByStage(stages()->getStages()[static_cast<size_t>(c.stageIndex)]);
        for (int frame = 0; frame < 21; ++frame) {
            stages()->update(0.1f);
        }
        EXPECT_EQ(AdornmentManager::getInstance()->getAliveCount(), c.sideCovers);
        EXPECT_EQ(DecorationManager::getInstance()->getAliveCount(), c.roadCovers);
        EXPECT_EQ(PillarManager::getInstance()->getAliveCount(), c.pillars);
        EXPECT_EQ(SectionManager::getInstance()->getAliveCount(), c.pillars);
    }
    // `road` is a local object. The managers live on after this test, so they must not keep a
    // pointer to it.
    AdornmentManager::getInstance()->setLayer(nullptr);
    DecorationManager::getInstance()->setLayer(nullptr);
    PillarManager::getInstance()->setLayer(nullptr);
    SectionManager::getInstance()->setLayer(nullptr);
}

} // namespace
