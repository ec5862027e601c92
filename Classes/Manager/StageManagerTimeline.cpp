// The timeline half of StageManager: pattern files, the unlimited stage's
// batches, the release of entries and the scenery cadence, the counters.

#include "Buff/Buff.h"
#include "Data/CellReader.h"
#include "Entity/Adornment.h"
#include "Entity/NpcKind.h"
#include "Manager/AdornmentManager.h"
#include "Manager/BuffManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/NpcManager.h"
#include "Manager/PillarManager.h"
#include "Manager/SectionManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Util/ConstValue.h"
#include "Util/CsvParser.h"
#include "Util/SafeNumber.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float UnlimitBatchTime = 15.0f;
constexpr int UnlimitTopLevel = 9;
constexpr int UnlimitWrapLevel = 5;
constexpr int UnlimitFilesPerLevel = 10;
constexpr int MaxPatternNumber = 300;
constexpr float PatternStageTime = 30.0f;
constexpr float TestIntervalStep = 0.15f;
constexpr float TestIntervalMin = 0.25f;
constexpr int TestEntryCount = 20;
constexpr float ItemPeriod = 0.1f;
constexpr float PillarPeriod = 2.0f;
constexpr int PillarAreaSn = 5;

std::string patternPath(int sn)
{
    char path[64];
    std::snprintf(path, sizeof path, "res/pattern/m%d.csv", sn);
    return path;
}

// Files within a level count from 1: level 3 and number 10 give
// "res/pattern/unlimit/lv3/3-10.csv".
std::string unlimitPath(int level, int number)
{
    char path[64];
    std::snprintf(path, sizeof path, "res/pattern/unlimit/lv%d/%d-%d.csv", level, level, number);
    return path;
}

// Pattern-file codes of a kind drawn at random when the row is read.
constexpr int RandomVillagerOrNormal = 51;
constexpr int RandomVillagerOrFake = 52;
constexpr int RandomOfFirstEight = 53;

} // namespace

// Each builder calls this first and sets the mode flag or playing area it needs afterwards, since
// both are cleared here. Entries still queued stay ahead of whatever the next build appends, so a
// build that must start empty needs clearStage() before it.
void StageManager::initAll()
{
    m_Clock = 0.0f;
    m_ItemAccumulator = 0.0f;
    m_SideCoverAccumulator = 0.0f;
    m_RoadCoverAccumulator = 0.0f;
    m_PillarAccumulator = 0.0f;
    m_PlayingArea = nullptr;
    m_NpcCountWithoutVillager = 0;
    m_MobKillCount = 0;
    m_AttackCount = 0;
    m_IsUnlimit = false;
    m_UnlimitLevel = 1;
    m_DisplayTimeReduceCount = 0;
    m_IsTest = false;
    m_TestInterval = 0.75f;
}

// The clock and the mode flags stay as they are: with m_IsUnlimit or m_IsTest still set, the next
// update() finds an empty queue and builds another batch.
void StageManager::clearStage()
{
    m_Entries.clear();
    m_NpcCountWithoutVillager = 0;
}

void StageManager::createStageDataByStage(Stage* stage)
{
    initAll();
    if (stage == nullptr) {
        engine::logAssertion(__FILE__, __func__, __LINE__);
        return;
    }
    setStageDataByParsingCsv(patternPath(stage->sn), 0.0f, false);
    m_PlayingArea = getAreaBySn(stage->areaSn);
}

// The flag is raised after initAll(), which would clear it. A null stage still gets its level 1
// batch, but no playing area.
void StageManager::createUnlimitStage(Stage* stage)
{
    initAll();
    m_IsUnlimit = true;
    if (stage != nullptr) {
        m_PlayingArea = getAreaBySn(stage->areaSn);
    } else {
        engine::logAssertion(__FILE__, __func__, __LINE__);
    }
    createUnlimitData(m_UnlimitLevel);
}

