#pragma once

#include "Manager/Area.h"
#include "Manager/SpeedMode.h"
#include "Manager/Stage.h"

#include <memory>
#include <vector>

// The catalogue of stages and areas, the player's progress on them and the
// rules of progression: unlocking, stars per speed, totals, and the
// leaderboard and achievement calls that follow an improvement. Progress
// lives in the key/value store and is read on every query.
// Owns every Stage and Area; created on first use, reloaded after
// destroyInstance(). Main thread only.
class StageManager {
public:
    static constexpr int FirstStageSn = 1;
    static constexpr int FinalStageSn = 25;
    static constexpr int UnlimitStageSn = 26;
    static constexpr int AdOutStageSn = 27;
    static constexpr int SpecialAreaSn = 6;
    static constexpr int AreaFullStarCount = 15;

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
};
