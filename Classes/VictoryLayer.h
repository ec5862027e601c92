#pragma once

#include "engine/render/LayerColor.h"

#include <string>
#include <vector>

class CoinInfo;

namespace engine {
class Label;
class Sprite;
} // namespace engine

// The victory overlay, 80 % black, in one of three forms: a normal stage
// (stars per row and the coins counting up), the ad-out stage, or the
// unlimited stage (its time). It has no touch listener: touches reach the
// play layer below, which leaves after a win.
//
// The play layer owns the overlay as its child.
class VictoryLayer : public engine::LayerColor {
public:
    enum class Form { Normal, AdOut, Unlimit };

    static VictoryLayer* createNormalVictory(int stars, int coin);
    static VictoryLayer* createAdVictory();
    static VictoryLayer* createUnlimitVictory(int ms);

    bool initNormalVictory(int stars, int coin);
    bool initAdVictory();
    bool initUnlimitVictory(int ms);

    // "mm:ss.mmm"; minutes are not limited to two digits.
    static std::string formatTime(int ms);

    Form getForm() const { return m_Form; }
    // Normal victory only, else null.
    CoinInfo* getCoinInfo() const { return m_CoinInfo; }
    engine::Sprite* getTitle() const { return m_Title; }
    // Normal victory: one big star and one caption per row.
    const std::vector<engine::Sprite*>& getStars() const { return m_Stars; }
    const std::vector<engine::Sprite*>& getCaptions() const { return m_Captions; }
    // Unlimited victory only, else null.
    engine::Label* getTimeLabel() const { return m_TimeLabel; }

protected:
    VictoryLayer() = default;

private:
    bool initOverlay(float titleY);

    CoinInfo* m_CoinInfo = nullptr;
    Form m_Form = Form::Normal;
    engine::Sprite* m_Title = nullptr;
    std::vector<engine::Sprite*> m_Stars;
    std::vector<engine::Sprite*> m_Captions;
    engine::Label* m_TimeLabel = nullptr;
};
