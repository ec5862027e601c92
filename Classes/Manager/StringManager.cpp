/*
 * Reads one language's text catalogue into a hash map and answers key lookups from it. The
 * constructor does the reading, so the first getInstance() call picks the language through
 * StatusManager, and a later language change shows only after destroyInstance(). Column 0 of a row
 * is the key and column 1 the text, and no row is skipped as a heading.
 */
#include "Manager/StringManager.h"

#include "Manager/StatusManager.h"
#include "Util/CsvParser.h"
#include "engine/base/Log.h"

StringManager* StringManager::m_Instance = nullptr;

StringManager* StringManager::getInstance()
{
    if (m_Instance == nullptr) {
        m_Instance = new StringManager();
    }
    return m_Instance;
}

void StringManager::destroyInstance()
{
    delete m_Instance;
    m_Instance = nullptr;
}

// The 10 is a starting bucket count, not a limit; the map grows with the catalogue.
StringManager::StringManager() : m_Strings(10)
{
    load();
}

void StringManager::load()
{
    CsvParser csv("res/data/" + StatusManager::getInstance()->getLanguageCode() + "/string_list.csv");
    engine::log("rowCount:%d", csv.getRowCount());

    for (int row = 0; row < csv.getRowCount(); ++row) {
        std::string key = csv.getData(row, 0);
        engine::log("data[%d][0]:%s, key:%s", row, key.c_str(), key.c_str());
        std::string value = csv.getData(row, 1);
        engine::log("data[%d][1]:%s, value:%s", row, value.c_str(), value.c_str());
        // emplace keeps the first text of a repeated key.
        m_Strings.emplace(std::move(key), std::move(value));
    }
}

std::string StringManager::getString(const std::string& key) const
{
    auto it = m_Strings.find(key);
    return it != m_Strings.end() ? it->second : key;
}
