#pragma once
// A game controller that exists only inside SDL, so a test drives controller
// input through SDL's own code. Attached when made, detached when destroyed
// or by detach(); SDL's joystick subsystem must be up for its whole life (a
// window, or SDL_INIT_GAMECONTROLLER). It holds its own joystick handle, so
// whoever opens the controller as well keeps an independent one.
#include <SDL.h>

class VirtualPad {
public:
    VirtualPad();
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // The device index for SDL_GameControllerOpen; -1 when SDL refused the pad
    // (SDL_GetError says why).
    int device() const { return m_Device; }
    // Events follow with SDL's next controller update (an event poll does one).
    void setButton(SDL_GameControllerButton button, bool down) const;
    void detach();

private:
    int m_Device = -1;
    SDL_Joystick* m_Joystick = nullptr;
};
