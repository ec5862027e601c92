// The `kestomar` program: the desktop host that stands where the phone's
// host activity stands. It opens the window (or an offscreen surface), finds
// the asset tree, opens the save store, installs the stand-ins of the
// platform services and hands control to the game's application object.
#include "AppDelegate.h"
#include "Autoplay.h"
#include "DesktopServices.h"
#include "HostActions.h"
#include "HostHeap.h"
#include "HostSettings.h"
#include "Options.h"
#include "PadInput.h"
#include "Platform/Native.h"
#include "Replay/RunRecorder.h"
#include "ReplayHost.h"

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/platform/SdlAudio.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// From project() in the top-level CMakeLists.txt.
constexpr const char* Version = KESTOMAR_VERSION;

fs::path executableDir()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

bool holdsAssets(const fs::path& root)
{
    std::error_code ec;
    return fs::is_regular_file(root / "res" / "data" / "en" / "stage_list.csv", ec) &&
           fs::is_regular_file(root / "res" / "game" / "ingame.plist", ec);
}

// The folder that holds res/: the one given, else beside the program, else
// the installed share folder.
std::string findAssetRoot(const host::Options& options, std::string& tried)
{
    std::vector<fs::path> candidates;
    if (!options.resDir.empty()) {
        candidates.emplace_back(options.resDir);
    } else {
        const fs::path dir = executableDir();
        candidates = {dir, dir / ".." / "share" / "kestomar", KESTOMAR_BUILD_ROOT};
    }
    for (const fs::path& candidate : candidates) {
        if (holdsAssets(candidate)) {
            return fs::weakly_canonical(candidate).string();
        }
        tried += (tried.empty() ? "" : ", ") + (candidate / "res").string();
    }
    return {};
}

// Empty, with the reason in `why`, when there is no folder for saves: a
// folder below wherever the game was started would hide the progress from
// the next start elsewhere.
std::string saveFolder(const host::Options& options, std::string& why)
{
    if (!options.saveDir.empty()) {
        return options.saveDir;
    }
    char* pref = SDL_GetPrefPath("Kestomar", "kestomar");
    if (pref == nullptr) {
        why = SDL_GetError();
        return {};
    }
    std::string folder = pref;
    SDL_free(pref);
    return folder;
}

// What the store has to tell the player goes on the screen from now on;
// the error log has it on standard error already.
void showStoreNotices()
{
    engine::UserDefault::getInstance().setNoticeHandler(
        [](const std::string& message) { host::showDesktopMessage("Saved progress", message); });
}

// Ends the scenes and frees textures while the GL context is still current.
void releaseGraphics(engine::Director* director)
{
    director->end();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    director->setRenderer(nullptr, nullptr);
}

// --stage N: straight to the buff page of that stage, at the chosen speed.
void openStageDirectly(const host::Options& options)
{
    if (options.stage == 0) {
        return;
    }
    const SpeedMode speed = options.speed == "2x" ? Speed2x : options.speed == "slow" ? SpeedSlow : Speed1x;
    if (!autoplay::openBuffPage(options.stage, speed)) {
        std::fprintf(stderr, "kestomar: the stage list has no stage %d; starting on the start screen\n", options.stage);
    }
}

// The built-in player or the monkey, with the host's own ways in.
int runTool(const host::Options& options, AppDelegate& app, const std::function<bool()>& relaunch)
{
    autoplay::AppHooks hooks;
    hooks.enterBackground = [&app] { app.applicationDidEnterBackground(); };
    hooks.enterForeground = [&app] { app.applicationWillEnterForeground(); };
    hooks.pressBack = &host::pressBack;
    if (options.autoplay) {
        autoplay::AutoplayOptions play;
        play.until = options.autoplayUntil;
        play.from = options.autoplayFrom;
        play.drawEvery = options.autoplayDrawEvery;
        play.hooks = hooks;
        int framesLeft = options.frames;
        if (framesLeft > 0) {
            play.afterFrame = [&framesLeft](bool) { return --framesLeft > 0; };
        }
        const int status = autoplay::runAutoplay(play);
        if (options.frames > 0 && framesLeft == 0) {
            std::printf("autoplay: stopped after %d frames (--frames)\n", options.frames);
        }
        return status;
    }
    autoplay::MonkeyOptions monkey;
    monkey.events = options.monkey;
    monkey.seed = options.seed.value_or(1);
    monkey.hooks = hooks;
    monkey.hooks.relaunch = relaunch;
    return autoplay::runMonkey(monkey);
}

