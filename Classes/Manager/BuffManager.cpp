/*
 * Owns one object per buff type and is the place where buffs are looked up, switched on and off,
 * and used. Construction makes the objects, fills in their texts and prices from the table for the
 * current language, and then registers the manager with StatusManager as its shield source. After
 * that the calls are addressed by type, which is also the index into m_Buffs. Bad indices are
 * caught before the array is touched.
 */
#include "Manager/BuffManager.h"

#include "Buff/BomberShake.h"
#include "Buff/Friendly.h"
#include "Buff/MagicSword.h"
#include "Buff/MapCannon.h"
#include "Buff/PowerUp.h"
#include "Buff/Shield.h"
#include "Buff/SpeedDown.h"
#include "Buff/SpeedUp.h"
#include "Buff/SummonStand.h"
#include "Buff/SuperShield.h"
#include "Buff/UltimateShield.h"
#include "Data/CellReader.h"
#include "Manager/StatusManager.h"
#include "Util/CsvParser.h"
#include "Util/SafeNumber.h"
#include "engine/base/Log.h"

namespace {

// Far above the stars the whole game has to give.
constexpr int MaxUnlockStars = 999;

} // namespace

BuffManager* BuffManager::m_Instance = nullptr;

// m_Instance stays null until the constructor has finished, so nothing called while the buffs are
// being built may ask for the instance; it would start building a second one.
BuffManager* BuffManager::getInstance()
{
    if (m_Instance == nullptr) {
        m_Instance = new BuffManager();
    }
    return m_Instance;
}

void BuffManager::destroyInstance()
{
    delete m_Instance;
    m_Instance = nullptr;
}

BuffManager::BuffManager()
{
    init();
    // Registered after init(), so StatusManager does not get a source whose buffs are still
    // missing.
    StatusManager::setShieldSource(this);
}

// StatusManager holds a plain pointer to this object and would keep it past the deletion if it
// were not cleared here.
BuffManager::~BuffManager()
{
    StatusManager::setShieldSource(nullptr);
}

// Every slot of m_Buffs has to be filled here, because the loops and accessors below dereference
// them without a null test. A new type needs its line before loadBuffData() runs.
void BuffManager::init()
{
    m_Buffs[Buff::TypeShield] = std::make_unique<Shield>();
    m_Buffs[Buff::TypePowerUp] = std::make_unique<PowerUp>();
    m_Buffs[Buff::TypeMagicSword] = std::make_unique<MagicSword>();
    m_Buffs[Buff::TypeSpeedDown] = std::make_unique<SpeedDown>();
    m_Buffs[Buff::TypeBomberShake] = std::make_unique<BomberShake>();
    m_Buffs[Buff::TypeSuperShield] = std::make_unique<SuperShield>();
    m_Buffs[Buff::TypeMapCannon] = std::make_unique<MapCannon>();
    m_Buffs[Buff::TypeUltimateShield] = std::make_unique<UltimateShield>();
    m_Buffs[Buff::TypeSummonStand] = std::make_unique<SummonStand>();
    m_Buffs[Buff::TypeSpeedUp] = std::make_unique<SpeedUp>();
    m_Buffs[Buff::TypeFriendly] = std::make_unique<Friendly>();
    loadBuffData();
}

void BuffManager::loadBuffData()
{
    const std::string path = "res/data/" + StatusManager::getInstance()->getLanguageCode() + "/buff_list.csv";
    const CsvParser csv(path);
    const int rowCount = csv.getRowCount();
    engine::log("rowCount:%d", rowCount);

    CellReader reader;
    for (int i = 0; i < rowCount; ++i) {
        // Rows past the last type describe nothing; they are reported, not read.
        if (!isValidIndex(i)) {
            engine::log("buff_list row %d describes no buff, skipped", i);
            continue;
        }
        // The row's position picks the buff, not the sn in its first column: row 0 fills
        // m_Buffs[0] whatever number it carries. Reordering the table would therefore give the
        // buffs each other's texts and costs.
        Buff* buff = m_Buffs[i].get();
        std::string cell = csv.getData(i, 0);
        buff->setSn(reader.toInt(cell));
        engine::log("data[%d][0]:%s, sn:%d", i, cell.c_str(), buff->getSn());
        cell = csv.getData(i, 1);
        buff->setName(cell);
        engine::log("data[%d][1]:%s, name:%s", i, cell.c_str(), buff->getName().c_str());
        cell = csv.getData(i, 2);
        buff->setDesc(cell);
        engine::log("data[%d][2]:%s, desc:%s", i, cell.c_str(), buff->getDesc().c_str());
        cell = csv.getData(i, 3);
        buff->setUnlockCondition(cell);
        engine::log("data[%d][3]:%s, unlockCondition:%s", i, cell.c_str(), buff->getUnlockCondition().c_str());
        cell = csv.getData(i, 4);
        buff->setUnlockStarCount(
            SafeNumber::inRange(reader.toInt(cell), 0, MaxUnlockStars, "buff_list unlockStarCount"));
        engine::log("data[%d][4]:%s, unlockStarCount:%d", i, cell.c_str(), buff->getUnlockStarCount());
        cell = csv.getData(i, 5);
        buff->setCost(SafeNumber::inRange(reader.toInt(cell), 0, StatusManager::MaxCoin, "buff_list cost"));
        engine::log("data[%d][5]:%s, cost:%d", i, cell.c_str(), buff->getCost());
        cell = csv.getData(i, 6);
        buff->setIconName(cell);
        engine::log("data[%d][6]:%s, iconName:%s", i, cell.c_str(), buff->getIconName().c_str());
    }
    // These two are filled from code and run after the table, so their values win over a row that
    // lands on the same index. Their texts are the same for every language.
    loadSpeedUpData();
    loadFriendlyData();
}

