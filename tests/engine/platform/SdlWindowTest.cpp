/*
 * Drives a real SDL window with made-up events and checks what comes out: the touches and keys a
 * scene hears, the hooks called, the view mapping held by the director, and the pixels drawn.
 * Events are pushed into SDL's own queue and take effect when the window polls it, directly or
 * inside its run loop. The fixture picks the video driver through the environment before the
 * window opens and closes the window before clearing it. A second fixture repeats this on a
 * private X server, for full screen and for waiting between frames. The director is one shared
 * instance, so a test that gives it a renderer must take it away again.
 */
#include "engine/platform/SdlWindow.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/testing/HeadlessDriver.h"

#include "VirtualPad.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;

namespace {

std::string point(const Vec2& p)
{
    // Coordinates are rounded to whole numbers, so the expected strings need no float tolerance.
    char text[48];
    std::snprintf(text, sizeof text, "(%.0f,%.0f)", p.x, p.y);
    return text;
}

// A scene that writes down every touch and key it hears.
class InputLog {
public:
    // The callbacks hold `this`, so the log must stay where it was built and no input may be
    // polled once it has gone out of scope.
    explicit InputLog(Scene* scene)
    {
        auto* touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](Touch* t) {
            m_Events.push_back("began" + point(t->getLocation()));
            return true;
        };
        touches->onTouchMoved = [this](Touch* t) { m_Events.push_back("moved" + point(t->getLocation())); };
        touches->onTouchEnded = [this](Touch* t) { m_Events.push_back("ended" + point(t->getLocation())); };
        touches->onTouchCancelled = [this](Touch* t) { m_Events.push_back("cancelled"); };
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k) { m_Events.push_back("down" + std::to_string(static_cast<int>(k))); };
        keys->onKeyReleased = [this](KeyCode k) { m_Events.push_back("up" + std::to_string(static_cast<int>(k))); };
        EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        dispatcher->addEventListenerWithSceneGraphPriority(touches, scene);
        dispatcher->addEventListenerWithSceneGraphPriority(keys, scene);
    }
    // Hands over the events and leaves the log empty, so a later check sees only what came after
    // this one.
    std::vector<std::string> take() { return std::exchange(m_Events, {}); }

private:
    std::vector<std::string> m_Events;
};

// Closing SDL's last GL window terminates its EGL display, and with it Mesa
// unloads its driver while the driver still holds a block from its start-up;
// the leak checker then sees that block as lost. A second display that
// stays open for the life of the process keeps the driver loaded, as in the
// game, where the window lives until exit.
void keepGlDriverLoaded()
{
    // Released from its owner and kept in a static, so it is made once and never destroyed. If it
    // fails, the assertion leaves only this function, but googletest then skips the test body,
    // since the failure happened during SetUp.
    static OffscreenSurface* const keeper = OffscreenSurface::create(1, 1).release();
    ASSERT_NE(keeper, nullptr);
}

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        keepGlDriverLoaded();
        // SDL reads this when its video starts, so it has to be set before the test calls open().
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    void TearDown() override
    {
        // Closed here and not left to the destructor, so that the window goes while the driver it
        // was opened with is still the one named.
        m_Window.reset();
        unsetenv("SDL_VIDEODRIVER");
    }

    // Opens the window (width 0: fit to the screen) over a running scene.
    void open(int width = 0, int height = 0)
    {
        SdlWindow::Options options;
        options.width = width;
        options.height = height;
        // With vsync on, a swap could wait for the display, and the timing tests would measure
        // that wait instead of the loop's own pacing.
        options.vsync = false;
        m_Window = SdlWindow::open(options);
        ASSERT_TRUE(m_Window) << "SDL's offscreen video driver should give a GLES 2 context";
        m_Scene = Scene::create();
        m_Driver.runScene(m_Scene);
    }

    // The window's frames through the renderer: the whole design red, the bars black.
    void drawRedDesign(Renderer& renderer)
    {
        ASSERT_TRUE(renderer.init());
        // The director keeps the address of the caller's renderer. The caller must set it back to
        // null before that renderer goes out of scope.
        Director::getInstance()->setRenderer(&renderer, &Renderer::drawSceneFrame);
        m_Window->updateViewMapping();
        m_Scene->addChild(LayerColor::create(Color4B{255, 0, 0, 255}, 640, 1136));
    }

    // SDL_PushEvent copies the event and returns 1 when it was queued, 0 when a filter dropped it
    // and a negative number on error, so a dropped event fails the test too.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void pushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(m_Window->getSdlWindow());
            e.motion.x = x;
            e.motion.y = y;
            // Says the left button is held even when no press came before. A motion on its own
            // therefore checks that the window goes by the presses it has seen and not by this
            // field.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = SDL_GetWindowID(m_Window->getSdlWindow());
            e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    }
    void pushKey(Uint32 type, SDL_Keycode key, Uint8 repeat = 0)
    {
        // The zeroed event leaves key.state at SDL_RELEASED even for a key down, so the type alone
        // tells a press from a release.
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(m_Window->getSdlWindow());
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        push(e);
    }
    void pushWindowEvent(Uint8 what)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(m_Window->getSdlWindow());
        e.window.event = what;
        push(e);
    }

    // Declared before the window and so destroyed after it. The scene below is a plain pointer
    // that the fixture does not own.
    HeadlessDriver m_Driver;
    std::unique_ptr<SdlWindow> m_Window;
    Scene* m_Scene = nullptr;
};

} // namespace

