/*
 * Holds the shipped CSV tables to the rules the game relies on, reading them through the managers,
 * through CsvParser directly and, for text cells, against the raw lines of the file. The
 * catalogue, buff and text checks go through English, Chinese and Japanese, while the animation
 * table has one copy for all languages. Expected counts are asserted before rows, areas or cells
 * are indexed, so a table of the wrong shape ends the test there instead of being read out of
 * bounds.
 */
#include "Data/CellReader.h"
#include "Data/OpponentSheets.h"
#include "Manager/AnimManager.h"
#include "Manager/StageManager.h"
#include "Manager/StringManager.h"
#include "Support/GameTest.h"
#include "Util/CsvParser.h"
#include "engine/io/Device.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Every text key a screen asks for.
std::vector<std::string> requiredKeys()
{
    std::vector<std::string> keys = {
        "base_control",     "monster_info", "tips",    "select_skill", "btn_unlock_adbuff", "unlock_condition",
        "current_star_num", "ad",           "ad_text", "no_ad",        "no_internet",       "info_stage_unlimited",
        "info_stage_ad",    "setting",      "bgm",     "sound_effect", "credits",
    };
    // Numbered keys have no gaps: tips_base_1 to tips_base_5 here and tips_monster_1 to
    // tips_monster_20 below. With the 17 fixed keys that makes 42 to look up in each language.
    for (int n = 1; n <= 5; ++n) {
        keys.push_back("tips_base_" + std::to_string(n));
    }
    for (int n = 1; n <= 20; ++n) {
        keys.push_back("tips_monster_" + std::to_string(n));
    }
    return keys;
}

class AuthoredDataTest : public GameTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so nothing it does can undo the switch to the real data that
        // follows.
        GameTest::SetUp();
        useRealData();
    }
};

TEST_F(AuthoredDataTest, EveryLanguageHasTheWholeCatalogue)
{
    for (const char* language : {"en", "zh", "ja"}) {
        SCOPED_TRACE(language);
        engine::setLanguageOverride(language);
        // Managers live on between rounds of the loop. Without the reset, the second and third
        // languages would be checked against objects made under the language before.
        resetSingletons();

        StageManager* stages = StageManager::getInstance();
        // Five areas of five stages and one of three make the 28. These are assertions because the
        // loops below use area pointers and stage indexes without checking them.
        ASSERT_EQ(stages->getStages().size(), 28u);
        ASSERT_EQ(stages->getAreaCount(), 6);
        for (int i = 0; i < 5; ++i) {
            const Area* area = stages->getAreaByIndex(i);
            EXPECT_EQ(area->sn, i + 1);
            ASSERT_EQ(area->stages.size(), 5u) << area->sn;
            for (int j = 0; j < 5; ++j) {
                // Stage numbers run on across areas: the area at index 2 with j = 3 must hold
                // stage 2 * 5 + 3 + 1 = 14, and the fifth area ends at 25.
                EXPECT_EQ(area->stages[static_cast<size_t>(j)]->sn, i * 5 + j + 1);
            }
        }
        const Area* special = stages->getAreaByIndex(5);
        EXPECT_EQ(special->sn, 6);
        ASSERT_EQ(special->stages.size(), 3u);
        // Position in the sixth area decides the kind of stage: first the unlimited one, then the
        // one isAdOutStage() knows. Reordering those rows in the table breaks this.
        EXPECT_TRUE(stages->isUnlimitStage(special->stages[0]));
        EXPECT_TRUE(stages->isAdOutStage(special->stages[1]));
        EXPECT_EQ(special->stages[2]->sn, 28);
        EXPECT_NE(stages->getFinalStage(), nullptr);

        std::set<std::string> names;
        for (const Stage* s : stages->getStages()) {
            EXPECT_FALSE(s->name.empty()) << s->sn;
            names.insert(s->name);
            EXPECT_TRUE(std::regex_match(s->bgmFileName, std::regex("bgm_area[1-6]\\.mp3"))) << s->bgmFileName;
        }
        // The set drops repeats and the table was asserted to hold 28 stages, so a smaller size
        // means that two stages share a name.
        EXPECT_EQ(names.size(), 28u) << "stage names are distinct";

        for (int i = 0; i < 6; ++i) {
            const Area* area = stages->getAreaByIndex(i);
            EXPECT_FALSE(area->name.empty());
            for (int count : {area->sideItemCount, area->sideCoverCount, area->roadItemCount, area->roadCoverCount}) {
                EXPECT_GE(count, 0) << area->sn;
                EXPECT_LE(count, 9) << area->sn;
            }
            EXPECT_GT(area->roadCoverCount, 0) << "every area has road covers";
            EXPECT_GT(area->roadCoverFillCount, 0) << area->sn;
            // Side covers are optional, but their two counts must agree: both zero or both set.
            // Road covers are required in each area, so there both counts are simply checked to be
            // above zero.
            EXPECT_EQ(area->sideCoverFillCount == 0, area->sideCoverCount == 0) << area->sn;
        }

        const StringManager* strings = StringManager::getInstance();
        for (const std::string& key : requiredKeys()) {
            const std::string text = strings->getString(key);
            // A text equal to its own key counts as missing. A real text must therefore differ
            // from its key; the text "ad" under the key "ad" would fail.
            EXPECT_NE(text, key) << key << " missing";
            EXPECT_NE(text, "column index error") << key;
        }
        const std::string format = strings->getString("current_star_num");
        EXPECT_NE(format.find("%d"), std::string::npos);
        // Together with the "%d" found above, a count of one means that this is the only percent
        // sign. Even an escaped "%%" in a translation fails.
        EXPECT_EQ(std::count(format.begin(), format.end(), '%'), 1) << "one integer and nothing else to format";
    }
}

