/*
 * Loads the stages and areas from the CSV files of the current language and keeps the player's
 * progress through them. Stage and Area objects live in owning lists, while sn-sorted lists of
 * plain pointers serve the lookups; stages must be loaded before areas, because each area collects
 * pointers to its stages. Stars and stage locks are saved in UserDefault under keys built from the
 * stage's sn, whereas an area's lock is worked out from its stages. After a win, updateStar
 * records the result and unlockNextStage opens the stage that follows, moving on to a later area
 * when the current one is finished.
 */
#include "Manager/StageManager.h"

#include "Data/CellReader.h"
#include "Manager/StatusManager.h"
#include "Platform/Native.h"
#include "Util/ConstValue.h"
#include "Util/CsvParser.h"
#include "Util/SafeNumber.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

// Totals reported instead of the saved ones when IsDebug is on and the caller does not ask for
// real numbers; together they make 175.
constexpr int Max1xStars = 75;
constexpr int Max2xStars = 75;
constexpr int MaxSlowStars = 25;

// Stage 12 with "lock_state" gives "stage_12_lock_state". These keys are the save format: changing
// one, or a stage's sn, cuts players off from their saved progress. The longest key used here
// stays well under 64 characters.
std::string stageKey(int sn, const char* what)
{
    char key[64];
    std::snprintf(key, sizeof key, "stage_%d_%s", sn, what);
    return key;
}

// Any mode other than 2x and slow falls back to the 1x key.
std::string starKey(int sn, SpeedMode mode)
{
    switch (mode) {
    case Speed2x:
        return stageKey(sn, "2x_star_count");
    case SpeedSlow:
        return stageKey(sn, "slow_star_count");
    default:
        return stageKey(sn, "1x_star_count");
    }
}

// The language is read on each call, so a language change reaches the names only when the lists
// are loaded again.
std::string dataPath(const char* file)
{
    return "res/data/" + StatusManager::getInstance()->getLanguageCode() + "/" + file;
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

template <typename T> void sortBySn(std::vector<T*>& list)
{
    // Stable, so rows keep file order among themselves (duplicates are dropped before).
    std::stable_sort(list.begin(), list.end(), [](const T* a, const T* b) { return a->sn < b->sn; });
}

} // namespace

StageManager* StageManager::m_Instance = nullptr;

StageManager* StageManager::getInstance()
{
    if (m_Instance == nullptr) {
        m_Instance = new StageManager();
    }
    return m_Instance;
}

// Every Stage and Area pointer handed out dies with the instance.
void StageManager::destroyInstance()
{
    delete m_Instance;
    m_Instance = nullptr;
}

StageManager::StageManager()
{
    loadStages();
    loadAreas();
}

StageManager::~StageManager() = default;

// Destroys the old Stage objects first, which leaves the pointers in Area::stages dangling until
// loadAreas has run again. Call the two together, in this order.
void StageManager::loadStages()
{
    m_Stages.clear();
    m_StageList.clear();
    CsvParser csv(dataPath("stage_list.csv"));
    engine::log("stage_list rowCount:%d", csv.getRowCount());

    const bool debug = StatusManager::getInstance()->isDebug();
    engine::UserDefault& store = engine::UserDefault::getInstance();
    CellReader reader;
    for (int row = 0; row < csv.getRowCount(); ++row) {
        auto data = std::make_unique<Stage>();
        std::string cell = csv.getData(row, 0);
        data->areaSn = reader.toInt(cell);
        engine::log("data[%d][0]:%s, areaSn:%d", row, cell.c_str(), data->areaSn);
        cell = csv.getData(row, 1);
        data->sn = reader.toInt(cell);
        engine::log("data[%d][1]:%s, data->sn:%d", row, cell.c_str(), data->sn);
        data->name = csv.getData(row, 2);
        engine::log("data[%d][2]:%s, name:%s", row, data->name.c_str(), data->name.c_str());
        data->bgmFileName = csv.getData(row, 3);
        engine::log("data[%d][3]:%s, bgmFileName:%s", row, data->bgmFileName.c_str(), data->bgmFileName.c_str());

        // Debug opens every stage in memory without writing to the store. Otherwise the saved flag
        // decides, and a stage with no saved flag is locked unless it belongs to the special area.
        data->isUnlock = debug || store.getBoolForKey(stageKey(data->sn, "lock_state"), data->areaSn == SpecialAreaSn);
        engine::log("data->isUnlock:%s", boolText(data->isUnlock));

        // Two stages with one sn would share every store key; the first row wins.
        if (std::any_of(m_StageList.begin(), m_StageList.end(), [&](const Stage* s) { return s->sn == data->sn; })) {
            engine::log("duplicate stage sn:%d in row %d dropped", data->sn, row);
            continue;
        }
        m_StageList.push_back(data.get());
        m_Stages.push_back(std::move(data));
    }
    // Later code relies on this order: loadAreas copies it into each area, where it decides which
    // stage comes first and which comes next.
    sortBySn(m_StageList);
}