TEST(SdlWindowSizing, FitsThePortraitDesignOnTheScreen)
{
    // The expected sizes are 90 % of the side that limits, with the other side following the
    // design's shape and rounded down. For 1920 x 1080 the height is 972 and the width 972 x 640 /
    // 1136 = 547.6, so 547. For 1080 x 2400 that height would be 2160 and need a width of 1216,
    // more than the screen has, so the width of 972 decides.
    const struct {
        Size usable;
        Size expected;
    } cases[] = {
        {{1920, 1080}, {547, 972}},   // landscape desktop: the height limits
        {{1080, 2400}, {972, 1725}},  // tall phone-shaped screen: the width limits
        {{3840, 2160}, {1095, 1944}}, // 4K
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SdlWindow::fitPortrait({640, 1136}, c.usable), c.expected);
    }
}

TEST(SdlWindowSizing, MapsWindowPointsThroughPixelDensityAndBars)
{
    // Window points have y down and design points have y up. At double density (160,142) is pixel
    // (320,284), and 1136 - 284 gives y 852. In the 1136 square the scale is 1 and each bar is
    // (1136 - 640) / 2 = 248 wide, so x 248 is design x 0. The last case needs both steps: 284
    // points are 568 pixels, less the bar 320.
    ViewMapping view;
    view.designSize = {640, 1136};
    const struct {
        const char* name;
        Size window;
        Size drawable;
        Vec2 in;
        Vec2 expected;
    } cases[] = {
        {"design size", {640, 1136}, {640, 1136}, {0, 0}, {0, 1136}},
        {"half size", {320, 568}, {320, 568}, {160, 284}, {320, 568}},
        {"double density", {320, 568}, {640, 1136}, {160, 142}, {320, 852}},
        {"square with side bars: left bar edge", {1136, 1136}, {1136, 1136}, {248, 1136}, {0, 0}},
        {"square at double density", {568, 568}, {1136, 1136}, {284, 284}, {320, 568}},
    };
    for (const auto& c : cases) {
        // The mapping works in drawable pixels, not window points. Scale and viewport follow from
        // the frame size only once update() has run.
        view.frameSize = c.drawable;
        view.update();
        const Vec2 got = SdlWindow::windowToDesign(c.in, c.window, c.drawable, view);
        EXPECT_NEAR(got.x, c.expected.x, 0.01f) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 0.01f) << c.name;
    }
}

// Without a stencil buffer, as the software rasteriser's fast path wants.
TEST_F(SdlWindowTest, OpensAPortraitGles2WindowWithoutStencil)
{
    open();
    const Size size = m_Window->getWindowSize();
    EXPECT_GT(size.height, size.width);
    // Window sides are whole numbers, so the shape can only come close to the design's.
    EXPECT_NEAR(size.width / size.height, 640.0f / 1136.0f, 0.01f);
    EXPECT_EQ(m_Window->getStencilBits(), 0);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString returns null when no context is current, and building a string from null is
    // undefined, so the test must stop here in that case.
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version).find("OpenGL ES"), std::string::npos) << version;
    EXPECT_EQ(Director::getInstance()->getViewMapping().frameSize, m_Window->getDrawableSize());
}

