#pragma once

#include <string>
#include <unordered_map>

// Text key to the localised text, read once from
// "res/data/<language>/string_list.csv" with the language of that moment.
// Created on first use; destroyInstance() makes the next use read again.
class StringManager {
public:
    static StringManager* getInstance();
    static void destroyInstance();

    // The text, or the key itself when the catalogue does not hold it.
    std::string getString(const std::string& key) const;

private:
    StringManager();
    void load();

    static StringManager* m_Instance;
    std::unordered_map<std::string, std::string> m_Strings;
};
