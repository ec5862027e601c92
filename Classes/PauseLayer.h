#pragma once

#include "OverlayLayer.h"

class PauseDelegate;

namespace engine {
class Sprite;
class Touch;
namespace ui {
class Button;
}
} // namespace engine

// The pause overlay: 80 % black over the play scene, claiming every touch,
// with resume and give-up buttons that are forwarded to the delegate. After
// one button has fired the overlay answers no further click, so a second
// tap while the play layer is leaving does nothing.
//
// The play layer owns the overlay as its child and outlives it; the
// delegate pointer does not own.
class PauseLayer : public OverlayLayer {
public:
    static PauseLayer* create(PauseDelegate* delegate);
    bool initWithDelegate(PauseDelegate* delegate);

    void resumeGame(engine::Ref* sender);
    void giveUp(engine::Ref* sender);

    // Null stops the buttons from reaching anyone.
    void setDelegate(PauseDelegate* delegate) { m_Delegate = delegate; }
    PauseDelegate* getDelegate() const { return m_Delegate; }
    engine::Sprite* getTitle() const { return m_Title; }
    engine::ui::Button* getResumeButton() const { return m_ResumeButton; }
    engine::ui::Button* getGiveUpButton() const { return m_GiveUpButton; }

protected:
    PauseLayer() = default;

private:
    PauseDelegate* m_Delegate = nullptr;
    engine::Sprite* m_Title = nullptr;
    engine::ui::Button* m_ResumeButton = nullptr;
    engine::ui::Button* m_GiveUpButton = nullptr;
};