TEST_F(SdlWindowTest, EverySizeChangeUpdatesTheShowAllMapping)
{
    open(320, 568);
    // A reference to the director's own mapping, so the checks after the resize read the new
    // values through it.
    const ViewMapping& view = Director::getInstance()->getViewMapping();
    EXPECT_EQ(view.frameSize, Size(320, 568));
    EXPECT_FLOAT_EQ(view.scale, 0.5f);

    SDL_SetWindowSize(m_Window->getSdlWindow(), 800, 800);
    // The new size is announced by events, so the mapping is read only after they have been
    // polled.
    m_Window->pollEvents();
    EXPECT_EQ(view.frameSize, Size(800, 800));
    EXPECT_FLOAT_EQ(view.scale, 800.0f / 1136.0f);
    // The height limits, so the design is 640 x 800 / 1136 = 450.7 wide and each side bar takes
    // half of the rest, about 174.6.
    EXPECT_NEAR(view.viewport.origin.x, (800.0f - 640.0f * 800.0f / 1136.0f) / 2.0f, 0.01f);
    EXPECT_EQ(view.viewport.origin.y, 0.0f);

    // The design point under the window's centre stays the design centre.
    const Vec2 centre =
        SdlWindow::windowToDesign({400, 400}, m_Window->getWindowSize(), m_Window->getDrawableSize(), view);
    EXPECT_NEAR(centre.x, 320.0f, 0.01f);
    EXPECT_NEAR(centre.y, 568.0f, 0.01f);
}

TEST_F(SdlWindowTest, LeftMouseButtonIsOneTouchInDesignUnits)
{
    open(320, 568); // half the design size: one window point is two design units
    InputLog log(m_Scene);

    pushMouse(SDL_MOUSEMOTION, 5, 5);                         // no button held: not a touch
    pushMouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT); // other buttons do nothing
    pushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    pushMouse(SDL_MOUSEBUTTONDOWN, 11, 21); // a second press while held is not a second touch
    pushMouse(SDL_MOUSEMOTION, 100, 200);
    pushMouse(SDL_MOUSEBUTTONUP, 150, 284);
    pushMouse(SDL_MOUSEBUTTONUP, 150, 284, SDL_BUTTON_RIGHT);
    m_Window->pollEvents();
    // Each point is doubled and its y turned over: (10,20) becomes x 20 and y 1136 - 40 = 1096.
    // The move to (100,200) gives (200,736) and the release at (150,284) gives (300,568). The
    // second press at (11,21) leaves no entry, and neither do the right button's press and
    // release.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"began(20,1096)", "moved(200,736)", "ended(300,568)"}));
    EXPECT_FALSE(m_Window->isTouching());
}

TEST_F(SdlWindowTest, EscapeBackspaceAndAndroidBackAreTheBackKey)
{
    open(320, 568);
    InputLog log(m_Scene);
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK}) {
        pushKey(SDL_KEYDOWN, key);
        pushKey(SDL_KEYDOWN, key, 1); // auto-repeat is not another press
        pushKey(SDL_KEYUP, key);
    }
    pushKey(SDL_KEYUP, SDLK_a); // keys the game does not know are not passed on
    m_Window->pollEvents();
    // 6 is the number of the one key code that all three keys turn into. The repeats add nothing,
    // which leaves one press and one release per key.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"down6", "up6", "down6", "up6", "down6", "up6"}));
}

TEST_F(SdlWindowTest, FocusLossAndMinimisingAreTheBackgroundOnce)
{
    open(320, 568);
    InputLog log(m_Scene);
    std::vector<std::string> hooks;
    m_Window->setBackgroundHook([&] { hooks.push_back("background"); });
    m_Window->setForegroundHook([&] { hooks.push_back("foreground"); });

    pushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushMouse(SDL_MOUSEBUTTONUP, 10, 20); // the touch was cancelled with the focus
    // Losing focus and being minimised are two events for one change, so the hook is called once.
    // The release that follows finds no touch to end, which is why the log stops at "cancelled".
    m_Window->pollEvents();
    EXPECT_TRUE(m_Window->isInBackground());
    EXPECT_EQ(hooks, (std::vector<std::string>{"background"}));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"began(20,1096)", "cancelled"}));

    // The way back also takes two events and must again call its hook only once.
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    m_Window->pollEvents();
    EXPECT_FALSE(m_Window->isInBackground());
    EXPECT_EQ(hooks, (std::vector<std::string>{"background", "foreground"}));

    // Phones report it through the application events.
    SDL_Event app{};
    app.type = SDL_APP_DIDENTERBACKGROUND;
    // The queue has its own copy, so the same struct can be changed and pushed again.
    push(app);
    app.type = SDL_APP_DIDENTERFOREGROUND;
    push(app);
    m_Window->pollEvents();
    EXPECT_EQ(hooks, (std::vector<std::string>{"background", "foreground", "background", "foreground"}));
}

