/*
 * Checks the lookup tables that AnimManager and StringManager build from CSV files: frame lists by
 * number and texts by key. Each test writes its files before the first getInstance call, because
 * the rows are read when the manager is built. The expected values cover repeated keys, short or
 * unreadable rows and absent files, and the log is checked for what was parsed from single cells.
 */
#include "Manager/AnimManager.h"
#include "Manager/StringManager.h"
#include "Support/GameTest.h"
#include "engine/io/Device.h"

namespace {

using Frames = std::vector<std::string>;

class CatalogueManagersTest : public GameTest {};

TEST_F(CatalogueManagersTest, AnimationsByNumberFirstRowWins)
{
    writeAsset("res/data/monster_anime.csv", "2,m1_a_2.png,m1_a_1.png,m1_a_3.png\n"
                                             "33,m0_s_1.png\n"
                                             "2,m9_late_1.png\n"
                                             "\n"
                                             "junk,m2_b_1.png,\n");
    const AnimManager* anims = AnimManager::getInstance();
    // The frames keep the order of the row, with 2 before 1, and the later row for number 2 adds
    // nothing.
    EXPECT_EQ(anims->getAnim(2), (Frames{"m1_a_2.png", "m1_a_1.png", "m1_a_3.png"}));
    EXPECT_EQ(anims->getAnim(33), (Frames{"m0_s_1.png"}));
    EXPECT_EQ(anims->getAnim(7), Frames{});
    // The blank row and the unreadable number both land on 0, the first of them with no frames.
    EXPECT_EQ(anims->getAnim(0), Frames{});
    EXPECT_TRUE(driver().logged("rowCount:5"));
    EXPECT_TRUE(driver().logged("data[0][0]:2, animSn:2"));
    EXPECT_TRUE(driver().logged("data[0][2]:m1_a_1.png, anim:m1_a_1.png"));
    EXPECT_TRUE(driver().logged("data[4][0]:junk, animSn:0"));
}

TEST_F(CatalogueManagersTest, MissingFilesGiveEmptyCatalogues)
{
    EXPECT_EQ(AnimManager::getInstance()->getAnim(1), Frames{});
    // A key without a text comes back as the text itself.
    EXPECT_EQ(StringManager::getInstance()->getString("setting"), "setting");
}

TEST_F(CatalogueManagersTest, StringsInTheLanguageOfTheMoment)
{
    // The doubled backslash puts a backslash and an n into the file, which the reader turns into a
    // line break. The last row has no second column, so its text becomes the reader's error text.
    writeAsset("res/data/en/string_list.csv", "setting,Settings\n"
                                              "tips_base_1,Tap to\\nattack\n"
                                              "setting,Again\n"
                                              "lonely\n");
    writeAsset("res/data/ja/string_list.csv", "setting,設定\n");

    const StringManager* strings = StringManager::getInstance();
    EXPECT_EQ(strings->getString("setting"), "Settings") << "a repeated key keeps its first text";
    EXPECT_EQ(strings->getString("tips_base_1"), "Tap to\nattack");
    EXPECT_EQ(strings->getString("lonely"), "column index error");
    EXPECT_EQ(strings->getString("absent_key"), "absent_key");
    EXPECT_TRUE(driver().logged("data[1][1]:Tap to\nattack, value:Tap to\nattack"));

    // The language is read when the catalogue is built, not afterwards.
    engine::setLanguageOverride("ja");
    // Discards the built catalogue, so that the next getInstance reads the Japanese file.
    resetSingletons();
    EXPECT_EQ(StringManager::getInstance()->getString("setting"), "設定");
}

} // namespace