TEST_F(AuthoredDataTest, BuffListsHoldElevenRowsInTypeOrder)
{
    const std::regex icon("buff_0[1-9]");
    // One entry per language in the order en, zh, ja. Each holds 22 numbers, the star count
    // (column 4) and the price (column 5) of each row in turn.
    std::vector<std::vector<int>> numbers;
    for (const char* language : {"en", "zh", "ja"}) {
        SCOPED_TRACE(language);
        const CsvParser csv(std::string("res/data/") + language + "/buff_list.csv");
        ASSERT_EQ(csv.getRowCount(), 11);
        CellReader reader;
        std::vector<int> row;
        for (int r = 0; r < 11; ++r) {
            ASSERT_EQ(csv.getColumnCount(r), 7) << r;
            EXPECT_EQ(reader.toInt(csv.getData(r, 0)), r + 1) << "sn is the type plus 1";
            EXPECT_FALSE(csv.getData(r, 1).empty()) << r;
            EXPECT_FALSE(csv.getData(r, 2).empty()) << r;
            EXPECT_TRUE(std::regex_match(csv.getData(r, 6), icon)) << csv.getData(r, 6);
            row.push_back(reader.toInt(csv.getData(r, 4)));
            row.push_back(reader.toInt(csv.getData(r, 5)));
        }
        numbers.push_back(row);

        // A fair progression: the first two open at once, the rest by rising star counts up to one speed's 75.
        int previousStars = 0;
        for (int r = 0; r < 7; ++r) {
            const int stars = reader.toInt(csv.getData(r, 4));
            // The first two rows need no stars and the next five need some. Equal neighbours pass,
            // so 0, 0, 15, 30, 30, 45, 60 would be accepted, but a drop would not.
            EXPECT_EQ(stars == 0, r < 2) << r;
            EXPECT_GE(stars, previousStars) << r;
            EXPECT_LE(stars, 75) << r;
            EXPECT_GT(reader.toInt(csv.getData(r, 5)), 0) << "sold buffs have a price";
            previousStars = stars;
        }
        // After the loop this is the star count of row 6, the last of the seven. With the upper
        // limit checked above, it has to lie between 50 and 75.
        EXPECT_GE(previousStars, 50) << "the strongest buff needs most of one speed's stars";
        EXPECT_EQ(reader.toInt(csv.getData(7, 5)), 0) << "advertisement buffs are free";
        EXPECT_EQ(reader.toInt(csv.getData(8, 5)), 0) << "advertisement buffs are free";
    }
    // A failed ASSERT in the loop leaves the test, so all three entries exist here. Comparing two
    // languages with English is enough to prove the three equal.
    EXPECT_EQ(numbers[0], numbers[1]) << "the numbers do not depend on the language";
    EXPECT_EQ(numbers[0], numbers[2]) << "the numbers do not depend on the language";
}