namespace {

// Counts frames and the time fed to them, and asks to quit after `seconds` of wall time.
class FrameCounter : public Node {
public:
    static FrameCounter* create(double seconds)
    {
        auto* node = new FrameCounter();
        node->init();
        node->m_Seconds = seconds;
        // Returned autoreleased: the caller must add it to a parent soon, since nothing else keeps
        // it alive.
        node->autorelease();
        return node;
    }
    void onEnter() override
    {
        Node::onEnter();
        scheduleUpdate();
    }
    void update(float dt) override
    {
        const auto now = std::chrono::steady_clock::now();
        // The first frame's dt covers time before the clock was first read, so it is left out. The
        // sum then spans the same stretch as wallSeconds(), from the first frame to the last.
        if (m_Frames++ == 0) {
            m_First = now;
        } else {
            m_Fed += dt;
        }
        m_Last = now;
        // The quit goes through the event queue, so more frames may run before the loop sees it;
        // the flag keeps them from sending another.
        if (!m_QuitSent && now - m_First >= std::chrono::duration<double>(m_Seconds)) {
            m_QuitSent = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }
    double wallSeconds() const { return std::chrono::duration<double>(m_Last - m_First).count(); }

    int m_Frames = 0;
    double m_Fed = 0.0;

private:
    double m_Seconds = 0.0;
    bool m_QuitSent = false;
    std::chrono::steady_clock::time_point m_First;
    std::chrono::steady_clock::time_point m_Last;
};

} // namespace

TEST_F(SdlWindowTest, RunFeedsRealTimeAndPacesToTheFrameInterval)
{
    open(320, 568);
    FrameCounter* counter = FrameCounter::create(0.5);
    m_Scene->addChild(counter);
    Director::getInstance()->setAnimationInterval(1.0f / 30.0f);
    bool quitHook = false;
    m_Window->setQuitHook([&] { quitHook = true; });

    m_Window->run();

    EXPECT_TRUE(quitHook);
    EXPECT_TRUE(m_Window->isQuitRequested());
    // 0.5 s at 30 frames a second is 15 frames; uncapped it would be hundreds.
    EXPECT_GE(counter->m_Frames, 8);
    EXPECT_LE(counter->m_Frames, 18);
    // The scene must be fed the time that really passed, however many frames it was cut into.
    EXPECT_NEAR(counter->m_Fed, counter->wallSeconds(), 0.05);
}

TEST_F(SdlWindowTest, RunStopsWhenTheDirectorEnds)
{
    open(320, 568);
    // Queued on the scheduler, so the director ends from inside a frame of the running loop and
    // not before the loop starts.
    Director::getInstance()->getScheduler()->performFunctionInMainThread([] { Director::getInstance()->end(); });
    m_Window->run();
    EXPECT_TRUE(Director::getInstance()->isEnded());
    // Tells the two ways out apart: the loop stopped because of the director, with no quit event
    // seen.
    EXPECT_FALSE(m_Window->isQuitRequested());
}

TEST_F(SdlWindowTest, DrawsTheWholeDesignWithBarsThroughTheRenderer)
{
    open(400, 400); // square: bars left and right
    {
        // Lives in an inner block so that it is destroyed while the window and its GL context
        // still exist; TearDown closes the window later.
        Renderer renderer;
        ASSERT_NO_FATAL_FAILURE(drawRedDesign(renderer));
        Director* director = Director::getInstance();
        director->mainLoop(1.0f / 60.0f);

        // 640 x 1136 shown at 400 / 1136: 225 pixels wide, centred.
        const int barWidth = (400 - 225) / 2;
        const Color4B red{255, 0, 0, 255};
        const Color4B black{0, 0, 0, 255};
        // Pixels are read before the swap, because the back buffer's content is undefined after
        // it.
        EXPECT_EQ(renderer.readPixel(200, 200), red);
        EXPECT_EQ(renderer.readPixel(barWidth + 2, 2), red);
        EXPECT_EQ(renderer.readPixel(barWidth - 2, 200), black);
        EXPECT_EQ(renderer.readPixel(400 - barWidth + 2, 200), black);
        m_Window->swapBuffers();
        // Both go while the context is alive: the director must not keep a pointer to a renderer
        // about to be destroyed, and the textures belong to this context.
        director->setRenderer(nullptr, nullptr);
        TextureCache::destroyInstance();
    }
}

namespace {

// An X server of its own for the test: Xvfb picks a free display and says
// which on a pipe.
class Xvfb {
public:
    Xvfb()
    {
        // Ends made by pipe() stay open across exec, which lets the server write to fds[1] under
        // the same number.
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        m_Pid = fork();
        if (m_Pid == 0) {
            // The test's threads may block signals; the server must still hear its SIGTERM.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            // An ignored signal stays ignored across exec, so the default action is restored for
            // the destructor's SIGTERM to work.
            signal(SIGTERM, SIG_DFL);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            // Reached only when exec failed, for example with no Xvfb installed. _exit leaves at
            // once, without running the exit handlers and static destructors copied from the test
            // process.
            _exit(127);
        }
        // With the parent's copy of the write end closed, a server that dies closes the last one,
        // and the read below returns 0 instead of waiting for more.
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        // Collects digits up to the newline. It also stops at end of file, after 10 seconds
        // without a byte, or at once if fork failed. When nothing was read the display stays
        // empty, and the fixture's SetUp reports that.
        while (m_Pid > 0 && poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            m_Display = ":" + number;
        }
    }
    ~Xvfb()
    {
        // This must stop both the initial -1 and a failed fork, since kill() with -1 would signal
        // every process it is allowed to reach.
        if (m_Pid <= 0) {
            return;
        }
        kill(m_Pid, SIGTERM);
        // Gives the server 200 x 10 ms, two seconds, to exit by itself. A successful waitpid also
        // reaps it, so no zombie is left behind.
        for (int i = 0; i < 200; ++i) {
            if (waitpid(m_Pid, nullptr, WNOHANG) == m_Pid) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
    }
    // A copy would stop and reap the same process a second time.
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return m_Display; }

private:
    pid_t m_Pid = -1;
    std::string m_Display;
};

// A real X11 window, on a server with no window manager.
class SdlWindowOnXTest : public SdlWindowTest {
protected:
    // One server is shared by all tests of this suite, so its start-up is paid for once.
    static void SetUpTestSuite() { s_Server = new Xvfb(); }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }
    void SetUp() override
    {
        // Repeats this step instead of calling the base SetUp, which would choose the offscreen
        // driver.
        keepGlDriverLoaded();
        ASSERT_FALSE(s_Server->display().empty()) << "Xvfb did not start (scripts/setup installs it)";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // GLX refuses a context on this thread while the EGL keeper above is current; the game has no keeper.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        setenv("DISPLAY", s_Server->display().c_str(), 1);
    }
    void TearDown() override
    {
        // The base goes first: it closes the window, which still needs its connection to the
        // display.
        SdlWindowTest::TearDown();
        unsetenv("DISPLAY");
    }