void StageManager::loadAreas()
{
    ENGINE_ASSERT(!m_StageList.empty());

    m_Areas.clear();
    m_AreaList.clear();
    CsvParser csv(dataPath("area_list.csv"));
    engine::log("area_list rowCount:%d", csv.getRowCount());

    CellReader reader;
    for (int row = 0; row < csv.getRowCount(); ++row) {
        auto data = std::make_unique<Area>();
        std::string cell = csv.getData(row, 0);
        data->sn = reader.toInt(cell);
        engine::log("data[%d][0]:%s, sn:%d", row, cell.c_str(), data->sn);
        data->name = csv.getData(row, 1);
        engine::log("data[%d][1]:%s, name:%s", row, data->name.c_str(), data->name.c_str());

        // Driven by a table: each entry gives a column, the Area member it fills and a label for
        // messages, so another count needs a table entry and not more code here.
        for (const AuthoredData::AreaCountColumn& count : AuthoredData::AreaCountColumns) {
            cell = csv.getData(row, static_cast<int>(count.column));
            data.get()->*count.member =
                SafeNumber::inRange(reader.toInt(cell), 0, MaxSceneryCount, std::string("area_list ") + count.field);
            engine::log("data[%d][%zu]:%s, %s:%d", row, count.column, cell.c_str(), count.field,
                        data.get()->*count.member);
        }

        // Walking the sorted list keeps the area's stages in sn order. One unlocked stage is
        // enough to open the area, which is why the area needs no saved flag of its own.
        for (Stage* stage : m_StageList) {
            if (stage->areaSn == data->sn) {
                data->stages.push_back(stage);
                data->isUnlock = data->isUnlock || stage->isUnlock;
            }
        }
        engine::log("data->isUnlock:%s", boolText(data->isUnlock));

        if (std::any_of(m_AreaList.begin(), m_AreaList.end(), [&](const Area* a) { return a->sn == data->sn; })) {
            engine::log("duplicate area sn:%d in row %d dropped", data->sn, row);
            continue;
        }
        m_AreaList.push_back(data.get());
        m_Areas.push_back(std::move(data));
    }
    // Must come before front() is used below, which is the area with the lowest sn only once the
    // list is sorted.
    sortBySn(m_AreaList);

    // The first stage is always playable; kept in memory only.
    if (m_AreaList.empty()) {
        engine::log("loadAreas: no area, nothing unlocked");
        return;
    }
    Area* first = m_AreaList.front();
    first->isUnlock = true;
    if (first->stages.empty()) {
        engine::log("loadAreas: first area %d has no stage", first->sn);
        return;
    }
    first->stages.front()->isUnlock = true;
}

int StageManager::getAreaCount() const
{
    return static_cast<int>(m_AreaList.size());
}

// Gives null for an index out of range, which findNextStage uses to notice the end of the list.
Area* StageManager::getAreaByIndex(int index) const
{
    if (index < 0 || index >= getAreaCount()) {
        engine::log("error area index");
        return nullptr;
    }
    return m_AreaList[static_cast<size_t>(index)];
}

Area* StageManager::getAreaBySn(int sn) const
{
    for (Area* area : m_AreaList) {
        if (area->sn == sn) {
            return area;
        }
    }
    return nullptr;
}

