#pragma once

#include "Manager/Area.h"
#include "Manager/SpeedMode.h"
#include "Manager/Stage.h"
#include "Manager/StageData.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

// The catalogue of stages and areas, the player's progress on them and the
// rules of progression: unlocking, stars per speed, totals, and the
// leaderboard and achievement calls that follow an improvement. Progress
// lives in the key/value store and is read on every query.
// It also builds and runs the timeline of the stage being played
// (StageManagerTimeline.cpp): the queue of entries read from pattern files,
// their release to the opponents, the scenery cadence, and the counters.
// Owns every Stage, Area and StageData; created on first use, reloaded after
// destroyInstance(). Main thread only.
class StageManager {
public:
    static constexpr int FirstStageSn = 1;
    static constexpr int FinalStageSn = 25;
    static constexpr int UnlimitStageSn = 26;
    static constexpr int AdOutStageSn = 27;
    static constexpr int SpecialAreaSn = AuthoredData::SpecialAreaSn;
    static constexpr int AreaFullStarCount = 15;
    // Bounds of numbers read from the store and the data files.
    static constexpr int MaxStarsPerStage = 3;
    static constexpr int MaxSceneryCount = 64;
    static constexpr int MaxHp = 9999;

    static StageManager* getInstance();
    static void destroyInstance();

    // --- Catalogue ---
    int getAreaCount() const;
    // Null, with "error area index", for a bad index.
    Area* getAreaByIndex(int index) const;
    Area* getAreaBySn(int sn) const;
    // Position of the stage's area, or -1.
    int findAreaIndexByStage(const Stage* stage) const;
    // The stage after this one: the next of its area, else the first of the
    // next area that has stages; null at the end.
    Stage* findNextStage(int areaIndex, const Stage* stage) const;
    Stage* getFirstStage() const;
    Stage* getFinalStage() const;
    const std::vector<Stage*>& getStages() const { return m_StageList; }
    bool isFinalStage(const Stage* stage) const;
    bool isUnlimitStage(const Stage* stage) const;
    bool isAdOutStage(const Stage* stage) const;
    bool isSpecialArea(int areaSn) const;
    bool isSpecialArea(const Area* area) const;
    // Whether the area being played is the special one.
    bool isSpecialArea() const;

    // --- The playing area's scenery (defaults without one) ---
    void setPlayingArea(Area* area) { m_PlayingArea = area; }
    Area* getPlayingArea() const { return m_PlayingArea; }
    int getSideItemCount() const;
    int getSideCoverCount() const;
    int getRoadItemCount() const;
    int getRoadCoverCount() const;
    int getSideCoverFillCount() const;
    int getRoadCoverFillCount() const;
    int getPlayingAreaSn() const;

    // --- Progress ---
    int getStarCountByStage(const Stage* stage, SpeedMode mode) const;
    // Not flushed: the caller flushes.
    void setStarCountByStage(const Stage* stage, int stars, SpeedMode mode);
    // With real false in debug mode these report the maxima 75, 75 and 25.
    int getTotal1xStarCount(bool real) const;
    int getTotal2xStarCount(bool real) const;
    int getTotalSlowStarCount(bool real) const;
    int getTotalStarCount(bool real) const;
    int getAreaStarCount(int areaSn, SpeedMode mode) const;
    // Rates a won play at that speed; records an improvement and its
    // consequences. Returns the stars of this play.
    int updateStar(Stage* stage, SpeedMode mode);
    // The following stage when this call unlocked it, else null.
    Stage* unlockNextStage(Stage* stage);
    void unlockArea(const Stage* stage);

    // --- Timeline (each build starts with initAll, which keeps the queue) ---
    // The whole pattern "res/pattern/m<sn>.csv" of the stage.
    void createStageDataByStage(Stage* stage);
    // The first 15 s batch of the unlimited stage; refilled by update().
    void createUnlimitStage(Stage* stage);
    // Appends at least 15 s of random, randomly mirrored building blocks of the level.
    void createUnlimitData(int level);
    // Appends the entries of one pattern file read from startTime; returns
    // the entry time of the last one (startTime when none was read).
    float setStageDataByParsingCsv(const std::string& path, float startTime, bool mirror);
    // Deletes every entry; the monster count goes back to 0.
    void clearStage();
    void initAll();
    // One frame: releases due entries, paces the scenery, updates the
    // opponents and the scenery. Returns the number of entries still waiting.
    int update(float dt);
    const std::deque<std::unique_ptr<StageData>>& getStageData() const { return m_Entries; }
    float getTimelineClock() const { return m_Clock; }

    // --- Counters of the timeline ---
    // Monster entries read minus monsters that have left play.
    int getNpcCountWithoutVillager() const { return m_NpcCountWithoutVillager; }
    void subNpcCountWithoutVillager() { --m_NpcCountWithoutVillager; }
    void addMobKillCount() { ++m_MobKillCount; }
    int getMobKillCount() const { return m_MobKillCount; }
    void addAttackCount() { ++m_AttackCount; }
    int getAttackCount() const { return m_AttackCount; }
    // Kills per hundred attack taps; 100 before the first tap.
    float getHitRate() const;
    // How often the unlimited levels have wrapped from 9 back to 5.
    int getDisplayTimeReduceCount() const { return m_DisplayTimeReduceCount; }
    // Whether the current timeline is the unlimited stage's.
    bool isUnlimitStage() const { return m_IsUnlimit; }
    int getUnlimitLevel() const { return m_UnlimitLevel; }

    // --- Developer timelines, called by no screen ---
    // Random patterns m1..m300 until the timeline reaches 30 s.
    void createPatternStage();
    // Collects, ascending, the numbers 1..300 whose pattern exists.
    void checkPatternNumber();
    int getPatternCount() const { return static_cast<int>(m_PatternNumbers.size()); }
    // Out of range gives the first number.
    int getPatternNumberByIndex(int index) const;
    void createPatternStageByIndex(int index);
    // Batches of 20 random plain entries that come faster and faster.
    void createTestStage();
    void createTestData(float interval);

    ~StageManager();

private:
    StageManager();
    void loadStages();
    void loadAreas();
    int sumStars(SpeedMode mode) const;

    static StageManager* m_Instance;

    std::vector<std::unique_ptr<Stage>> m_Stages;
    std::vector<std::unique_ptr<Area>> m_Areas;
    // Views of the above in ascending sn.
    std::vector<Stage*> m_StageList;
    std::vector<Area*> m_AreaList;
    Area* m_PlayingArea = nullptr;

    // Timeline state (StageManagerTimeline.cpp).
    void countEntry(int npcType);
    void stepScenery(float dt);

    float m_Clock = 0.0f;
    std::deque<std::unique_ptr<StageData>> m_Entries;
    float m_ItemAccumulator = 0.0f;
    float m_SideCoverAccumulator = 0.0f;
    float m_RoadCoverAccumulator = 0.0f;
    float m_PillarAccumulator = 0.0f;
    int m_NpcCountWithoutVillager = 0;
    int m_MobKillCount = 0;
    int m_AttackCount = 0;
    bool m_IsUnlimit = false;
    int m_UnlimitLevel = 1;
    int m_DisplayTimeReduceCount = 0;
    bool m_IsTest = false;
    float m_TestInterval = 0.75f;
    std::vector<int> m_PatternNumbers;
};
