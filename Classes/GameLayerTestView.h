#pragma once

#include "GameLayer.h"

// What the tests read of a play layer beyond what the game itself asks of
// it: its parts and its counters. A view over a layer the caller keeps
// alive; the game's own code does not use it.
class GameLayerTestView {
public:
    explicit GameLayerTestView(const GameLayer* layer) : m_Layer(layer) {}

    Stage* getNextStage() const { return m_Layer->m_NextStage; }
    Valkan* getValkan() const { return m_Layer->m_Valkan; }
    engine::Label* getCountLabel() const { return m_Layer->m_CountLabel; }
    engine::Sprite* getCountIcon() const { return m_Layer->m_CountIcon; }
    engine::Sprite* getSky() const { return m_Layer->m_Sky; }
    engine::Sprite* getUpperRoad() const { return m_Layer->m_UpperRoad; }
    engine::Sprite* getLifeLine() const { return m_Layer->m_LifeLine; }
    engine::Node* getHeartNode() const { return m_Layer->m_HeartNode; }
    const engine::Vector<engine::Sprite*>& getHearts() const { return m_Layer->m_Hearts; }
    engine::Node* getHudCountGroup() const { return m_Layer->m_HudCountGroup; }
    engine::ClippingNode* getRoadClipper() const { return m_Layer->m_RoadClipper; }
    engine::ClippingNode* getHudClipper() const { return m_Layer->m_HudClipper; }
    engine::ui::Button* getCannonButton(bool left) const
    {
        return left ? m_Layer->m_LeftCannonButton : m_Layer->m_RightCannonButton;
    }
    engine::Node* getBlackOut() const { return m_Layer->m_BlackOut; }
    int32_t getExitType() const { return m_Layer->m_ExitType; }
    int64_t getGaveOverTime() const { return m_Layer->m_GaveOverTime; }
    int32_t getStartCoin() const { return m_Layer->m_StartCoin; }
    float getUnlimitTime() const { return m_Layer->m_UnlimitTime; }

private:
    const GameLayer* m_Layer;
};
