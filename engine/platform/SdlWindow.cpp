/*
 * Puts the game in an SDL window with an OpenGL ES 2 context, turns SDL events into touches, keys
 * and background changes for the Director, and paces the frames. A window comes from open(), which
 * sets up video, window, context and view mapping in that order; run() then loops over events, one
 * Director step, an optional swap and a wait. Events arrive both from the poll at the start of a
 * frame and from the wait at its end, and both go through handleEvent(). Mouse positions pass from
 * window coordinates through drawable pixels to design coordinates, so the mapping has to follow
 * the drawable size. The quit, background and clock-reset flags carry what an event handler
 * decided back to the loop.
 */
#include "engine/platform/SdlWindow.h"

#include "engine/base/Log.h"
#include "engine/base/ViewMapping.h"
#include "engine/director/Director.h"
#include "engine/events/EventListener.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Keys with a meaning for the game; the rest are not passed on.
KeyCode mapKey(SDL_Keycode key)
{
    // Escape, Backspace and Android's back button all act as Back. Any key that maps to None is
    // dropped in handleEvent() before the key filter is asked.
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Enter;
    case SDLK_SPACE:
        return KeyCode::Space;
    default:
        return KeyCode::None;
    }
}

} // namespace

// When create() fails halfway, the unique_ptr destroys the window object, and the destructor
// releases just those parts that were already set up.
std::unique_ptr<SdlWindow> SdlWindow::open(const Options& options)
{
    std::unique_ptr<SdlWindow> window(new SdlWindow());
    if (!window->create(options)) {
        return nullptr;
    }
    return window;
}

bool SdlWindow::create(const Options& options)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logAt(LogLevel::Error, "SdlWindow: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    // Set as soon as SDL video has started, so that a failure further down still leads the
    // destructor to shut it down.
    m_VideoInitialised = true;

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both. The reset drops values left by an earlier window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // No stencil and no depth: Mesa's software rasteriser keeps its fast 2D
    // path only without them. Stencil clips bring their own (see Renderer).
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Size size(static_cast<float>(options.width), static_cast<float>(options.height));
    // One missing dimension is enough to replace both: the size is then fitted to the first
    // display, or to 640 x 1136 when its bounds cannot be read.
    if (options.width <= 0 || options.height <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
            usable = {0, 0, 640, 1136};
        }
        size = fitPortrait(Director::getInstance()->getViewMapping().designSize,
                           Size(static_cast<float>(usable.w), static_cast<float>(usable.h)));
    }

    // With high DPI allowed the drawable may have more pixels than the window has units, which is
    // why windowToDesign() scales between the two.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    m_Resizable = options.resizable;
    if (options.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    m_Window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                static_cast<int>(size.width), static_cast<int>(size.height), flags);
    if (!m_Window) {
        logAt(LogLevel::Error, "SdlWindow: cannot open a %dx%d window: %s", static_cast<int>(size.width),
              static_cast<int>(size.height), SDL_GetError());
        return false;
    }
    m_WindowId = SDL_GetWindowID(m_Window);
    m_Context = SDL_GL_CreateContext(m_Window);
    if (!m_Context) {
        logAt(LogLevel::Error, "SdlWindow: no OpenGL ES 2.0 context: %s", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    // Asks what the context really got, since the sizes set above are requests and the driver may
    // give more. A failed query counts as no stencil.
    if (SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &m_StencilBits) != 0) {
        m_StencilBits = 0;
    }
    // The swap interval belongs to the current context, so this comes after SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    updateViewMapping();
    // Controllers present at start arrive as "added" events too.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        m_ControllersInitialised = true;
    } else {
        // Not fatal: the window works without controllers, and the flag stays false so that the
        // destructor leaves this subsystem alone.
        logAt(LogLevel::Warning, "SdlWindow: no game controller support: %s", SDL_GetError());
    }
    return true;
}

// Takes a device index, which is only a position in SDL's present device list. The instance id
// read below stays with the controller while it is connected, so duplicates are found by that.
void SdlWindow::openController(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex)) {
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        logAt(LogLevel::Warning, "SdlWindow: cannot open controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    for (void* open : m_Controllers) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(open))) == id) {
            SDL_GameControllerClose(controller); // SDL counts opens; this one was a repeat
            return;
        }
    }
    m_Controllers.push_back(controller);
}

// Expects the instance id, not the device index that openController() takes. An id that is not in
// the list is ignored.
void SdlWindow::closeController(int instanceId)
{
    for (auto it = m_Controllers.begin(); it != m_Controllers.end(); ++it) {
        auto* controller = static_cast<SDL_GameController*>(*it);
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == instanceId) {
            SDL_GameControllerClose(controller);
            m_Controllers.erase(it);
            return;
        }
    }
}