int watchReplayIn(const host::Options& options, AppDelegate& app, const std::function<bool()>& drawn)
{
    return host::watchReplay(options.replayFile, app, options.replaySpeed, drawn);
}

// The surface of a headless run. Each drawn frame is handed on to it, which
// bounds the frames queued in the driver: drawn and never handed on, they
// piled up there (about half a MiB a frame while the built-in player drew
// every frame).
engine::OffscreenSurface* g_HeadlessSurface = nullptr;

bool drawHeadlessFrame(engine::Renderer& renderer, engine::Scene& scene, bool mayKeep)
{
    if (!engine::Renderer::drawSceneFrame(renderer, scene, mayKeep)) {
        return false;
    }
    g_HeadlessSurface->swapBuffers();
    return true;
}

int runHeadless(const host::Options& options, AppDelegate& app)
{
    auto surface = engine::OffscreenSurface::create(640, 1136);
    if (!surface) {
        std::fprintf(stderr, "kestomar: cannot open an offscreen EGL surface (is Mesa's libegl-mesa0 installed?)\n");
        return 1;
    }
    engine::Renderer renderer;
    if (!renderer.init()) {
        std::fprintf(stderr, "kestomar: the OpenGL ES renderer failed to start\n");
        return 1;
    }
    renderer.setSurfaceSize(640, 1136);
    g_HeadlessSurface = surface.get();
    engine::Director* director = nullptr;
    auto launch = [&app, &renderer, &director] {
        director = engine::Director::getInstance();
        director->setFrameSize(640.0f, 1136.0f);
        host::launchGame(app, &renderer, &drawHeadlessFrame);
        showStoreNotices();
    };
    int status = 0;
    if (!options.replayFile.empty()) {
        director = engine::Director::getInstance();
        director->setFrameSize(640.0f, 1136.0f);
        director->setRenderer(&renderer, &drawHeadlessFrame);
        status = watchReplayIn(options, app, [] { return true; });
    } else {
        launch();
        openStageDirectly(options);
    }
    if (!options.replayFile.empty()) {
        // Played above.
    } else if (options.autoplay || options.monkey > 0) {
        director->mainLoop(AppDelegate::ForegroundInterval); // the first scene starts
        // After Back on the start screen the game is launched again, as a
        // phone keeps the process: only the director is new.
        auto relaunch = [&launch, &director] {
            engine::Director::destroyInstance();
            launch();
            director->mainLoop(AppDelegate::ForegroundInterval);
            return true;
        };
        status = runTool(options, app, relaunch);
    } else {
        const int frames = options.frames > 0 ? options.frames : 600;
        for (int i = 0; i < frames && !director->isEnded(); ++i) {
            director->mainLoop(AppDelegate::ForegroundInterval);
        }
    }
    if (!options.screenshot.empty()) {
        director->drawScene();
        if (!renderer.savePNG(options.screenshot)) {
            std::fprintf(stderr, "kestomar: could not write the screenshot %s\n", options.screenshot.c_str());
            status = 1;
        }
    }
    releaseGraphics(director);
    g_HeadlessSurface = nullptr;
    return status;
}

// The window the built-in player plays in: its events are read and each
// drawn frame is shown, as the window's own loop does.
engine::SdlWindow* g_PlayerWindow = nullptr;

bool drawPlayerWindowFrame(engine::Renderer& renderer, engine::Scene& scene, bool mayKeep)
{
    g_PlayerWindow->pollEvents();
    if (!engine::Renderer::drawSceneFrame(renderer, scene, mayKeep)) {
        return false;
    }
    g_PlayerWindow->swapBuffers();
    return true;
}

