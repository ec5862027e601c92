/*
 * Checks the titles, texts and picture paths that TipManager builds from a string table, first as
 * whole lists and then per stage. The fixture writes a table in which the texts carry their own
 * tip number, and control() and monster() build the expected entries by the same scheme. An index
 * that is off by one therefore shows up as a wrong number in the failure.
 */
#include "Support/GameTest.h"

#include "Manager/TipManager.h"

#include <string>
#include <vector>

namespace {

class TipManagerTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The tip number is appended to these titles and the # stays, so control tip 3 is titled
        // "Control #3".
        std::string table = "base_control,Control #\nmonster_info,Foe #\n";
        for (int n = 1; n <= TipManager::ControlTipCount; ++n) {
            table += "tips_base_" + std::to_string(n) + ",control text " + std::to_string(n) + "\n";
        }
        // Monster tip 20 has no text: the key stands in for it.
        for (int n = 1; n < TipManager::MonsterTipCount; ++n) {
            table += "tips_monster_" + std::to_string(n) + ",monster text " + std::to_string(n) + "\n";
        }
        // Written after the base set-up and before a test first asks TipManager for tips.
        writeAsset("res/data/en/string_list.csv", table);
    }
};

TipData control(int n)
{
    const std::string number = std::to_string(n);
    return {"Control #" + number, "res/tip/tips_base_" + number + ".png", "control text " + number};
}

TipData monster(int n)
{
    const std::string number = std::to_string(n);
    const std::string text = n == TipManager::MonsterTipCount ? "tips_monster_20" : "monster text " + number;
    return {"Foe #" + number, "res/tip/tips_monster_" + number + ".png", text};
}

} // namespace

TEST_F(TipManagerTest, ListsAreNumberedFromOneAndReadTheStringTable)
{
    TipManager* tips = TipManager::getInstance();

    const std::vector<TipData>& controls = tips->getTipData(TipManager::ControlTip);
    ASSERT_EQ(controls.size(), 5u);
    for (int n = 1; n <= 5; ++n) {
        // Tips are numbered from one but stored from zero, so tip n sits at index n - 1.
        EXPECT_EQ(controls[static_cast<size_t>(n - 1)], control(n)) << "control tip " << n;
    }

    const std::vector<TipData>& monsters = tips->getTipData(TipManager::MonsterTip);
    ASSERT_EQ(monsters.size(), 20u);
    for (int n = 1; n <= 20; ++n) {
        EXPECT_EQ(monsters[static_cast<size_t>(n - 1)], monster(n)) << "monster tip " << n;
    }

    // An unknown type answers with a list of one error entry, not an empty list; its picture path
    // is that of the first control tip.
    const TipData error{"Error Tip Type", "res/tip/tips_base_1.png", "Error Tip Type"};
    for (TipManager::TipType type : {2, -1, 1000}) {
        EXPECT_EQ(tips->getTipData(type), std::vector<TipData>{error}) << "type " << type;
    }
}

TEST_F(TipManagerTest, StagesShowTheirTipsInOrderAndOthersNone)
{
    struct Case {
        int sn;
        std::vector<TipData> tips;
    };
    // Stage tips need not be consecutive: stage 1 skips control tip 3, which waits for stage 5.
    const Case cases[] = {
        {1, {control(1), control(2), control(4)}},
        {3, {monster(4)}},
        {4, {control(5)}},
        {5, {control(3)}},
        {6, {monster(5)}},
        {11, {monster(8)}},
        {12, {monster(11)}},
        {16, {monster(12)}},
        {21, {monster(18)}},
    };
    TipManager* tips = TipManager::getInstance();
    for (const Case& c : cases) {
        EXPECT_EQ(tips->getTipDataByStageSn(c.sn), c.tips) << "stage " << c.sn;
    }
    // Includes a negative sn and gaps such as 2, 7 and 22. Here the answer is an empty list,
    // unlike the error entry for an unknown type.
    for (int sn : {-1, 0, 2, 7, 10, 20, 22, 25, 26, 27, 28}) {
        EXPECT_TRUE(tips->getTipDataByStageSn(sn).empty()) << "stage " << sn;
    }
}
