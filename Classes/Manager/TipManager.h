#pragma once

#include "Manager/TipData.h"

#include <vector>

// The two lists of tips (controls and opponents), built once from the string
// table with the language of the first use, and the tips shown before some
// stages. Created on first use; destroyInstance() makes the next use build again.
class TipManager {
public:
    // 0 the control tips, 1 the monster tips; any other value gives the error list.
    using TipType = int;
    static constexpr TipType ControlTip = 0;
    static constexpr TipType MonsterTip = 1;

    static constexpr int ControlTipCount = 5;
    static constexpr int MonsterTipCount = 20;

    static TipManager* getInstance();
    static void destroyInstance();

    const std::vector<TipData>& getTipData(TipType type) const;
    // The tips shown before the first attempt at that stage; empty for most stages.
    std::vector<TipData> getTipDataByStageSn(int sn) const;

private:
    TipManager();
    void buildTipData();

    static TipManager* m_Instance;
    std::vector<TipData> m_ControlTips;
    std::vector<TipData> m_MonsterTips;
    std::vector<TipData> m_ErrorTips;
};
