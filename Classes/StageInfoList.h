#pragma once

#include "engine/base/Vector.h"
#include "engine/scene/Node.h"

class SelectStageDelegate;
class StageInfo;

// The column of stage cards of one area, card i at (0, 758 - 150 i).
// Retains its cards; the scene graph holds them too.
class StageInfoList : public engine::Node {
public:
    static StageInfoList* create();
    bool init() override;

    // Keeps the area index and the delegate, then refreshes.
    void setList(int areaIndex, SelectStageDelegate* delegate);
    // Makes the cards match the area's stages and their states.
    void refresh();
    // Redraws the stars for the current speed only.
    void switchSpeedMode();

    const engine::Vector<StageInfo*>& getStageInfos() const { return m_StageInfos; }
    int getAreaIndex() const { return m_AreaIndex; }

    static constexpr float FirstCardY = 758.0f;
    static constexpr float CardSpacing = 150.0f;

protected:
    StageInfoList() = default;

private:
    engine::Vector<StageInfo*> m_StageInfos;
    int m_AreaIndex = 0;
    SelectStageDelegate* m_Delegate = nullptr;
};
