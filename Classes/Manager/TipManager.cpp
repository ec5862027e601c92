/*
 * Builds numbered help pages from the string table and picks the ones that belong to a stage. The
 * constructor fills the lists through buildList(), which pulls in StringManager, so the texts are
 * copies in the language loaded at that moment. After a language change StringManager has to be
 * destroyed before the lists are built again, or the old texts come back.
 */
#include "Manager/TipManager.h"

#include "Manager/StringManager.h"

#include <cstdio>
#include <string>

namespace {

// The number must stay between 1 and the count of its type's list, because getTipDataByStageSn()
// turns it straight into an index.
struct StageTip {
    int stageSn;
    TipManager::TipType type;
    int number; // from 1
};

// Tips shown before a stage's first attempt, in the order shown.
constexpr StageTip StageTips[] = {
    {1, TipManager::ControlTip, 1},   {1, TipManager::ControlTip, 2},   {1, TipManager::ControlTip, 4},
    {3, TipManager::MonsterTip, 4},   {4, TipManager::ControlTip, 5},   {5, TipManager::ControlTip, 3},
    {6, TipManager::MonsterTip, 5},   {11, TipManager::MonsterTip, 8},  {12, TipManager::MonsterTip, 11},
    {16, TipManager::MonsterTip, 12}, {21, TipManager::MonsterTip, 18},
};

// The format takes the text first and the number second; a result longer than 255 characters is
// cut.
std::string withNumber(const char* format, const std::string& text, int n)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, text.c_str(), n);
    return buffer;
}

std::string withNumber(const char* format, int n)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

// Numbers run from 1 to count and go into title, picture path and text key alike: for the control
// tips, n = 3 gives "res/tip/tips_base_3.png" and the key "tips_base_3". A key without a text
// appears as the page's text.
std::vector<TipData> buildList(int count, const char* titleKey, const char* pictureFormat, const char* textFormat)
{
    const StringManager* strings = StringManager::getInstance();
    const std::string title = strings->getString(titleKey);
    std::vector<TipData> list;
    list.reserve(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n) {
        list.emplace_back(withNumber("%s%d", title, n), withNumber(pictureFormat, n),
                          strings->getString(withNumber(textFormat, n)));
    }
    return list;
}

} // namespace

TipManager* TipManager::m_Instance = nullptr;

TipManager* TipManager::getInstance()
{
    if (m_Instance == nullptr) {
        m_Instance = new TipManager();
    }
    return m_Instance;
}

void TipManager::destroyInstance()
{
    delete m_Instance;
    m_Instance = nullptr;
}

TipManager::TipManager()
{
    buildTipData();
}

void TipManager::buildTipData()
{
    m_ControlTips = buildList(ControlTipCount, "base_control", "res/tip/tips_base_%d.png", "tips_base_%d");
    m_MonsterTips = buildList(MonsterTipCount, "monster_info", "res/tip/tips_monster_%d.png", "tips_monster_%d");
    m_ErrorTips = {TipData("Error Tip Type", "res/tip/tips_base_1.png", "Error Tip Type")};
}

// The reference points into this object, so it must not be kept across destroyInstance().
const std::vector<TipData>& TipManager::getTipData(TipType type) const
{
    switch (type) {
    case ControlTip:
        return m_ControlTips;
    case MonsterTip:
        return m_MonsterTips;
    default:
        return m_ErrorTips;
    }
}

std::vector<TipData> TipManager::getTipDataByStageSn(int sn) const
{
    std::vector<TipData> tips;
    for (const StageTip& entry : StageTips) {
        if (entry.stageSn == sn) {
            // Pages are copied in table order: stage 1 gives control tips 1, 2 and 4, from indexes
            // 0, 1 and 3.
            tips.push_back(getTipData(entry.type)[static_cast<size_t>(entry.number - 1)]);
        }
    }
    return tips;
}