// Times in a batch count from 0, so createUnlimitStage() and update() both reset the clock before
// calling here. Blocks are chained end to start: lengths of 6, 5 and 7 seconds end at 6, 11 and
// 18, and 18 stops the loop because it has reached 15.
void StageManager::createUnlimitData(int level)
{
    // A block that adds no time (missing, empty, or all zero delays) is not
    // drawn again in this batch; once no block of the level is left the batch
    // ends short rather than spin.
    bool unusable[UnlimitFilesPerLevel] = {};
    int usableCount = UnlimitFilesPerLevel;
    float batchTime = 0.0f;
    while (batchTime < UnlimitBatchTime) {
        if (usableCount == 0) {
            engine::log("unlimit level %d has no pattern that adds time, batch ends at %f", level, batchTime);
            return;
        }
        // A rank among the usable blocks, not an index; the loop below turns it into one. With
        // blocks 0 and 2 unusable, pick 1 skips 0, counts off 1, skips 2 and stops at 3. As pick
        // is below usableCount, the walk ends inside the array.
        int pick = static_cast<int>(engine::random32() % static_cast<uint32_t>(usableCount));
        int number = 0;
        while (unusable[number] || pick > 0) {
            if (!unusable[number]) {
                --pick;
            }
            ++number;
        }
        const bool mirror = engine::random32() % 2 == 1;
        const float end = setStageDataByParsingCsv(unlimitPath(level, number + 1), batchTime, mirror);
        if (end <= batchTime) {
            unusable[number] = true;
            --usableCount;
        }
        batchTime = end;
    }
}

// Runs when an entry is queued, not when it is released, so the buff state at build time decides
// whether a bomber counts as a monster. The combo maximum goes by a separate test.
void StageManager::countEntry(int npcType)
{
    const bool stand = BuffManager::getInstance()->isActive(Buff::TypeSummonStand);
    if (!isVillagerLikeKind(npcType) && !(stand && npcType == NpcKindBomber)) {
        ++m_NpcCountWithoutVillager;
    }
    if (isMapCannonTargetKind(npcType)) {
        StatusManager::getInstance()->addComboMax();
    }
}

// Each row holds a delay after the previous accepted row, not an absolute time. From startTime 6,
// delays of 0.5, 1 and 0 enter at 6.5, 7.5 and 7.5, and 7.5 is returned for the next block to
// start from.
float StageManager::setStageDataByParsingCsv(const std::string& path, float startTime, bool mirror)
{
    const CsvParser csv(path);
    const int rowCount = csv.getRowCount();
    engine::log("rowCount:%d", rowCount);

    const BuffManager* buffs = BuffManager::getInstance();
    CellReader reader;
    float time = startTime;
    for (int i = 0; i < rowCount; ++i) {
        const int columns = csv.getColumnCount(i);
        // Kind, delay, track and hp are required, the last two columns optional. A row of another
        // width adds neither an entry nor its delay, so the rows after it enter earlier.
        if (columns < 4 || columns > 6) {
            engine::log("column count per row error");
            continue;
        }
        auto data = std::make_unique<StageData>();

        std::string cell = csv.getData(i, 0);
        data->npcType = reader.toInt(cell);
        // The random codes are replaced before countEntry() so that the counters see the kind that
        // will be released.
        if (data->npcType == RandomVillagerOrNormal) {
            data->npcType = engine::random32() % 2 == 0 ? NpcKindVillager : NpcKindNormal;
        } else if (data->npcType == RandomVillagerOrFake) {
            data->npcType = engine::random32() % 2 == 0 ? NpcKindVillager : NpcKindFakeVillager;
        } else if (data->npcType == RandomOfFirstEight) {
            data->npcType = static_cast<int>(engine::random32() % 8);
        }
        engine::log("data[%d][0]:%s, npcType:%d", i, cell.c_str(), data->npcType);
        countEntry(data->npcType);

        cell = csv.getData(i, 1);
        float delay = reader.toFloat(cell);
        // The factor applies to each delay, so the shift builds up along the file: with 1.5, two
        // delays of 2 seconds from a start at 0 enter at 3 and 6 instead of 2 and 4.
        if (buffs->isActive(Buff::TypeFriendly)) {
            delay *= buffs->getBuffByType(Buff::TypeFriendly)->getSecondValue().asFloat();
        }
        data->enterTime = time + delay;
        engine::log("data[%d][1]:%s, enterTime:%f data->enterTime:%f", i, cell.c_str(), delay, data->enterTime);
        time = data->enterTime;

        cell = csv.getData(i, 2);
        data->track = reader.toInt(cell);
        // Track 3 is a coin toss between 0 and 1, settled before mirroring, which swaps just those
        // two.
        if (data->track == 3) {
            data->track = static_cast<int>(engine::random32() % 2);
        }
        // The else matters: two separate tests would turn a 1 into 0 and straight back into 1.
        if (mirror && data->track == 1) {
            data->track = 0;
        } else if (mirror && data->track == 0) {
            data->track = 1;
        }
        engine::log("data[%d][2]:%s, track:%d", i, cell.c_str(), data->track);

        cell = csv.getData(i, 3);
        data->hp = SafeNumber::inRange(reader.toInt(cell), 1, MaxHp, path + " hp");
        engine::log("data[%d][3]:%s, hp:%d", i, cell.c_str(), data->hp);

        if (columns >= 5) {
            cell = csv.getData(i, 4);
            data->animSn = reader.toInt(cell);
            engine::log("data[%d][4]:%s, animSn:%d", i, cell.c_str(), data->animSn);
        } else {
            engine::log("data[%d][4]:null, animSn:%d", i, data->animSn);
        }
        if (columns == 6) {
            cell = csv.getData(i, 5);
            data->displayTime = reader.toFloat(cell);
            engine::log("data[%d][5]:%s, displayTime:%f", i, cell.c_str(), data->displayTime);
        } else {
            engine::log("data[%d][5]:null, displayTime:%f", i, data->displayTime);
        }
        m_Entries.push_back(std::move(data));
    }
    return time;
}

