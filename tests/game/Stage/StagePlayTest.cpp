/*
 * Plays whole stages with an automatic player and checks that they can be won. StagePlayer drives
 * the game in steps of a sixtieth of a second while StagePolicy picks gestures, held to a reaction
 * time and a smallest gap between gestures. The first test checks those limits on three opponents,
 * and the others rely on them to judge the stages. Environment variables can change the seed, the
 * limits and the length of the unlimited run.
 */
#include "Entity/Npc.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Npc/NpcFixture.h"
#include "StagePlayer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Whole stages played by a careful player within human limits, through the
// real timeline, opponents and rules. Each run prints its stage's length,
// monsters and result.
class StagePlayTest : public NpcFixture {
protected:
    void SetUp() override
    {
        NpcFixture::SetUp();
        useRealData();
        engine::setLogToStderr(false);
    }
    // The log switch belongs to the engine, not to this fixture, so it is turned back on for
    // whatever tests run next.
    void TearDown() override
    {
        engine::setLogToStderr(true);
        NpcFixture::TearDown();
    }

    StageRun play(int sn, SpeedMode mode, float limit)
    {
        // Stage and mode are part of the seed, so a run gives the same random sequence whichever
        // stages were played before it. Stage 3 with seed setting 1 uses 1 + 30 + mode.
        engine::setRandomSeed(static_cast<uint32_t>(setting("KESTOMAR_STAGE_SEED", 1.0f)) + sn * 10 + mode);
        // A slower player can be tried: KESTOMAR_POLICY_REACTION=0.4 KESTOMAR_POLICY_RATE=4.
        StagePolicy::Limits limits;
        limits.reaction = setting("KESTOMAR_POLICY_REACTION", limits.reaction);
        // The variable is a rate per second and the limit a gap in seconds, hence the two
        // reciprocals: 4 gives 0.25, and an unset variable gives the default gap back.
        limits.gestureGap = 1.0f / setting("KESTOMAR_POLICY_RATE", 1.0f / limits.gestureGap);
        StagePlayer player(driver());
        StageRun run = player.play(sn, mode, limit, 1.0f / 60.0f, limits);
        driver().clearLog();
        // On the console and in the test report.
        std::printf("%s\n", run.describe().c_str());
        // A repeated key replaces the earlier value within a test, so stage and speed are both in
        // the name.
        RecordProperty("stage_" + std::to_string(sn) + (mode == Speed2x ? "_2x" : "_1x"), run.describe());
        return run;
    }

    // The fallback serves only an unset variable; text that atof cannot read counts as 0.
    static float setting(const char* name, float fallback)
    {
        const char* text = std::getenv(name);
        return text != nullptr ? static_cast<float>(std::atof(text)) : fallback;
    }
};

TEST_F(StagePlayTest, ThePolicyReactsLateEnoughGesturesSlowlyEnoughAndNeverHurtsAVillager)
{
    Npc* boss = spawn(11, 2, 30, 10.0f);
    Npc* villager = spawn(0, 1, 1, 4.0f);
    Npc* fat = spawn(10, 0, 1, 4.0f);
    StagePolicy policy;
    std::vector<std::pair<float, StagePolicy::Gesture>> gestures;
    float now = 0.0f;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        // The policy is asked before the frame runs, so each gesture is stamped with the time of
        // the state it was chosen from.
        const StagePolicy::Gesture gesture = policy.play(now);
        if (gesture != StagePolicy::Gesture::None) {
            gestures.emplace_back(now, gesture);
        }
        run(1.0f / 60.0f);
        now += 1.0f / 60.0f;
    }
    ASSERT_FALSE(gestures.empty());
    // Clearing the horizon at 1.5 plus a reaction of 0.25 gives 1.75. The small slack covers
    // rounding from adding a sixtieth of a second hundreds of times.
    EXPECT_GE(gestures.front().first, 1.75f - 1e-4f) << "a quarter second after clearing the horizon";
    for (size_t i = 1; i < gestures.size(); ++i) {
        EXPECT_GE(gestures[i].first - gestures[i - 1].first, 1.0f / 6.0f - 1e-4f);
    }
    // Two villagers are spawned but just one push is expected, as the heavy one must not be
    // touched.
    EXPECT_EQ(std::count_if(gestures.begin(), gestures.end(),
                            [](const auto& g) { return g.second == StagePolicy::Gesture::PushLeft; }),
              1);
    EXPECT_TRUE(villager->IsDying());
    EXPECT_EQ(fat->getHp(), 1) << "a heavy villager is left alone";
    EXPECT_EQ(boss->getHp(), 0);
    EXPECT_EQ(StatusManager::getInstance()->getHeartCount(), 2);
}

TEST_F(StagePlayTest, EveryStoryStageAndTheAdOutStageIsWonAt1xWithAFullComboAndAt2x)
{
    std::vector<int> stages;
    for (int sn = 1; sn <= StageManager::FinalStageSn; ++sn) {
        stages.push_back(sn);
    }
    // The advertisement stage is added by its own number because the loop stops at the last story
    // stage.
    stages.push_back(StageManager::AdOutStageSn);
    for (int sn : stages) {
        const StageRun normal = play(sn, Speed1x, 400.0f);
        EXPECT_TRUE(normal.won) << normal.describe();
        EXPECT_TRUE(normal.fullCombo) << normal.describe();
        // Guards against a stage without opponents, which could be won with nothing to beat.
        EXPECT_GT(normal.monsters, 0);
        const StageRun fast = play(sn, Speed2x, 400.0f);
        EXPECT_TRUE(fast.won) << fast.describe();
    }
}

TEST_F(StagePlayTest, TheUnlimitedStageIsSurvivedForThreeMinutes)
{
    // Minutes become seconds: the default 3 gives 180.
    const float limit = 60.0f * setting("KESTOMAR_UNLIMIT_MINUTES", 3.0f);
    const StageRun run = play(StageManager::UnlimitStageSn, Speed1x, limit);
    // The run stops at the limit, so the test asks that it was not lost rather than that it was
    // won.
    EXPECT_FALSE(run.lost) << run.describe();
    EXPECT_GE(run.playTime, limit - 0.1f);
    // This level does not scale with the minutes setting, so a much shorter run may not reach it.
    EXPECT_GE(StageManager::getInstance()->getUnlimitLevel(), 5);
}

} // namespace
