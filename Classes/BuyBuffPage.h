#pragma once

#include "engine/scene/Node.h"

struct Stage;
class BuffInfoBoard;
class CancelStageDelegate;
class StageInfo;

namespace engine {
namespace ui {
class Button;
}
} // namespace engine

// The second page of the stage list: the chosen stage's card, the buff
// board, and the fight and cancel buttons. The fight button turns the
// selection into active buffs, sets the speed buffs, builds the timeline,
// saves and opens the play scene; it answers once.
//
// The stage list owns the page and outlives it; the delegate does not own.
class BuyBuffPage : public engine::Node {
public:
    // The two flags go to the board.
    static BuyBuffPage* create(CancelStageDelegate* delegate, bool adBuffGranted, bool noNetwork);
    bool initWithDelegate(CancelStageDelegate* delegate, bool adBuffGranted, bool noNetwork);

    // Shows the stage on the card and prepares the board for it.
    void setStage(Stage* stage);
    // The fight button.
    void challenge(engine::Ref* sender);
    // The cancel button: sells the bought buffs and leaves the page.
    void cancel(engine::Ref* sender);
    void refresh();

    StageInfo* getStageInfo() const { return m_StageInfo; }
    BuffInfoBoard* getBoard() const { return m_Board; }
    engine::ui::Button* getFightButton() const { return m_FightButton; }
    engine::ui::Button* getCancelButton() const { return m_CancelButton; }
    bool isChallenging() const { return m_Challenging; }

    static constexpr float FadeTime = 0.8f;

protected:
    BuyBuffPage() = default;

private:
    void setSpeedAndSpecialStageBuffs(Stage* stage);

    StageInfo* m_StageInfo = nullptr;
    BuffInfoBoard* m_Board = nullptr;
    engine::ui::Button* m_FightButton = nullptr;
    engine::ui::Button* m_CancelButton = nullptr;
    bool m_Challenging = false;
    CancelStageDelegate* m_Delegate = nullptr;
};
