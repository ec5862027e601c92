/*
 * Checks how the services configuration becomes ids, with the real data file, with no file and
 * with a file containing bad rows. Each test loads through Native::loadServicesConfig() and then
 * asks for ids by role. A role without a usable row answers with a placeholder id, and the tests
 * rely on this to tell configured roles from forgotten ones.
 */
#include "Platform/ServicesConfig.h"

#include "Platform/Native.h"
#include "Platform/PlatformTest.h"

#include <set>

namespace {

using Family = ServicesConfig::Family;

class ServicesConfigTest : public PlatformTest {
protected:
    // A set drops repeated ids, so its size falls below the number of achievements as soon as two
    // roles share one.
    std::set<std::string> allIds(const ServicesConfig& config)
    {
        std::set<std::string> ids;
        for (const ServicesConfig::Achievement& a : config.getAchievements()) {
            ids.insert(a.id);
        }
        return ids;
    }
};

TEST_F(ServicesConfigTest, TheDeploymentFileGivesEveryRoleItsOwnId)
{
    useRealData();
    ASSERT_TRUE(Native::loadServicesConfig());
    const ServicesConfig& config = Native::getServicesConfig();

    std::set<std::string> ids = allIds(config);
    EXPECT_EQ(ids.size(), 46u) << "46 achievements, no id twice";
    // Visits each index of each family. A role the file leaves out still answers with its
    // placeholder, so being different from the placeholder is what proves that it was configured.
    for (int f = 0; f < ServicesConfig::FamilyCount; ++f) {
        const auto family = static_cast<Family>(f);
        for (int i = 0; i < ServicesConfig::FamilySizes[static_cast<size_t>(f)]; ++i) {
            EXPECT_NE(config.getAchievementId(family, i), ServicesConfig::placeholderId(family, i))
                << ServicesConfig::familyName(family) << " " << i << " is not configured";
        }
    }
    const std::string stars = Native::getLeaderboardIdByType(GoogleLeaderBoardTypeStar);
    const std::string record = Native::getLeaderboardIdByType(GoogleLeaderBoardTypeUnlimitRecord);
    EXPECT_NE(stars, record);
    // Neither leaderboard id may also be in use as an achievement id.
    EXPECT_EQ(ids.count(stars) + ids.count(record), 0u);
    EXPECT_NE(stars, "leaderboard_total_stars");
    EXPECT_FALSE(Native::getUnityAdsGameId().empty());
    EXPECT_FALSE(driver().logged("services config row")) << "no malformed row";
    EXPECT_FALSE(driver().logged("services config: achievements")) << "no family left incomplete";
}

TEST_F(ServicesConfigTest, WithoutTheFileIdsArePlaceholdersNamingTheirRole)
{
    // The false only reports the missing file; the lookups below work all the same.
    EXPECT_FALSE(Native::loadServicesConfig());
    EXPECT_EQ(Native::getAchievementId(Family::AreaStars, 0), "area_1_1x_all_stars");
    EXPECT_EQ(Native::getAchievementId(Family::AreaStars, 9), "area_5_2x_all_stars");
    EXPECT_EQ(Native::getAchievementId(Family::StageClear, 6), "stage_10_2x_cleared");
    EXPECT_EQ(Native::getAchievementId(Family::TotalStars, 4), "total_stars_above_24");
    // Indexes 4 and 5 share the threshold 24, and the suffix keeps their placeholders apart.
    // Without it the count of 46 distinct ids below would come out as 45.
    EXPECT_EQ(Native::getAchievementId(Family::TotalStars, 5), "total_stars_above_24_too");
    EXPECT_EQ(Native::getAchievementId(Family::MonsterKills, 3), "monster_kills_above_9999");
    EXPECT_EQ(allIds(Native::getServicesConfig()).size(), 46u);
    EXPECT_EQ(Native::getLeaderboardIdByType(GoogleLeaderBoardTypeUnlimitRecord), "leaderboard_unlimit_record");
    EXPECT_EQ(Native::getUnityAdsGameId(), "");

    // Credits has a single role, index 0. An index past the end gives an empty id and a log line
    // instead of a placeholder.
    EXPECT_EQ(Native::getAchievementId(Family::Credits, 1), "");
    EXPECT_TRUE(driver().logged("Native::getAchievementId no id for credits index 1"));
}

TEST_F(ServicesConfigTest, BadRowsAreLoggedAndSkipped)
{
    // The comment line is not counted in the row numbers logged below: ID_CREDITS is row 1,
    // ID_SECOND row 2, nonsense row 3 and three_stars row 4.
    writeAsset("res/config/services.csv", "# a comment row,with,commas\n"
                                          "achievement,credits,0,ID_CREDITS,The credits\n"
                                          "achievement,credits,1,ID_SECOND\n"
                                          "achievement,nonsense,0,ID_X\n"
                                          "achievement,three_stars,0\n"
                                          "leaderboard,total_stars,0, ID_STARS \n"
                                          "\n");
    // Bad rows do not make the load fail; the good ones around them are used.
    ASSERT_TRUE(Native::loadServicesConfig());
    EXPECT_EQ(Native::getAchievementId(Family::Credits, 0), "ID_CREDITS");
    EXPECT_EQ(Native::getServicesConfig().getTitle("ID_CREDITS"), "The credits");
    // The spaces around the id in the file are trimmed.
    EXPECT_EQ(Native::getLeaderboardIdByType(GoogleLeaderBoardTypeStar), "ID_STARS");
    EXPECT_EQ(Native::getAchievementId(Family::ThreeStars, 0), "three_stars_clear") << "its row had no id";

    EXPECT_TRUE(driver().logged("services config row 2: unknown achievement credits 1"));
    EXPECT_TRUE(driver().logged("services config row 3: unknown achievement nonsense 0"));
    EXPECT_TRUE(driver().logged("services config row 4: needs kind,role,index,id"));
    // The file has no stage_clear row at all, so the family is reported with 0 of 10. Credits got
    // its only id from row 1 and is not reported.
    EXPECT_TRUE(driver().logged("services config: achievements stage_clear have 0 of 10 ids"));
    EXPECT_FALSE(driver().logged("achievements credits have"));
}

} // namespace
