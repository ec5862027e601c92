#pragma once

#include "engine/render/LayerColor.h"

namespace engine {
namespace ui {
class Button;
}
} // namespace engine

// What the pause and game-over overlays have in common: 80 % black over the
// whole visible size, claiming every touch, and answering one button only,
// so a second tap while the play layer is leaving does nothing.
//
// The overlay's buttons are its children; whoever adds the overlay owns it.
class OverlayLayer : public engine::LayerColor {
public:
    bool isAnswered() const { return m_Answered; }

protected:
    OverlayLayer() = default;

    bool initOverlay();
    // A button drawn from the sprite-frame cache, added to the overlay at (x, y).
    engine::ui::Button* addFrameButton(const char* normal, const char* pressed, float x, float y);
    // Claims every touch, so nothing under the overlay hears it; the buttons
    // are in front of the layer and still get theirs.
    void claimTouches();
    // True the first time only, and never when there is no one to tell.
    bool answerOnce(bool hasDelegate);

private:
    bool m_Answered = false;
};