float StageManager::getHitRate() const
{
    if (m_AttackCount == 0) {
        return 100.0f;
    }
    return static_cast<float>(m_MobKillCount) * 100.0f / static_cast<float>(m_AttackCount);
}

// The clock runs only while entries wait. A queue that empties in this frame is refilled by the
// next call, so on the unlimited stage a result of 0 marks a gap between batches, not the end.
int StageManager::update(float dt)
{
    if (!m_Entries.empty()) {
        m_Clock += dt;
        NpcManager* npcs = NpcManager::getInstance();
        // Releases everything that has come due, so a long frame skips no entry. One due at 2.00
        // with the clock at 2.03 is created with 0.03 seconds of lateness. The pointer is good
        // only until pop_front(), which destroys the entry.
        while (!m_Entries.empty() && m_Entries.front()->enterTime <= m_Clock) {
            StageData* entry = m_Entries.front().get();
            npcs->createNpc(entry, m_Clock - entry->enterTime);
            m_Entries.pop_front();
        }
    } else if (m_IsTest) {
        // The interval of successive batches goes 0.75, 0.60, 0.45, 0.30 and then stays at 0.25,
        // as 0.15 would fall below the minimum.
        m_Clock = 0.0f;
        m_TestInterval = std::max(TestIntervalMin, m_TestInterval - TestIntervalStep);
        createTestData(m_TestInterval);
    } else if (m_IsUnlimit) {
        // The new batch's times start at 0, so the clock must too. After level 9 the counter
        // reaches 10, drops to 5 and the wrap is counted, so play then cycles through 5 to 9.
        m_Clock = 0.0f;
        ++m_UnlimitLevel;
        if (m_UnlimitLevel > UnlimitTopLevel) {
            m_UnlimitLevel = UnlimitWrapLevel;
            ++m_DisplayTimeReduceCount;
        }
        createUnlimitData(m_UnlimitLevel);
    }

    stepScenery(dt);

    NpcManager::getInstance()->update(dt);
    AdornmentManager::getInstance()->update(dt);
    DecorationManager::getInstance()->update(dt);
    PillarManager::getInstance()->update(dt);
    SectionManager::getInstance()->update(dt);
    return static_cast<int>(m_Entries.size());
}