// The window while a replay plays: the player's input goes nowhere, and
// the recorded frames are paced to the recorded time.
int watchReplayInWindow(const host::Options& options, AppDelegate& app, engine::SdlWindow& window)
{
    window.setEventHook([](const SDL_Event& event) {
        switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            return true;
        default:
            return false;
        }
    });
    uint64_t next = SDL_GetTicks64();
    const int status = watchReplayIn(options, app, [&window, &next] {
        window.followDrawableSize();
        window.swapBuffers();
        next += 1000 / 60;
        const uint64_t now = SDL_GetTicks64();
        if (next > now) {
            SDL_Delay(static_cast<uint32_t>(next - now));
        } else {
            next = now;
        }
        return window.pollEvents();
    });
    if (!window.isQuitRequested()) {
        host::showDesktopMessage("Replay", status == host::ReplayMatch ? "The result matches the recorded one."
                                                                       : "The result does NOT match the recorded one.");
        window.run();
    }
    return status;
}

int runWindowed(const host::Options& options, AppDelegate& app, const std::string& saves)
{
    engine::SdlWindow::Options windowOptions;
    windowOptions.title = AppDelegate::ViewTitle;
    auto window = engine::SdlWindow::open(windowOptions);
    if (!window) {
        std::fprintf(stderr,
                     "kestomar: cannot open a window (%s). Without a display, run headless: "
                     "kestomar --headless --frames 600 --screenshot start.png\n",
                     SDL_GetError());
        return 1;
    }
    // SDL falls back to an invisible driver when there is no display; a
    // player would see nothing, so say so unless that driver was asked for.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (requested == nullptr || driver != requested)) {
        std::fprintf(stderr, "kestomar: no display to open a window on. Run headless instead: "
                             "kestomar --headless --frames 600 --screenshot start.png\n");
        return 1;
    }
    host::HostSettings settings = saves.empty() ? host::HostSettings{} : host::HostSettings::load(saves);
    if (options.fullscreen || settings.fullscreen) {
        window->setFullscreen(true);
    }
    engine::Renderer renderer;
    if (!renderer.init()) {
        std::fprintf(stderr, "kestomar: the OpenGL ES renderer failed to start\n");
        return 1;
    }
    engine::Director* director = engine::Director::getInstance();
    window->setQuitHook([director] { director->end(); });
    if (!options.replayFile.empty()) {
        director->setRenderer(&renderer, &engine::Renderer::drawSceneFrame);
        director->setAnimationInterval(AppDelegate::ForegroundInterval);
        director->setDesignResolutionSize(640.0f, 1136.0f, engine::ResolutionPolicy::ShowAll);
        window->updateViewMapping();
        const int status = watchReplayInWindow(options, app, *window);
        releaseGraphics(director);
        return status;
    }
    window->setBackgroundHook([&app] { app.applicationDidEnterBackground(); });
    window->setForegroundHook([&app] { app.applicationWillEnterForeground(); });
    // The stand-ins' own screens take the Back key before the game does.
    window->setKeyFilter(&host::filterBackKey);

    host::PadInput pad;
    engine::SdlWindow* shown = window.get();
    window->setEventHook([&pad, &settings, &saves, shown](const SDL_Event& event) {
        const host::PadAction action = pad.actionFor(event);
        switch (action) {
        case host::PadAction::None:
            return false;
        case host::PadAction::ToggleFullscreen:
            shown->setFullscreen(!shown->isFullscreen());
            settings.fullscreen = shown->isFullscreen();
            if (!saves.empty()) {
                settings.save(saves);
            }
            return true;
        case host::PadAction::Back:
            shown->pressKey(engine::KeyCode::Back);
            return true;
        default:
            host::PadInput::perform(action);
            return true;
        }
    });

    if (options.autoplay) {
        // The player steps the frames at its own pace; each drawn one is shown.
        g_PlayerWindow = window.get();
        host::launchGame(app, &renderer, &drawPlayerWindowFrame, window.get());
        showStoreNotices();
        openStageDirectly(options);
        director->mainLoop(AppDelegate::ForegroundInterval); // the first scene starts
        const int status = runTool(options, app, [] { return false; });
        releaseGraphics(director);
        g_PlayerWindow = nullptr;
        return status;
    }
    host::launchGame(app, &renderer, &engine::Renderer::drawSceneFrame, window.get());
    showStoreNotices();
    openStageDirectly(options);
    window->run();
    releaseGraphics(director);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    host::keepLargeBlocksOffTheHeap();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const host::ParseResult parsed = host::parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "kestomar: %s\n", parsed.error.c_str());
        return 2;
    }
    const host::Options& options = parsed.options;
    if (options.help) {
        std::fputs(host::usage("kestomar").c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kestomar %s\n", Version);
        return 0;
    }

    host::applySharedOptions(options);
    std::string tried;
    const std::string assetRoot = findAssetRoot(options, tried);
    if (assetRoot.empty()) {
        std::fprintf(stderr,
                     "kestomar: no game assets found (looked for %s). Build the `res` target, or pass "
                     "--res DIR with the folder that holds res/\n",
                     tried.c_str());
        return 1;
    }
    engine::FileUtils::getInstance().setAssetRoot(assetRoot);
    if (!options.verifyFile.empty()) {
        return host::verifyReplayFile(options.verifyFile, assetRoot);
    }

    // The store says itself, as an error line, why progress will not be kept.
    std::string noFolder;
    const std::string saves = saveFolder(options, noFolder);
    engine::UserDefault& store = engine::UserDefault::getInstance();
    Replay::RunRecorder::instance().setGameVersion(Version);
    if (!options.replayDir.empty() || !saves.empty()) {
        Replay::RunRecorder::instance().setFolder(options.replayDir.empty() ? (fs::path(saves) / "replays").string()
                                                                            : options.replayDir,
                                                  Replay::RunRecorder::DefaultKeep);
    }
    // Watching a replay leaves the player's progress as it was.
    if (!options.replayFile.empty()) {
        store.openInMemory();
    } else if (saves.empty()) {
        store.openWithoutFolder("no folder for saves was found (" + noFolder + "); choose one with --save-dir DIR");
    } else if (!store.openFolder(saves) && store.getState() == engine::UserDefault::State::Busy) {
        std::fprintf(stderr,
                     "kestomar: the save folder %s is in use by another copy of the game; close it, or pass "
                     "--save-dir with another folder\n",
                     saves.c_str());
        return 1;
    }

    std::unique_ptr<engine::SdlAudio> audio;
    if (!options.mute && !options.headless) {
        audio = std::make_unique<engine::SdlAudio>();
    }
    if (audio && !audio->isOpen()) {
        std::fprintf(stderr, "no audio device: playing without sound\n");
    }
    if (audio) {
        engine::Audio::getInstance().setBackend(std::move(audio));
    }

    Native::loadServicesConfig();
    host::DesktopServicesOptions services;
    host::applySharedServices(options, services);
    services.networkUp = options.networkUp;
    services.saveDir = saves;
    services.serverUrl = options.server;
    services.joinCode = options.joinCode;
    // The tools' runs are the same for the same seed only if the services
    // answer on the tools' clock.
    host::useSteppedServicesClock(options.autoplay || options.monkey > 0);
    // The services' thread asks for the director from its first answer on,
    // so it exists before that thread starts.
    engine::Director::getInstance();
    host::installDesktopServices(services);

    AppDelegate app;
    const int status = options.headless ? runHeadless(options, app) : runWindowed(options, app, saves);
    store.setNoticeHandler(nullptr);
    host::uninstallDesktopServices();
    engine::Director::destroyInstance();
    // Progress lost at exit is a failure, whatever else went well (the store
    // has said why on standard error).
    store.flush();
    const bool lost = store.hasPendingChanges();
    store.close();
    engine::Audio::getInstance().setBackend(nullptr);
    return status == 0 && lost ? 1 : status;
}
