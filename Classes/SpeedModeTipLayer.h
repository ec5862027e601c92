#pragma once

#include "engine/render/LayerColor.h"

class SpeedModeTipDelegate;

namespace engine {
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

// Announces a newly opened play speed over the stage list: 80 % black,
// claiming every touch, a picture of the new speed, a bouncing arrow, and
// a copy of the speed button over the real one, the only way out. Which
// speed is announced is read from the bag, which keeps the notice.
//
// The stage list owns the overlay as its child and outlives it; the
// delegate does not own.
class SpeedModeTipLayer : public engine::LayerColor {
public:
    static constexpr float ArrowStep = 27.0f;
    static constexpr float ArrowStepTime = 0.2f;

    static SpeedModeTipLayer* create(SpeedModeTipDelegate* delegate);
    bool initWithDelegate(SpeedModeTipDelegate* delegate);

    // The copy button's handler.
    void switchSpeedMode(engine::Ref* sender);

    engine::ui::Button* getSpeedButton() const { return m_SpeedButton; }
    engine::Sprite* getArrow() const { return m_Arrow; }
    engine::Sprite* getAnnouncement() const { return m_Announcement; }
    // True when the announcement is the slow speed's.
    bool isSlowModeTip() const { return m_SlowModeTip; }
    // True once the button has been pressed: it answers only once.
    bool isAnswered() const { return m_Answered; }

protected:
    SpeedModeTipLayer() = default;

private:
    SpeedModeTipDelegate* m_Delegate = nullptr;
    engine::ui::Button* m_SpeedButton = nullptr;
    engine::Sprite* m_Arrow = nullptr;
    engine::Sprite* m_Announcement = nullptr;
    bool m_SlowModeTip = false;
    bool m_Answered = false;
};
