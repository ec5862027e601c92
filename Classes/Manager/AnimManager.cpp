/*
 * Reads the walk animations from a table once and answers look-ups from memory. The constructor
 * calls load(), so the first getInstance() pays for the file access and later calls do not. Both
 * look-ups return copies, which stay valid after destroyInstance().
 */
#include "Manager/AnimManager.h"

#include <algorithm>

#include "Data/CellReader.h"
#include "Util/CsvParser.h"
#include "engine/base/Log.h"

AnimManager* AnimManager::m_Instance = nullptr;

AnimManager* AnimManager::getInstance()
{
    if (m_Instance == nullptr) {
        m_Instance = new AnimManager();
    }
    return m_Instance;
}

void AnimManager::destroyInstance()
{
    delete m_Instance;
    m_Instance = nullptr;
}

// The 10 is a starting number of hash buckets, not a size or a limit; the map begins empty and
// grows as needed.
AnimManager::AnimManager() : m_Anims(10)
{
    load();
}

void AnimManager::load()
{
    CsvParser csv("res/data/monster_anime.csv");
    engine::log("rowCount:%d", csv.getRowCount());

    CellReader reader;
    // There is no heading line to skip: row 0 is an animation too. A row "7,a,b" becomes number 7
    // with the frames a and b, and rows may differ in length.
    for (int row = 0; row < csv.getRowCount(); ++row) {
        const std::string cell = csv.getData(row, 0);
        const int animSn = reader.toInt(cell);
        engine::log("data[%d][0]:%s, animSn:%d", row, cell.c_str(), animSn);

        std::vector<std::string> frames;
        for (int column = 1; column < csv.getColumnCount(row); ++column) {
            frames.push_back(csv.getData(row, column));
            engine::log("data[%d][%d]:%s, anim:%s", row, column, frames.back().c_str(), frames.back().c_str());
        }
        // emplace keeps the earlier row of a repeated number.
        m_Anims.emplace(animSn, std::move(frames));
    }
}

std::vector<int> AnimManager::getAnimSns() const
{
    std::vector<int> sns;
    sns.reserve(m_Anims.size());
    for (const auto& [sn, frames] : m_Anims) {
        sns.push_back(sn);
    }
    // The map's order differs between standard libraries; callers build in this order.
    std::sort(sns.begin(), sns.end());
    return sns;
}

std::vector<std::string> AnimManager::getAnim(int animSn) const
{
    auto it = m_Anims.find(animSn);
    return it != m_Anims.end() ? it->second : std::vector<std::string>();
}
