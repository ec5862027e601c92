#pragma once

#include "engine/base/Types.h"
#include "engine/events/EventListener.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace engine {

struct ViewMapping;

// The desktop window: SDL2 with an OpenGL ES 2.0 context (no stencil),
// and the input and life-cycle events of a phone mapped onto it. The left
// mouse button is touch 0, in design units; Escape, Backspace and the
// Android Back key are KeyCode::Back; losing focus or being minimised runs
// the background hook, coming back the foreground hook. Every size change
// (and the first one) gives the Director the drawable size in pixels, so
// the show-all mapping holds at any size and pixel density. Game
// controllers are opened as they are plugged in; what their buttons mean is
// the host's, through the event hook.
//
// Owns the window and the GL context; a Renderer made on that context must
// be destroyed before the window. Works under SDL's offscreen video driver
// too, which is how tests open it without a display.
class SdlWindow {
public:
    struct Options {
        std::string title = "Kestomar";
        // 0: as large as fits the screen in portrait, in the design proportions.
        int width = 0;
        int height = 0;
        bool resizable = true;
        bool vsync = true;
    };

    // Null and one log line when SDL's video or a GLES 2 context cannot be had.
    static std::unique_ptr<SdlWindow> open(const Options& options);
    static std::unique_ptr<SdlWindow> open() { return open(Options{}); }
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void setBackgroundHook(std::function<void()> hook) { m_BackgroundHook = std::move(hook); }
    void setForegroundHook(std::function<void()> hook) { m_ForegroundHook = std::move(hook); }
    // Called when the window is closed; the loop stops either way.
    void setQuitHook(std::function<void()> hook) { m_QuitHook = std::move(hook); }
    // Sees every game key first (released: false on press, true on release);
    // returning true keeps it from the game, as a host's own overlay does.
    void setKeyFilter(std::function<bool(KeyCode key, bool released)> filter) { m_KeyFilter = std::move(filter); }
    // Sees every SDL event before the window does; returning true consumes it.
    void setEventHook(std::function<bool(const SDL_Event& event)> hook) { m_EventHook = std::move(hook); }
    // A press and release of a game key, through the key filter as a real key goes.
    void pressKey(KeyCode key);

    // Full screen at the desktop's own size; the picture is letterboxed in it,
    // and leaving restores the window where it was.
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const;
    int getControllerCount() const { return static_cast<int>(m_Controllers.size()); }

    // Handles every pending event; false once the window was asked to close.
    bool pollEvents();
    void handleEvent(const SDL_Event& event);
    // Runs frames until the window closes or the Director ends: events, then
    // Director::mainLoop with the real time since the last frame (at most
    // MaxFrameStep), a buffer swap, and a sleep to the Director's frame interval.
    void run();
    void requestQuit() { m_QuitRequested = true; }
    bool isQuitRequested() const { return m_QuitRequested; }

    bool makeCurrent();
    void swapBuffers();
    // Reads the drawable size and hands it to the Director and its renderer.
    void updateViewMapping();
    // The same when the drawable size changed: some X servers resize a window
    // (into full screen, say) without telling it, so run() looks every frame.
    void followDrawableSize();

    Size getWindowSize() const;
    // In pixels; larger than the window size on high-density screens.
    Size getDrawableSize() const;
    int getStencilBits() const { return m_StencilBits; }
    bool isInBackground() const { return m_InBackground; }
    bool isTouching() const { return m_MouseDown; }
    SDL_Window* getSdlWindow() const { return m_Window; }

    // A window point (points, origin top-left) in design units.
    static Vec2 windowToDesign(const Vec2& windowPoint, const Size& windowSize, const Size& drawableSize,
                               const ViewMapping& view);
    // The largest window in the design proportions that fits `usable` with a margin.
    static Size fitPortrait(const Size& design, const Size& usable);

    // A frame longer than this (a stall, a breakpoint) advances the game by only this much.
    static constexpr float MaxFrameStep = 0.25f;

private:
    SdlWindow() = default;
    bool create(const Options& options);
    void handleWindowEvent(const SDL_Event& event);
    void enterBackground();
    void enterForeground();
    Vec2 toDesign(int x, int y) const;
    void openController(int deviceIndex);
    void closeController(int instanceId);

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    uint32_t m_WindowId = 0;
    int m_StencilBits = 0;
    bool m_VideoInitialised = false;
    bool m_ControllersInitialised = false;
    bool m_Resizable = true;
    bool m_Fullscreen = false;
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } m_WindowedRect;
    std::vector<void*> m_Controllers; // SDL_GameController*
    Size m_MappedDrawable;
    bool m_QuitRequested = false;
    bool m_InBackground = false;
    bool m_MouseDown = false;
    Vec2 m_LastTouch;
    bool m_ResetClock = true;
    std::function<void()> m_BackgroundHook;
    std::function<void()> m_ForegroundHook;
    std::function<void()> m_QuitHook;
    std::function<bool(KeyCode, bool)> m_KeyFilter;
    std::function<bool(const SDL_Event&)> m_EventHook;
};

} // namespace engine