void BuffManager::loadSpeedUpData()
{
    Buff* buff = m_Buffs[Buff::TypeSpeedUp].get();
    buff->setSn(10);
    buff->setName("加速");
    buff->setDesc("怪物前進速度變快");
    buff->setUnlockCondition("");
    buff->setUnlockStarCount(75);
    buff->setCost(0);
    buff->setIconName("buff_07");
}

void BuffManager::loadFriendlyData()
{
    Buff* buff = m_Buffs[Buff::TypeFriendly].get();
    buff->setSn(11);
    buff->setName("友善模式");
    buff->setDesc("怪物前進速度變慢；出現間隔變長");
    buff->setUnlockCondition("");
    buff->setUnlockStarCount(0);
    buff->setCost(0);
    buff->setIconName("buff_07");
}

// An invalid index yields the shield, so callers need no null test but cannot tell the fallback
// from a real answer. The manager keeps ownership, and the pointer dies with destroyInstance().
Buff* BuffManager::getBuff(int index) const
{
    if (!isValidIndex(index)) {
        engine::log("error buff index");
        return m_Buffs[Buff::TypeShield].get();
    }
    return m_Buffs[index].get();
}

void BuffManager::activateBuff(int index)
{
    if (!isValidIndex(index)) {
        engine::log("error buff index");
        return;
    }
    m_Buffs[index]->activate();
    // The reset comes with every activation, even when the buff was already active.
    m_Buffs[index]->reset();
}

void BuffManager::inactivateBuff(int index)
{
    if (!isValidIndex(index)) {
        engine::log("error buff index");
        return;
    }
    m_Buffs[index]->inactivate();
}

// This takes in the speed buffs as well, so applySpeedMode() has to be called again afterwards if
// a mode is to stay in force.
void BuffManager::inactivateAllBuff()
{
    for (const auto& buff : m_Buffs) {
        buff->inactivate();
    }
}

// Keeps the speed-up and friendly buffs from being active together: each mode switches off the one
// it does not want, and any other mode switches off both. Choosing the same mode again resets its
// buff.
void BuffManager::applySpeedMode(SpeedMode mode)
{
    switch (mode) {
    case Speed2x:
        activateBuff(Buff::TypeSpeedUp);
        inactivateBuff(Buff::TypeFriendly);
        break;
    case SpeedSlow:
        inactivateBuff(Buff::TypeSpeedUp);
        activateBuff(Buff::TypeFriendly);
        break;
    default:
        inactivateBuff(Buff::TypeSpeedUp);
        inactivateBuff(Buff::TypeFriendly);
        break;
    }
}

// Covers just the types from TypeShield to TypeSuperShield, so it relies on their numbering in
// Buff. A type numbered outside that span does not affect the answer.
bool BuffManager::isAllBuffActive() const
{
    for (int type = Buff::TypeShield; type <= Buff::TypeSuperShield; ++type) {
        if (!m_Buffs[type]->isActive()) {
            return false;
        }
    }
    return true;
}

// An invalid type is simply not active, unlike in getBuff(), where it falls back to the shield.
// The range test must stay on the left, as it guards the array access.
bool BuffManager::isBuffActive(int type) const
{
    return isValidIndex(type) && m_Buffs[type]->isActive();
}

bool BuffManager::isBuffUsable(int type) const
{
    return isValidIndex(type) && m_Buffs[type]->isUsable();
}

// Does not ask isUsable() itself; a caller that cares has to check isBuffUsable() first. An
// invalid type is ignored without a log line.
void BuffManager::useBuff(int type)
{
    if (isValidIndex(type)) {
        m_Buffs[type]->use();
    }
}
