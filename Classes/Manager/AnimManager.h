#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// Animation number to the frame names of an opponent's walk, read once from
// "res/data/monster_anime.csv". 0 is no animation, 33 the summoned stand.
// Created on first use; destroyInstance() makes the next use read again.
class AnimManager {
public:
    static AnimManager* getInstance();
    static void destroyInstance();

    // The frames in playing order; empty for an unknown number.
    std::vector<std::string> getAnim(int animSn) const;
    // Every animation number of the catalogue, in no particular order.
    std::vector<int> getAnimSns() const;

private:
    AnimManager();
    void load();

    static AnimManager* m_Instance;
    std::unordered_map<int, std::vector<std::string>> m_Anims;
};