    // Events in, frames out, until `done` or two seconds.
    bool settle(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            m_Window->pollEvents();
            m_Window->followDrawableSize();
            // The GL surface takes a new window size at a buffer swap.
            Director::getInstance()->mainLoop(1.0f / 60.0f);
            // A frame the director skipped leaves the back buffer undefined, and swapping would
            // put that on the screen.
            if (Director::getInstance()->isFrameDrawn()) {
                m_Window->swapBuffers();
            }
            if (done()) {
                return true;
            }
            SDL_Delay(10);
        }
        return false;
    }

    static Xvfb* s_Server;
};

Xvfb* SdlWindowOnXTest::s_Server = nullptr;

} // namespace

TEST_F(SdlWindowOnXTest, FullScreenTakesTheDesktopAndShowsTheWholeDesign)
{
    open(320, 568);
    Renderer renderer;
    ASSERT_NO_FATAL_FAILURE(drawRedDesign(renderer));
    Director* director = Director::getInstance();
    const ViewMapping& view = director->getViewMapping();

    m_Window->setFullscreen(true);
    EXPECT_TRUE(m_Window->isFullscreen());
    EXPECT_TRUE(settle([&] { return view.frameSize == Size(1280, 1024); }))
        << "frame " << view.frameSize.width << "x" << view.frameSize.height;
    // This condition never holds, so frames run for the full two seconds and the window comes to
    // rest before its pixels are read.
    settle([] { return false; });
    // Drawn again into the back buffer: the frames at rest above left the
    // picture presented and the buffer behind it undefined.
    director->drawScene();
    // 640 x 1136 at 1024 / 1136: 577 pixels wide, centred, the full height.
    const Color4B red{255, 0, 0, 255};
    const Color4B black{0, 0, 0, 255};
    // 351, so the design covers about x 351 to 928. The corner samples lie at x 353 and 926 and at
    // y 2 and 1021, and the bar samples at 348 and 931, all a few pixels clear of the edges.
    const int left = (1280 - 577) / 2;
    for (const auto& [x, y] :
         {std::pair{left + 2, 2}, {left + 2, 1021}, {1280 - left - 3, 2}, {1280 - left - 3, 1021}}) {
        EXPECT_EQ(renderer.readPixel(x, y), red) << "design corner at " << x << "," << y;
    }
    EXPECT_EQ(renderer.readPixel(left - 3, 512), black);
    EXPECT_EQ(renderer.readPixel(1280 - left + 2, 512), black);
    m_Window->swapBuffers();

    m_Window->setFullscreen(false);
    EXPECT_FALSE(m_Window->isFullscreen());
    // Leaving full screen must bring back the size the window was opened with.
    EXPECT_TRUE(settle([&] { return view.frameSize == Size(320, 568); }))
        << "frame " << view.frameSize.width << "x" << view.frameSize.height;
    // The renderer is a local, destroyed when the test returns and before TearDown closes the
    // window, so it is detached here.
    director->setRenderer(nullptr, nullptr);
    TextureCache::destroyInstance();
}

