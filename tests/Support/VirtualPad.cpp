/*
 * Attaches a virtual controller to SDL and keeps its device index and an open handle. Buttons are
 * set through the handle, so setButton() belongs between a successful attach and detach().
 */
#include "VirtualPad.h"

VirtualPad::VirtualPad()
{
    // A test's window never has the keyboard focus, which SDL otherwise asks of controller input.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    m_Device = SDL_JoystickAttachVirtualEx(&desc);
    if (m_Device >= 0) {
        m_Joystick = SDL_JoystickOpen(m_Device);
    }
}

VirtualPad::~VirtualPad()
{
    detach();
}

void VirtualPad::setButton(SDL_GameControllerButton button, bool down) const
{
    SDL_JoystickSetVirtualButton(m_Joystick, button, down ? 1 : 0);
}

void VirtualPad::detach()
{
    if (m_Joystick != nullptr) {
        // The handle is closed before its device goes. Resetting both fields lets the destructor
        // follow an explicit detach() without releasing anything twice.
        SDL_JoystickClose(m_Joystick);
        m_Joystick = nullptr;
    }
    if (m_Device >= 0) {
        SDL_JoystickDetachVirtual(m_Device);
        m_Device = -1;
    }
}
