#pragma once
// Keyboard and game-controller play: the host turns keys and buttons into the
// touches a player would make on the phone, so the game's own rules decide
// what they do. In play, Left/Right (or A/D) tap that half of the screen,
// with Shift, Up or Down held they swipe that way, Space or P taps the pause
// button and, paused, the overlay's resume; a controller's shoulders or d-pad
// tap, X swipes left and A right, Start pauses and resumes, B or Back is the Back key. F11 and Alt+Enter ask for full
// screen. Escape and Backspace stay the window's own Back key.
#include <SDL.h>

class TipPage;

namespace host {

enum class PadAction { None, TapLeft, TapRight, SwipeLeft, SwipeRight, Pause, Back, ToggleFullscreen };

class PadInput {
public:
    // The action an event asks for; also notes the arrows held for swipes.
    PadAction actionFor(const SDL_Event& event);

    // Plays a touch action on the running scene; taps and swipes reach only
    // a stage that is being played and not paused; pause on a paused stage
    // taps the overlay's resume. On the tips before a
    // stage, Right, a right swipe or pause turns the page or closes the
    // last one. False when nothing was done.
    static bool perform(PadAction action);

    // The touch id of the host's own touches; the mouse is touch 0.
    static constexpr int TouchId = 1;

private:
    PadAction keyAction(const SDL_KeyboardEvent& key);
    static bool performOnTips(TipPage* page, PadAction action);

    bool m_UpHeld = false;
    bool m_DownHeld = false;
};

} // namespace host