// Sends a full key stroke, press and release, in one call. The filter is asked separately for each
// half (its second argument is true for the release), and returning true keeps that half from the
// Director.
void SdlWindow::pressKey(KeyCode key)
{
    Director* director = Director::getInstance();
    if (!(m_KeyFilter && m_KeyFilter(key, false))) {
        director->handleKeyPressed(key);
    }
    if (!(m_KeyFilter && m_KeyFilter(key, true))) {
        director->handleKeyReleased(key);
    }
}

// A borderless window over the whole display rather than SDL's desktop full
// screen: on an X server without a window manager nobody grants that request,
// and SDL would report the display's size while the window keeps its own,
// which crops the picture. Window managers treat such a window as full screen.
void SdlWindow::setFullscreen(bool fullscreen)
{
    // Besides saving work, this keeps a repeated request from overwriting the remembered windowed
    // rectangle with the full-screen one.
    if (fullscreen == m_Fullscreen) {
        return;
    }
    if (fullscreen) {
        // Position and size have to be read before the window is changed, as leaving full screen
        // restores them.
        SDL_GetWindowPosition(m_Window, &m_WindowedRect.x, &m_WindowedRect.y);
        SDL_GetWindowSize(m_Window, &m_WindowedRect.w, &m_WindowedRect.h);
        // SDL returns a negative index on failure; the first display is used then.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(m_Window));
        SDL_Rect bounds{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
            logAt(LogLevel::Warning, "SdlWindow: cannot enter full screen: %s", SDL_GetError());
            // Nothing has been changed yet, so the window stays as it was and a later call can try
            // again.
            return;
        }
        SDL_SetWindowBordered(m_Window, SDL_FALSE);
        SDL_SetWindowResizable(m_Window, SDL_FALSE);
        SDL_SetWindowPosition(m_Window, bounds.x, bounds.y);
        SDL_SetWindowSize(m_Window, bounds.w, bounds.h);
        SDL_RaiseWindow(m_Window);
    } else {
        SDL_SetWindowBordered(m_Window, SDL_TRUE);
        SDL_SetWindowResizable(m_Window, m_Resizable ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowSize(m_Window, m_WindowedRect.w, m_WindowedRect.h);
        SDL_SetWindowPosition(m_Window, m_WindowedRect.x, m_WindowedRect.y);
    }
    m_Fullscreen = fullscreen;
    // The window system may apply the new size later than this call; run() compares the sizes
    // again before each frame.
    followDrawableSize();
}

bool SdlWindow::isFullscreen() const
{
    return m_Fullscreen;
}

// Updates the mapping only when the drawable differs from the one last mapped. Both sizes come
// from whole pixel counts, so the exact float comparison does not flicker.
void SdlWindow::followDrawableSize()
{
    const Size drawable = getDrawableSize();
    if (drawable.width != m_MappedDrawable.width || drawable.height != m_MappedDrawable.height) {
        updateViewMapping();
    }
}

// Releases in the reverse order of creation: controllers before their subsystem, the context
// before its window, the window before SDL video. The checks cover a create() that stopped
// partway.
SdlWindow::~SdlWindow()
{
    for (void* controller : m_Controllers) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
    }
    if (m_ControllersInitialised) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    if (m_Context) {
        SDL_GL_DeleteContext(m_Context);
    }
    if (m_Window) {
        SDL_DestroyWindow(m_Window);
    }
    if (m_VideoInitialised) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Scales the design size to the largest that fits, keeping its proportions. A 640 x 1136 design on
// a usable 1920 x 1055 gives min(2.7, 0.836), so the height decides and the window becomes 534 x
// 949.
Size SdlWindow::fitPortrait(const Size& design, const Size& usable)
{
    // Leave room for the title bar and the panels around the usable area.
    constexpr float Margin = 0.9f;
    // Without a design size there are no proportions to keep, and dividing by zero is avoided; the
    // whole usable area is returned without the margin.
    if (design.width <= 0.0f || design.height <= 0.0f) {
        return usable;
    }
    const float scale = std::min(usable.width * Margin / design.width, usable.height * Margin / design.height);
    return {std::max(1.0f, std::floor(design.width * scale)), std::max(1.0f, std::floor(design.height * scale))};
}

// SDL reports the mouse in window units while the view mapping works in drawable pixels. With a
// 400 x 700 window and an 800 x 1400 drawable, the point (100, 50) becomes (200, 100) before it is
// mapped. An empty window size leaves the point unscaled instead of dividing by zero.
Vec2 SdlWindow::windowToDesign(const Vec2& windowPoint, const Size& windowSize, const Size& drawableSize,
                               const ViewMapping& view)
{
    const float sx = windowSize.width > 0.0f ? drawableSize.width / windowSize.width : 1.0f;
    const float sy = windowSize.height > 0.0f ? drawableSize.height / windowSize.height : 1.0f;
    return view.frameToDesign(Vec2(windowPoint.x * sx, windowPoint.y * sy));
}

Size SdlWindow::getWindowSize() const
{
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_Window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Size SdlWindow::getDrawableSize() const
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    if (w <= 0 || h <= 0) {
        return getWindowSize();
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindow::updateViewMapping()
{
    const Size drawable = getDrawableSize();
    m_MappedDrawable = drawable;
    Director* director = Director::getInstance();
    // The frame size goes to the Director before its view mapping is read below, so the renderer
    // receives the mapping that belongs to this drawable. Without a renderer only the Director is
    // told.
    director->setFrameSize(drawable.width, drawable.height);
    if (Renderer* renderer = director->getRenderer()) {
        renderer->setSurfaceSize(static_cast<int>(drawable.width), static_cast<int>(drawable.height));
        renderer->setViewMapping(director->getViewMapping());
    }
}

Vec2 SdlWindow::toDesign(int x, int y) const
{
    return windowToDesign(Vec2(static_cast<float>(x), static_cast<float>(y)), getWindowSize(), getDrawableSize(),
                          Director::getInstance()->getViewMapping());
}

bool SdlWindow::makeCurrent()
{
    return SDL_GL_MakeCurrent(m_Window, m_Context) == 0;
}

void SdlWindow::swapBuffers()
{
    SDL_GL_SwapWindow(m_Window);
}

// Empties the whole queue even when a quit is among the events. Once a quit was requested this
// keeps returning false, as the flag is not cleared here.
bool SdlWindow::pollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handleEvent(event);
    }
    return !m_QuitRequested;
}

void SdlWindow::handleEvent(const SDL_Event& event)
{
    // Controllers are opened and closed ahead of the event hook, so a hook that consumes the event
    // cannot leave the list out of step. SDL puts a device index in `which` for an added
    // controller and an instance id for a removed one.
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        openController(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        closeController(event.cdevice.which);
    }
    // A hook that returns true ends the handling here, and that includes SDL_QUIT: the quit flag
    // then stays unset.
    if (m_EventHook && m_EventHook(event)) {
        return;
    }
    Director* director = Director::getInstance();
    switch (event.type) {
    case SDL_QUIT:
        // The flag is still false on the first quit only, so the hook does not run again when SDL
        // reports the same close twice.
        if (!m_QuitRequested && m_QuitHook) {
            m_QuitHook();
        }
        m_QuitRequested = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID == m_WindowId) {
            handleWindowEvent(event);
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    // Both stages of going to the background lead here; the second changes nothing because
    // enterBackground() ignores repeats.
    case SDL_APP_DIDENTERBACKGROUND:
        enterBackground();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        enterForeground();
        break;
    case SDL_MOUSEBUTTONDOWN:
        // The left button plays a single finger with touch id 0. A second press without a release
        // is ignored, so the Director does not see two beginnings in a row.
        if (event.button.button == SDL_BUTTON_LEFT && !m_MouseDown) {
            m_MouseDown = true;
            m_LastTouch = toDesign(event.button.x, event.button.y);
            director->handleTouchBegan(0, m_LastTouch);
        }
        break;
    case SDL_MOUSEMOTION:
        if (m_MouseDown) {
            m_LastTouch = toDesign(event.motion.x, event.motion.y);
            director->handleTouchMoved(0, m_LastTouch);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        // After enterBackground() cancelled the touch, the late button release finds m_MouseDown
        // false and is dropped; a touch is either ended or cancelled, not both.
        if (event.button.button == SDL_BUTTON_LEFT && m_MouseDown) {
            m_MouseDown = false;
            m_LastTouch = toDesign(event.button.x, event.button.y);
            director->handleTouchEnded(0, m_LastTouch);
        }
        break;
    case SDL_KEYDOWN:
        // Auto-repeat is dropped, so a held key gives one press. A filter that takes a press
        // should take its release too, or the Director receives the release alone.
        if (const KeyCode key = mapKey(event.key.keysym.sym);
            event.key.repeat == 0 && key != KeyCode::None && !(m_KeyFilter && m_KeyFilter(key, false))) {
            director->handleKeyPressed(key);
        }
        break;
    case SDL_KEYUP:
        if (const KeyCode key = mapKey(event.key.keysym.sym);
            key != KeyCode::None && !(m_KeyFilter && m_KeyFilter(key, true))) {
            director->handleKeyReleased(key);
        }
        break;
    default:
        break;
    }
}

void SdlWindow::handleWindowEvent(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        // One resize can bring several of these events; repeating the update just sets the same
        // values. A change of display counts too, since its pixel density may differ.
        updateViewMapping();
        Director::getInstance()->requestRedraw();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // run() presents only frames that were drawn, so a window uncovered over a resting screen
        // has to ask for a new one.
        Director::getInstance()->requestRedraw();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        // Losing the focus alone already counts as background. Minimising may send several of
        // these events, but the hook runs once.
        enterBackground();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
        enterForeground();
        break;
    case SDL_WINDOWEVENT_CLOSE: {
        // A close is passed on as a quit event, so the event hook and the quit hook see it just as
        // they would SDL's own.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        handleEvent(quit);
        break;
    }
    default:
        break;
    }
}

void SdlWindow::enterBackground()
{
    // This guard and its counterpart in enterForeground() make the hooks strictly alternate,
    // starting with the background one.
    if (m_InBackground) {
        return;
    }
    m_InBackground = true;
    // A finger does not stay on a phone that went to the background either.
    if (m_MouseDown) {
        m_MouseDown = false;
        Director::getInstance()->handleTouchCancelled(0, m_LastTouch);
    }
    if (m_BackgroundHook) {
        m_BackgroundHook();
    }
}

void SdlWindow::enterForeground()
{
    if (!m_InBackground) {
        return;
    }
    m_InBackground = false;
    m_ResetClock = true; // the time away is not game time
    if (m_ForegroundHook) {
        m_ForegroundHook();
    }
}

// Runs until a quit is requested or the Director has ended. Events come first in each round, so
// input reaches the frame that follows it.
void SdlWindow::run()
{
    const auto frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto seconds = [frequency](Uint64 from, Uint64 to) { return static_cast<double>(to - from) / frequency; };
    Uint64 last = SDL_GetPerformanceCounter();
    double nextFrame = 0.0; // seconds after `origin` when the next frame is due
    const Uint64 origin = last;
    m_ResetClock = false;
    while (true) {
        Director* director = Director::getInstance();
        if (!pollEvents() || director->isEnded()) {
            break;
        }
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        // Starting from this frame makes its elapsed time zero, so the game resumes where it stood
        // instead of jumping by the time away.
        if (m_ResetClock) {
            last = frameStart;
            m_ResetClock = false;
        }
        const double elapsed = seconds(last, frameStart);
        last = frameStart;
        followDrawableSize();
        // A long stall moves the game on by MaxFrameStep at most; the time beyond that is dropped,
        // not made up in later frames.
        director->mainLoop(static_cast<float>(std::min(elapsed, static_cast<double>(MaxFrameStep))));
        // The step itself may end the Director, and then there is no picture to present and no
        // next frame to wait for.
        if (director->isEnded()) {
            break;
        }
        // A frame that drew nothing new leaves the last picture up, unpresented.
        if (director->isAnimating() && director->isFrameDrawn()) {
            // After a swap the back buffer's content is undefined, so swapping without having
            // drawn could show garbage.
            swapBuffers();
        }

        // Frames are due at whole intervals; one that ran late moves the schedule instead of rushing to catch up.
        const double interval = director->getAnimationInterval();
        const double now = seconds(origin, SDL_GetPerformanceCounter());
        // With an interval of 0.016 and a last due time of 1.000, finishing at 1.010 keeps the
        // next frame at 1.016. Finishing at 1.050 moves it to 1.050: it starts at once and later
        // frames count from there.
        nextFrame = std::max(nextFrame + interval, now);
        // The wait listens for events, so a close in a slow background frame is seen at once.
        // Its last 2 ms yield rather than sleep, to start a drawn frame on time;
        // after a frame left undrawn the next may start a millisecond late,
        // and a screen at rest then costs next to nothing.
        const double spin = director->isFrameDrawn() ? 0.002 : 0.0;
        while (!m_QuitRequested) {
            // Worked out afresh in each round, because an event can end the sleep early and
            // handling it takes time as well.
            const double wait = nextFrame - seconds(origin, SDL_GetPerformanceCounter());
            if (wait <= 0.0) {
                break;
            }
            SDL_Event event;
            if (wait > spin) {
                // Aims for the middle of the yielding stretch: 16.5 ms left with a 2 ms spin gives
                // (16.5 - 1) ms, cut to 15, and the remainder is yielded away. The minimum of 1
                // keeps a fraction of a millisecond from becoming a zero timeout, which would turn
                // the wait into a busy loop.
                const int ms = std::max(1, static_cast<int>((wait - spin / 2.0) * 1000.0));
                if (SDL_WaitEventTimeout(&event, ms) != 0) {
                    handleEvent(event);
                } else if (spin == 0.0) {
                    // The timeout ran out and no yielding stage follows, so the frame counts as
                    // due. Going round again for a leftover fraction would sleep another whole
                    // millisecond.
                    break;
                }
            } else {
                SDL_Delay(0);
            }
        }
    }
}

} // namespace engine