// Gives an index into the sorted area list, not an area sn; -1 for a null stage or one whose area
// was not loaded.
int StageManager::findAreaIndexByStage(const Stage* stage) const
{
    if (stage == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_AreaList.size(); ++i) {
        if (m_AreaList[i]->sn == stage->areaSn) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Stage* StageManager::findNextStage(int areaIndex, const Stage* stage) const
{
    const Area* area = getAreaByIndex(areaIndex);
    if (area == nullptr || stage == nullptr) {
        return nullptr;
    }
    const auto& stages = area->stages;
    // Matches by sn and not by address, so a different Stage object with the same sn works too.
    auto it = std::find_if(stages.begin(), stages.end(), [&](const Stage* s) { return s->sn == stage->sn; });
    if (it == stages.end()) {
        return nullptr;
    }
    if (std::next(it) != stages.end()) {
        return *std::next(it);
    }
    // An area without stages would otherwise end the story there.
    for (int next = areaIndex + 1;; ++next) {
        // Going past the last area logs "error area index" and gives null, so that message is
        // normal after the last stage. If area 2 has no stages, the last stage of area 1 leads to
        // the first one of area 3.
        const Area* nextArea = getAreaByIndex(next);
        if (nextArea == nullptr) {
            return nullptr;
        }
        if (!nextArea->stages.empty()) {
            return nextArea->stages.front();
        }
    }
}

Stage* StageManager::getFirstStage() const
{
    for (Stage* stage : m_StageList) {
        if (stage->sn == FirstStageSn) {
            return stage;
        }
    }
    return nullptr;
}

Stage* StageManager::getFinalStage() const
{
    // Searches from the high end of the list; since sns are unique there, the direction does not
    // change the result.
    for (auto it = m_StageList.rbegin(); it != m_StageList.rend(); ++it) {
        if ((*it)->sn == FinalStageSn) {
            return *it;
        }
    }
    return nullptr;
}

bool StageManager::isFinalStage(const Stage* stage) const
{
    return stage != nullptr && stage->sn == FinalStageSn;
}

bool StageManager::isUnlimitStage(const Stage* stage) const
{
    return stage != nullptr && stage->sn == UnlimitStageSn;
}

bool StageManager::isAdOutStage(const Stage* stage) const
{
    return stage != nullptr && stage->sn == AdOutStageSn;
}

bool StageManager::isSpecialArea(int areaSn) const
{
    return areaSn == SpecialAreaSn;
}

bool StageManager::isSpecialArea(const Area* area) const
{
    return area != nullptr && isSpecialArea(area->sn);
}

// False when no area is playing, although getPlayingAreaSn answers SpecialAreaSn in that case.
bool StageManager::isSpecialArea() const
{
    return isSpecialArea(m_PlayingArea);
}

// This and the five getters below use a fixed number only when no area is playing: 1 for the plain
// counts, 15 and 8 for the fill counts. A 0 set by a playing area is returned as it is.
int StageManager::getSideItemCount() const
{
    return m_PlayingArea != nullptr ? m_PlayingArea->sideItemCount : 1;
}

int StageManager::getSideCoverCount() const
{
    return m_PlayingArea != nullptr ? m_PlayingArea->sideCoverCount : 1;
}

int StageManager::getRoadItemCount() const
{
    return m_PlayingArea != nullptr ? m_PlayingArea->roadItemCount : 1;
}

int StageManager::getRoadCoverCount() const
{
    return m_PlayingArea != nullptr ? m_PlayingArea->roadCoverCount : 1;
}

int StageManager::getSideCoverFillCount() const
{
    return m_PlayingArea != nullptr ? m_PlayingArea->sideCoverFillCount : 15;
}

int StageManager::getRoadCoverFillCount() const
{
    return m_PlayingArea != nullptr ? m_PlayingArea->roadCoverFillCount : 8;
}

int StageManager::getPlayingAreaSn() const
{
    return m_PlayingArea != nullptr ? m_PlayingArea->sn : SpecialAreaSn;
}

int StageManager::getStarCountByStage(const Stage* stage, SpeedMode mode) const
{
    if (stage == nullptr) {
        return 0;
    }
    // A stage never finished in this mode has no key and reads as 0.
    return SafeNumber::readStored(starKey(stage->sn, mode), 0, 0, MaxStarsPerStage);
}

// Overwrites whatever is stored, even a better result, and does not flush. The caller has to
// compare first and flush afterwards, as updateStar does.
void StageManager::setStarCountByStage(const Stage* stage, int stars, SpeedMode mode)
{
    if (stage == nullptr) {
        return;
    }
    engine::UserDefault::getInstance().setIntegerForKey(starKey(stage->sn, mode), stars);
}

int StageManager::sumStars(SpeedMode mode) const
{
    // Summed in a wider type so that the total cannot overflow before it is brought into the range
    // of int.
    long long total = 0;
    for (const Stage* stage : m_StageList) {
        total += getStarCountByStage(stage, mode);
    }
    return SafeNumber::inRange(total, 0, INT_MAX, "star total");
}

int StageManager::getTotal1xStarCount(bool real) const
{
    // Reads as (!real && IsDebug) ? fixed : saved, so real = true gives the saved total even in
    // debug.
    return !real && ConstValue::IsDebug ? Max1xStars : sumStars(Speed1x);
}

int StageManager::getTotal2xStarCount(bool real) const
{
    return !real && ConstValue::IsDebug ? Max2xStars : sumStars(Speed2x);
}

int StageManager::getTotalSlowStarCount(bool real) const
{
    return !real && ConstValue::IsDebug ? MaxSlowStars : sumStars(SpeedSlow);
}

int StageManager::getTotalStarCount(bool real) const
{
    return getTotal1xStarCount(real) + getTotal2xStarCount(real) + getTotalSlowStarCount(real);
}

int StageManager::getAreaStarCount(int areaSn, SpeedMode mode) const
{
    long long total = 0;
    for (const Stage* stage : m_StageList) {
        if (stage->areaSn == areaSn) {
            total += getStarCountByStage(stage, mode);
        }
    }
    return SafeNumber::inRange(total, 0, INT_MAX, "area star total");
}

// Returns the stars earned by this run, not the best on record: with 3 stored and 2 earned it
// returns 2 and leaves the 3. A null stage, the unlimited stage and the ad-out stage earn 0 and
// save nothing.
int StageManager::updateStar(Stage* stage, SpeedMode mode)
{
    if (stage == nullptr || isUnlimitStage(stage) || isAdOutStage(stage)) {
        return 0;
    }

    const StatusManager* status = StatusManager::getInstance();
    // Finishing is worth 1 star, and slow mode never gives more. In the other modes a full combo
    // gives 3 whatever the hearts, and more than one heart left gives 2.
    int stars = 1;
    if (mode != SpeedSlow) {
        if (status->isFullCombo()) {
            stars = 3;
        } else if (status->getHeartCount() > 1) {
            stars = 2;
        }
    }

    // Everything below, from saving to the score, achievement and speed mode calls, happens only
    // when the run beats the stored result.
    if (getStarCountByStage(stage, mode) >= stars) {
        return stars;
    }
    setStarCountByStage(stage, stars, mode);
    engine::UserDefault::getInstance().flush();

    // Comes after the save, so the total includes the new stars; true keeps the fixed debug totals
    // off the leaderboard.
    Native::googleSubmitScore(GoogleLeaderBoardTypeStar, static_cast<uint64_t>(getTotalStarCount(true)));

    // Only the five story areas have star achievements.
    const bool storyArea = stage->areaSn >= 1 && stage->areaSn <= 5;
    if (mode != SpeedSlow && storyArea && getAreaStarCount(stage->areaSn, mode) >= AreaFullStarCount) {
        // Areas 1 to 5 map to 0 to 4 in 1x and to 5 to 9 in 2x; area 3 in 2x gives 5 + 3 - 1 = 7.
        const int index = (mode == Speed2x ? 5 : 0) + stage->areaSn - 1;
        Native::googleUnlockAchievement(Native::getAchievementId(Native::AchievementFamily::AreaStars, index));
    }

    // Reached in every mode, slow included, since a first finish always beats the stored 0.
    if (isFinalStage(stage)) {
        StatusManager::getInstance()->unlockSpeedMode();
    }
    return stars;
}

// Returns the next stage only when this call opened it for the first time; null also means that it
// was already open, that there is none, or that the stage's area is unknown.
Stage* StageManager::unlockNextStage(Stage* stage)
{
    if (stage == nullptr) {
        return nullptr;
    }
    const int areaIndex = findAreaIndexByStage(stage);
    if (areaIndex == -1) {
        return nullptr;
    }
    Stage* next = findNextStage(areaIndex, stage);
    if (next == nullptr) {
        return nullptr;
    }
    next->isUnlock = true;

    engine::UserDefault& store = engine::UserDefault::getInstance();
    const std::string key = stageKey(next->sn, "lock_state");
    // Asks the store and not isUnlock, which was just set and which debug sets for every stage.
    // With the key already saved, loading has opened the area too, so nothing is left to do.
    if (store.getBoolForKey(key, false)) {
        return nullptr;
    }
    store.setBoolForKey(key, true);
    store.flush();
    unlockArea(next);
    return next;
}

// Changes memory only; after a restart loadAreas finds the area open again through the stage's
// saved flag.
void StageManager::unlockArea(const Stage* stage)
{
    const int index = findAreaIndexByStage(stage);
    if (index == -1) {
        return;
    }
    m_AreaList[static_cast<size_t>(index)]->isUnlock = true;
}
