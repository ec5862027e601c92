#pragma once

#include <array>
#include <string>
#include <vector>

// The deployment configuration of the outside services, read from one asset
// file: the achievement ids by role, the two leaderboard ids and the
// advertising service's game id. Rows are "kind,role,index,id,title"; rows
// whose first cell starts with '#' are comments. No deployment id is
// compiled in: until the file is read, an achievement or leaderboard id is a
// placeholder that names its role ("area_1_1x_all_stars"), and the game id
// is empty.
// Held by Native for the whole process; main thread only.
class ServicesConfig {
public:
    static constexpr const char* DefaultPath = "res/config/services.csv";

    // Achievement families by trigger; the order inside each is documented
    // at the family and mirrored by the file's index column.
    enum class Family {
        StageClear,     // 10: stages 5, 10, 15, 20, 25 at 1x, then the same at 2x
        TotalStars,     // 13: in the order of TotalStarThresholds
        ThreeStars,     // 1
        AdOutStage,     // 1
        AreaStars,      // 10: areas 1 to 5 at 1x, then areas 1 to 5 at 2x
        MonsterKills,   // 4: in the order of MonsterKillThresholds
        VillagerKiller, // 1
        UnlimitedGames, // 1
        LostGames,      // 1
        EndingSeen,     // 1
        Credits,        // 1
        AdBuff,         // 1
        AllBuffs,       // 1
    };
    static constexpr int FamilyCount = 13;
    static constexpr std::array<int, FamilyCount> FamilySizes = {10, 13, 1, 1, 10, 4, 1, 1, 1, 1, 1, 1, 1};
    static constexpr int LeaderboardCount = 2;
    // TotalStars unlock above these totals of stars, MonsterKills above these
    // lifetime kills, index by index.
    static constexpr std::array<int, 13> TotalStarThresholds = {4, 9, 14, 19, 24, 24, 29, 34, 49, 74, 99, 129, 174};
    static constexpr std::array<int, 4> MonsterKillThresholds = {499, 1999, 4999, 9999};

    struct Achievement {
        Family family;
        int index;
        std::string id;
        std::string title;
    };

    // Replaces everything with the file's contents; false when the file
    // holds nothing. Logs each malformed row and each family left incomplete.
    bool load(const std::string& path = DefaultPath);
    // Back to placeholders.
    void clear();
    bool isLoaded() const { return m_Loaded; }

    // Empty out of the family's range.
    std::string getAchievementId(Family family, int index) const;
    void setAchievementIds(Family family, const std::vector<std::string>& ids);
    std::string getLeaderboardId(int index) const;
    void setLeaderboardId(int index, const std::string& id);
    const std::string& getUnityAdsGameId() const { return m_UnityAdsGameId; }
    void setUnityAdsGameId(const std::string& id) { m_UnityAdsGameId = id; }

    // All 46 achievements, family by family, placeholders included.
    std::vector<Achievement> getAchievements() const;
    // The title the file gives an achievement or leaderboard id, or the id itself.
    std::string getTitle(const std::string& id) const;

    static const char* familyName(Family family);
    static std::string placeholderId(Family family, int index);

private:
    struct Slot {
        std::string id;
        std::string title;
    };

    std::array<std::vector<Slot>, FamilyCount> m_Achievements;
    std::array<Slot, LeaderboardCount> m_Leaderboards;
    std::string m_UnityAdsGameId;
    bool m_Loaded = false;
};
