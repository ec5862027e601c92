#include "GameData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// A data folder of one language whose files an editor saved with a
// byte-order mark, CRLF line ends and a short row.
class GeneratorDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kestomar-gamedata-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        fs::create_directories(m_Root / "data" / "en");
    }
    void TearDown() override { fs::remove_all(m_Root); }

    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_Root / "data" / "en" / name, std::ios::binary) << text;
    }

    fs::path m_Root;
};

} // namespace

TEST_F(GeneratorDataTest, ReadsTheAreasAndStagesTheGameReads)
{
    write("area_list.csv", "\xEF\xBB\xBF"
                           "1,Plain,2,1,3,4,1,1\r\n"
                           "5,Short,2\r\n");
    write("stage_list.csv", "\xEF\xBB\xBF"
                            "1,1,First,bgm_a.mp3\r\n");

    const AssetGen::GameData data = AssetGen::loadGameData(m_Root.string());

    ASSERT_EQ(data.areas.size(), 2u);
    // With the mark left in the first cell the generator drew area 0.
    EXPECT_EQ(data.areas[0].sn, 1);
    EXPECT_EQ(data.areas[0].name, "Plain");
    EXPECT_EQ(data.areas[0].sideItemCount, 2);
    EXPECT_EQ(data.areas[0].roadCoverCount, 4);
    // A short row is an area with what it names, as the game reads it.
    EXPECT_EQ(data.areas[1].sn, 5);
    EXPECT_EQ(data.areas[1].sideItemCount, 2);
    EXPECT_EQ(data.areas[1].sideCoverCount, 0);
    ASSERT_EQ(data.stages.size(), 1u);
    EXPECT_EQ(data.stages[0].areaSn, 1);
    EXPECT_EQ(data.stages[0].bgmFileName, "bgm_a.mp3");
}

TEST_F(GeneratorDataTest, MalformedTextGivesTheReplacementGlyphNotStrayCharacters)
{
    // A lead byte cut by ASCII: unchecked decoding takes "A\n" into the
    // character, U+404A, and asks the fonts for a glyph no text shows.
    write("string_list.csv", "key,\xE4"
                             "A\n");
    const AssetGen::GameData data = AssetGen::loadGameData(m_Root.string());
    const std::set<char32_t>& used = data.characters.at("en");
    EXPECT_TRUE(used.count(U'A'));
    EXPECT_TRUE(used.count(U'\uFFFD'));
    EXPECT_FALSE(used.count(U'\u404A'));
}