TEST_F(AuthoredDataTest, AnimationsNameFramesOfTheOpponentSheets)
{
    // The opponent sheets the play scene loads; a frame is "<sheet>_<n>.png".
    const std::set<std::string> sheets(AuthoredData::OpponentSheetStems.begin(),
                                       AuthoredData::OpponentSheetStems.end());
    // The captured part is the sheet: "m3_walk1_2.png" gives "m3_walk1". The sheet name ends in a
    // single digit and the frame number is 1 to 9, so a tenth frame would not match.
    const std::regex frame("(m[0-9]+_[a-z]+[0-9])_[1-9]\\.png");

    const AnimManager* anims = AnimManager::getInstance();
    const CsvParser csv("res/data/monster_anime.csv");
    CellReader reader;
    std::set<std::string> covered;
    for (int r = 0; r < csv.getRowCount(); ++r) {
        const int animSn = reader.toInt(csv.getData(r, 0));
        const std::vector<std::string> frames = anims->getAnim(animSn);
        EXPECT_GE(frames.size(), 2u) << animSn;
        for (const std::string& name : frames) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(name, match, frame)) << name;
            // Animation 33 is kept out of the sheet check and of the coverage set; its two frames
            // are compared by name after the loop.
            if (animSn != 33) {
                EXPECT_TRUE(sheets.count(match[1]) == 1) << name;
                covered.insert(match[1]);
            }
        }
    }
    // The loop catches a frame whose sheet is not in the list. This catches the reverse, a listed
    // sheet that no animation uses.
    EXPECT_EQ(covered, sheets) << "every opponent sheet has a look";
    EXPECT_EQ(anims->getAnim(33), (std::vector<std::string>{"m0_stand1_1.png", "m0_stand1_2.png"}));
    EXPECT_TRUE(anims->getAnim(0).empty()) << "0 means no animation";
}

// The reader splits at every comma, so a comma inside a text cuts it. Each
// table's texts sit between columns that hold no comma; what lies between
// those columns on the file's line must come back as the text cells.
TEST_F(AuthoredDataTest, EveryTextCellReadsBackWholeAgainstItsLine)
{
    // columns is a count, while firstText and lastText are column indexes from 0, both included.
    // In buff_list.csv the texts are columns 1 to 3 of 7.
    struct Table {
        const char* file;
        int columns;
        int firstText;
        int lastText;
    };
    const Table tables[] = {
        {"string_list.csv", 2, 1, 1},
        {"stage_list.csv", 4, 2, 2},
        {"area_list.csv", 8, 1, 1},
        {"buff_list.csv", 7, 1, 3},
    };
    for (const char* language : {"en", "zh", "ja"}) {
        for (const Table& table : tables) {
            const std::string name = std::string(language) + "/" + table.file;
            SCOPED_TRACE(name);
            std::ifstream in(std::string(KESTOMAR_DATA_DIR) + "/data/" + name, std::ios::binary);
            ASSERT_TRUE(in) << "readable";
            const CsvParser csv("res/data/" + name);
            std::string line;
            int row = 0;
            for (; std::getline(in, line); ++row) {
                CsvParser::trim(line);
                // A comma closing the line keeps a text's last blank from the trim, and opens no cell.
                if (!line.empty() && line.back() == ',') {
                    // Only one closing comma is taken off, and it must go before the commas are
                    // counted, because the end of the text is found by counting back from the last
                    // one.
                    line.pop_back();
                }
                std::vector<size_t> commas;
                for (size_t at = line.find(','); at != std::string::npos; at = line.find(',', at + 1)) {
                    commas.push_back(at);
                }
                ASSERT_GE(commas.size(), static_cast<size_t>(table.columns - 1)) << line;
                const size_t from = commas[static_cast<size_t>(table.firstText - 1)] + 1;
                // The start is counted from the left and the end from the right, so extra commas
                // inside the text stay in the span. For buff_list.csv the end is commas[size - 3]:
                // index 3 of the usual 6 commas, index 4 when a text adds a seventh. When the text
                // is the last column, the span runs to the end of the line.
                const size_t to = table.lastText + 1 < table.columns
                                      ? commas[commas.size() - static_cast<size_t>(table.columns - 1 - table.lastText)]
                                      : line.size();
                std::string whole = line.substr(from, to - from);
                // The files write a line break as a backslash and an n, and the cells are expected
                // to hold a real newline. Each replacement removes one such pair, so the search
                // from the start comes to an end.
                for (size_t at = whole.find("\\n"); at != std::string::npos; at = whole.find("\\n")) {
                    whole.replace(at, 2, "\n");
                }
                std::string read;
                for (int c = table.firstText; c <= table.lastText; ++c) {
                    // Joins the cells again with the commas that part them. If a one-column text
                    // "a,b" was cut, this gives "a" against the whole "a,b", and the test fails.
                    read += (c > table.firstText ? "," : "") + csv.getData(row, c);
                }
                EXPECT_EQ(csv.getColumnCount(row), table.columns) << "line " << row + 1 << ": " << line;
                EXPECT_EQ(read, whole) << "line " << row + 1;
            }
            // The loop counted the lines of the file, so a row the reader dropped or added shows
            // up here.
            EXPECT_EQ(row, csv.getRowCount());
        }
    }
}

} // namespace