void StageManager::stepScenery(float dt)
{
    AdornmentManager* adornments = AdornmentManager::getInstance();

    m_ItemAccumulator += dt;
    while (m_ItemAccumulator >= ItemPeriod) {
        m_ItemAccumulator -= ItemPeriod;
        if (engine::random32() % 10 == 0 && getSideItemCount() != 0) {
            adornments->createAdornment(Adornment::TypeSideItem, engine::random32() % 2 == 0, m_ItemAccumulator);
        }
        if (engine::random32() % 5 == 0 && getRoadItemCount() != 0) {
            adornments->createAdornment(Adornment::TypeRoadItem, true, m_ItemAccumulator);
        }
    }

    m_SideCoverAccumulator += dt;
    const int sideFill = getSideCoverFillCount();
    if (sideFill != 0) {
        // Spreads sideFill covers over one through time: 6 seconds and 3 covers would give one
        // every 2 seconds. The test above keeps a fill count of 0 out of the division.
        const float period = ConstValue::SideCoverThroughTime / static_cast<float>(sideFill);
        while (m_SideCoverAccumulator >= period) {
            m_SideCoverAccumulator -= period;
            if (getSideCoverCount() != 0) {
                adornments->createAdornment(Adornment::TypeSideCover, true, m_SideCoverAccumulator);
            }
        }
    }

    m_RoadCoverAccumulator += dt;
    const int roadFill = getRoadCoverFillCount();
    if (roadFill != 0) {
        DecorationManager* decorations = DecorationManager::getInstance();
        const float period = decorations->getRoadThroughTime() / static_cast<float>(roadFill);
        while (m_RoadCoverAccumulator >= period) {
            m_RoadCoverAccumulator -= period;
            if (getRoadCoverCount() != 0) {
                decorations->createDecoration(m_RoadCoverAccumulator);
            }
        }
    }

    if (getPlayingAreaSn() == PillarAreaSn) {
        m_PillarAccumulator += dt;
        while (m_PillarAccumulator >= PillarPeriod) {
            m_PillarAccumulator -= PillarPeriod;
            PillarManager::getInstance()->createPillar(m_PillarAccumulator);
            SectionManager::getInstance()->createSection(m_PillarAccumulator);
        }
    }
}

void StageManager::createPatternStage()
{
    initAll();
    checkPatternNumber();
    if (m_PatternNumbers.empty()) {
        engine::log("no pattern file in res/pattern");
        return;
    }
    // Numbers without a file are drawn again; reads that add no time are
    // bounded, so a set of patterns whose delays are all 0 cannot spin.
    float time = 0.0f;
    int idleReads = 0;
    while (time < PatternStageTime && idleReads < MaxPatternNumber) {
        const int number = static_cast<int>(engine::random32() % MaxPatternNumber) + 1;
        // The search relies on the ascending order checkPatternNumber() leaves. A miss is not
        // counted as an idle read.
        if (!std::binary_search(m_PatternNumbers.begin(), m_PatternNumbers.end(), number)) {
            continue;
        }
        const float end = setStageDataByParsingCsv(patternPath(number), time, false);
        // A read that moves time forward restarts the count, so it takes 300 fruitless reads in a
        // row to end the loop early.
        idleReads = end > time ? 0 : idleReads + 1;
        time = end;
    }
}

void StageManager::checkPatternNumber()
{
    m_PatternNumbers.clear();
    for (int number = 1; number <= MaxPatternNumber; ++number) {
        if (engine::FileUtils::getInstance().isFileExist(patternPath(number))) {
            m_PatternNumbers.push_back(number);
        }
    }
}

int StageManager::getPatternNumberByIndex(int index) const
{
    if (m_PatternNumbers.empty()) {
        engine::logAssertion(__FILE__, __func__, __LINE__);
        return 0;
    }
    if (index < 0 || index >= getPatternCount()) {
        return m_PatternNumbers.front();
    }
    return m_PatternNumbers[static_cast<size_t>(index)];
}

// Does not scan for files itself, so checkPatternNumber() or createPatternStage() has to fill the
// list beforehand.
void StageManager::createPatternStageByIndex(int index)
{
    initAll();
    setStageDataByParsingCsv(patternPath(getPatternNumberByIndex(index)), 0.0f, false);
}

void StageManager::createTestStage()
{
    initAll();
    m_IsTest = true;
    createTestData(m_TestInterval);
}

// The first entry waits one interval too: at 0.75 the batch enters from 0.75 to 15 seconds, at
// 0.25 from 0.25 to 5.
void StageManager::createTestData(float interval)
{
    for (int i = 0; i < TestEntryCount; ++i) {
        auto data = std::make_unique<StageData>();
        data->npcType = static_cast<int>(engine::random32() % 3);
        data->enterTime = interval * static_cast<float>(i + 1);
        data->track = static_cast<int>(engine::random32() % 3);
        data->hp = static_cast<int>(engine::random32() % 5) + 1;
        countEntry(data->npcType);
        m_Entries.push_back(std::move(data));
    }
}
