#pragma once

#include "engine/scene/Node.h"

#include <cstdint>

namespace engine {
class LabelAtlas;
class Sprite;
} // namespace engine

// A coin picture followed by a number, which can count up from 0. Its
// content size is the width of both, height 0; owners anchor it middle-left
// or centre. It keeps no game state: owners refresh it. The scene graph owns
// the node and its children.
class CoinInfo : public engine::Node {
public:
    // Created showing the current balance.
    static CoinInfo* create();
    bool init() override;

    // Shows `coin` at once.
    void refresh(const int& coin);
    // Counts up from 0 to the number shown over `duration` seconds, growing to the left.
    void runCoinNumAnim(float duration);
    // The count-up step, scheduled by runCoinNumAnim.
    void update(float dt) override;

    int32_t getCoin() const { return m_Coin; }
    bool isCounting() const { return m_Counting; }
    engine::Sprite* getCoinIcon() const { return m_CoinIcon; }
    engine::LabelAtlas* getCoinNum() const { return m_CoinNum; }

protected:
    CoinInfo() = default;

private:
    void updateContentSize();
    void finishCount();

    engine::Sprite* m_CoinIcon = nullptr;
    engine::LabelAtlas* m_CoinNum = nullptr;
    int32_t m_Coin = 0;
    float m_AnimDuration = 0.0f;
    // Summed in double, as action timers are: 120 frames of 1/60 s summed
    // in float fall short of 2 s, and the count would stop one below.
    double m_AnimTime = 0.0;
    bool m_Counting = false;
};