// A slow background frame must not hold a close back.
TEST_F(SdlWindowOnXTest, CloseIsSeenDuringTheWaitForTheNextFrame)
{
    open(320, 568);
    Director::getInstance()->setAnimationInterval(3.0f);
    // SDL_PushEvent may be called from any thread. The quit comes 0.3 s in, while the loop is
    // waiting out its 3 s interval.
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    const auto started = std::chrono::steady_clock::now();
    m_Window->run();
    const auto took = std::chrono::steady_clock::now() - started;
    // A thread must be joined before its object is destroyed, or the program terminates; this
    // comes before the checks so that none of them can skip it.
    closer.join();
    EXPECT_TRUE(m_Window->isQuitRequested());
    // 2.5 s lies well between the quit at 0.3 s and the next frame at 3 s, so only a loop that
    // listens while it waits can pass.
    EXPECT_LT(took, std::chrono::milliseconds(2500)) << "the loop waited out the frame interval";
}

TEST_F(SdlWindowTest, OpensGameControllersAsTheyComeAndHandsTheirButtonsToTheHost)
{
    open(320, 568);
    std::vector<int> pressed;
    // Answers true for the presses it records and false for everything else, including the events
    // that announce a controller coming or going.
    m_Window->setEventHook([&](const SDL_Event& event) {
        if (event.type == SDL_CONTROLLERBUTTONDOWN) {
            pressed.push_back(event.cbutton.button);
            return true;
        }
        return false;
    });
    VirtualPad pad;
    ASSERT_GE(pad.device(), 0) << SDL_GetError();
    // The window learns of the new pad from an event, so the count is right only after polling.
    m_Window->pollEvents();
    ASSERT_EQ(m_Window->getControllerCount(), 1);
    pad.setButton(SDL_CONTROLLER_BUTTON_START, true);
    // Polled while START is still down, so that its press is seen before the release replaces it.
    m_Window->pollEvents();
    pad.setButton(SDL_CONTROLLER_BUTTON_START, false);
    pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
    m_Window->pollEvents();
    // Releases have their own event type and are not recorded, so letting go of START leaves no
    // entry between the two presses.
    EXPECT_EQ(pressed, (std::vector<int>{SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_B}));

    pad.detach();
    // Removal is an event as well; until it is polled the window still counts the pad.
    m_Window->pollEvents();
    EXPECT_EQ(m_Window->getControllerCount(), 0);
}
