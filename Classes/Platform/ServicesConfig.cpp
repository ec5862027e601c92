/*
 * Maps each achievement and leaderboard role to an id, taking the configured one when a slot holds
 * it and building a role-naming placeholder otherwise. load clears the stored state and refills it
 * row by row, while the setters overwrite single parts without touching the loaded flag. An empty
 * id in a slot means "not configured", so the getters fall back per slot and a partly filled file
 * still gives usable ids. Family values double as indexes into the name, size and slot arrays,
 * which must therefore keep the same order.
 */
#include "Platform/ServicesConfig.h"

#include "Data/CellReader.h"
#include "Util/CsvParser.h"
#include "engine/base/Log.h"

#include <cstdio>

namespace {

// In the order of the Family enumerators, as positions are cast to and from them. An entry left
// out at the end would be a null pointer, which familyIndex must not compare with a string.
constexpr std::array<const char*, ServicesConfig::FamilyCount> FamilyNames = {
    "stage_clear",     "total_stars", "three_stars", "ad_out_stage", "area_stars", "monster_kills", "villager_killer",
    "unlimited_games", "lost_games",  "ending_seen", "credits",      "ad_buff",    "all_buffs",
};

// The match is exact and case-sensitive, so load trims the role first; -1 means no such family.
int familyIndex(const std::string& name)
{
    for (size_t i = 0; i < FamilyNames.size(); ++i) {
        if (name == FamilyNames[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// For the families of ten: indexes 0 to 4 are the 1x half, 5 to 9 the 2x half.
const char* speedOf(int index)
{
    return index < 5 ? "1x" : "2x";
}

// Patterns without %s simply ignore the text argument. Results are cut at 63 characters.
std::string formatted(const char* pattern, int number, const char* text = "")
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, number, text);
    return buffer;
}

} // namespace

std::string ServicesConfig::placeholderId(Family family, int index)
{
    const auto f = static_cast<size_t>(family);
    // A negative family becomes a huge size_t in the cast, so the one upper bound rejects it too,
    // before FamilySizes is indexed.
    if (f >= FamilySizes.size() || index < 0 || index >= FamilySizes[f]) {
        return {};
    }
    switch (family) {
    case Family::StageClear:
        // Index 7 gives 5 * (7 % 5 + 1) = 15 at 2x, hence "stage_15_2x_cleared".
        return formatted("stage_%d_%s_cleared", 5 * (index % 5 + 1), speedOf(index));
    // Index 4 gives "total_stars_above_24" and index 5 "total_stars_above_24_too", which keeps the
    // ids distinct.
    case Family::TotalStars:
        // Two achievements share the threshold 24.
        return formatted("total_stars_above_%d%s", TotalStarThresholds[static_cast<size_t>(index)],
                         index == 5 ? "_too" : "");
    case Family::AreaStars:
        return formatted("area_%d_%s_all_stars", index % 5 + 1, speedOf(index));
    case Family::MonsterKills:
        return formatted("monster_kills_above_%d", MonsterKillThresholds[static_cast<size_t>(index)]);
    case Family::ThreeStars:
        return "three_stars_clear";
    case Family::AdOutStage:
        return "ad_out_stage_cleared";
    case Family::VillagerKiller:
        return "villager_killer";
    case Family::UnlimitedGames:
        return "unlimited_games_above_9";
    case Family::LostGames:
        return "lost_games_above_99";
    case Family::EndingSeen:
        return "ending_seen";
    case Family::Credits:
        return "credits_opened";
    case Family::AdBuff:
        return "ad_buff_unlocked";
    case Family::AllBuffs:
        return "all_buffs_active";
    }
    return {};
}

const char* ServicesConfig::familyName(Family family)
{
    const auto index = static_cast<size_t>(family);
    return index < FamilyNames.size() ? FamilyNames[index] : "unknown";
}

void ServicesConfig::clear()
{
    for (auto& family : m_Achievements) {
        family.clear();
    }
    m_Leaderboards = {};
    m_UnityAdsGameId.clear();
    m_Loaded = false;
}

bool ServicesConfig::load(const std::string& path)
{
    // Clearing first means a load that accepts no row leaves placeholders, not the previous ids.
    clear();
    CsvParser csv(path);
    CellReader reader;
    int rows = 0;
    for (int row = 0; row < csv.getRowCount(); ++row) {
        if (csv.getColumnCount(row) == 0) {
            continue;
        }
        std::string kind = csv.getData(row, 0);
        CsvParser::trim(kind);
        if (kind.empty() || kind[0] == '#') {
            continue;
        }
        std::string role = csv.getData(row, 1);
        const int index = reader.toInt(csv.getData(row, 2));
        std::string id = csv.getData(row, 3);
        // The title column is optional; without it getTitle returns the id.
        std::string title = csv.getColumnCount(row) > 4 ? csv.getData(row, 4) : std::string();
        CsvParser::trim(role);
        CsvParser::trim(id);
        CsvParser::trim(title);
        // The index is checked for every kind, so even an ads row, which makes no use of it, is
        // rejected when it is negative.
        if (csv.getColumnCount(row) < 4 || id.empty() || index < 0) {
            engine::log("services config row %d: needs kind,role,index,id", row);
            continue;
        }
        if (kind == "ads" && role == "game_id") {
            // The role decides here, whereas a leaderboard row is placed by its index alone. When
            // rows repeat a target, the last one wins.
            m_UnityAdsGameId = id;
        } else if (kind == "leaderboard" && index < LeaderboardCount) {
            // family >= 0 has to be tested before FamilySizes is indexed, because an unknown role
            // yields -1. A leaderboard row with index 2 or more also ends up in the unknown
            // branch.
            m_Leaderboards[static_cast<size_t>(index)] = {id, title};
        } else if (const int family = familyIndex(role);
                   kind == "achievement" && family >= 0 && index < FamilySizes[static_cast<size_t>(family)]) {
            std::vector<Slot>& slots = m_Achievements[static_cast<size_t>(family)];
            // Rows may come in any order: index 7 arriving first makes eight slots, and the seven
            // empty ones answer with placeholders until their rows are read.
            if (slots.size() <= static_cast<size_t>(index)) {
                slots.resize(static_cast<size_t>(index) + 1);
            }
            slots[static_cast<size_t>(index)] = {id, title};
        } else {
            engine::log("services config row %d: unknown %s %s %d", row, kind.c_str(), role.c_str(), index);
            continue;
        }
        ++rows;
    }
    engine::log("services config %s rowCount:%d", path.c_str(), rows);
    if (rows == 0) {
        engine::log("services config: nothing read, placeholder ids stand in");
        return false;
    }

    // Gaps are only logged and don't fail the load. Filled ids are counted rather than slots:
    // total_stars rows for 0 and 12 alone make 13 slots but report 2 of 13.
    for (size_t family = 0; family < m_Achievements.size(); ++family) {
        int configured = 0;
        for (const Slot& slot : m_Achievements[family]) {
            configured += slot.id.empty() ? 0 : 1;
        }
        if (configured != FamilySizes[family]) {
            engine::log("services config: achievements %s have %d of %d ids", FamilyNames[family], configured,
                        FamilySizes[family]);
        }
    }
    m_Loaded = true;
    return true;
}

std::string ServicesConfig::getAchievementId(Family family, int index) const
{
    const auto f = static_cast<size_t>(family);
    // The slot vector may be shorter than the family or empty, so its own size is checked before
    // the id is read.
    if (f < m_Achievements.size() && index >= 0 && static_cast<size_t>(index) < m_Achievements[f].size() &&
        !m_Achievements[f][static_cast<size_t>(index)].id.empty()) {
        return m_Achievements[f][static_cast<size_t>(index)].id;
    }
    return placeholderId(family, index);
}

void ServicesConfig::setAchievementIds(Family family, const std::vector<std::string>& ids)
{
    const auto f = static_cast<size_t>(family);
    if (f >= m_Achievements.size()) {
        return;
    }
    // Ids are taken by position and earlier titles are dropped. An empty string keeps its position
    // and leaves that one achievement on its placeholder.
    m_Achievements[f].clear();
    for (const std::string& id : ids) {
        m_Achievements[f].push_back({id, {}});
    }
}

std::string ServicesConfig::getLeaderboardId(int index) const
{
    if (index < 0 || index >= LeaderboardCount) {
        return {};
    }
    const std::string& id = m_Leaderboards[static_cast<size_t>(index)].id;
    if (!id.empty()) {
        return id;
    }
    return index == 0 ? "leaderboard_total_stars" : "leaderboard_unlimit_record";
}

void ServicesConfig::setLeaderboardId(int index, const std::string& id)
{
    if (index >= 0 && index < LeaderboardCount) {
        m_Leaderboards[static_cast<size_t>(index)] = {id, {}};
    }
}

std::vector<ServicesConfig::Achievement> ServicesConfig::getAchievements() const
{
    std::vector<Achievement> all;
    // Walks the fixed family sizes, not the stored slots, so the list is complete even before any
    // file is read.
    for (size_t f = 0; f < FamilySizes.size(); ++f) {
        const auto family = static_cast<Family>(f);
        for (int i = 0; i < FamilySizes[f]; ++i) {
            const std::string id = getAchievementId(family, i);
            all.push_back({family, i, id, getTitle(id)});
        }
    }
    return all;
}

// Achievements are searched before leaderboards, and a matching slot without a title doesn't end
// the search.
std::string ServicesConfig::getTitle(const std::string& id) const
{
    for (const auto& family : m_Achievements) {
        for (const Slot& slot : family) {
            if (slot.id == id && !slot.title.empty()) {
                return slot.title;
            }
        }
    }
    for (const Slot& slot : m_Leaderboards) {
        if (slot.id == id && !slot.title.empty()) {
            return slot.title;
        }
    }
    return id;
}
