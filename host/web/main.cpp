// The web host: the game in a browser page, where the phone's host activity
// stands. The page (page/index.html) mounts the save folder from IndexedDB
// and loads res/ before main() runs; frames come from the browser's
// animation frames. The stand-ins of the platform services run without
// threads, their work settled between frames.
#include "AppDelegate.h"
#include "Autoplay.h"
#include "Autoplayer.h"
#include "DesktopServices.h"
#include "GameSingletons.h"
#include "HostActions.h"
#include "Manager/Stage.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Platform/Native.h"
#include "Screen.h"
#include "WebOptions.h"
#include "WebReplay.h"
#include "Worker.h"

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/SdlAudio.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* SaveFolder = "/save";

// The page's side: see page/kestomar-page.js.
EM_JS(int, pageStorageKept, (), { return Module.kestomar && Module.kestomar.storageKept ? 1 : 0; });
EM_JS(void, pageSyncSaves, (), {
    if (Module.kestomar)
        Module.kestomar.syncSaves();
});
EM_JS(void, pageFailed, (const char* message), {
    if (Module.kestomar)
        Module.kestomar.fail(UTF8ToString(message));
});
EM_JS(void, pageNotice, (const char* message), {
    if (Module.kestomar)
        Module.kestomar.notice(UTF8ToString(message));
});
EM_JS(void, pageFirstFrame, (), {
    if (Module.kestomar)
        Module.kestomar.firstFrame();
});
EM_JS(void, pageGameQuit, (), {
    if (Module.kestomar)
        Module.kestomar.gameQuit();
});
EM_JS(void, pageIgnoredKeys, (const char* keys),
      { console.info("kestomar: not options of the game, ignored: " + UTF8ToString(keys)); });
EM_JS(int, pageWaiting, (), { return Module.kestomar && Module.kestomar.waiting ? 1 : 0; });
EM_JS(int, pageOnline, (), { return navigator.onLine ? 1 : 0; });
EM_JS(double, pageWidth, (), { return window.innerWidth; });
EM_JS(double, pageHeight, (), { return window.innerHeight; });

struct Host {
    host::WebOptions options;
    AppDelegate app;
    std::unique_ptr<engine::SdlWindow> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<autoplay::Autoplayer> player;
    std::optional<int> playerStatus;
    double lastFrame = -1.0;
    double lastTick = -1.0;
    double tickMs = 1000.0 / 60.0; // the display's interval, averaged
    uint64_t frames = 0;
    int launches = 0;
    // Milliseconds the page spent in the game's frames, drawing included.
    double frameMsTotal = 0.0;
    // Animation frames the pacing left out (a display faster than the game).
    uint64_t skipped = 0;
    // Frames that came more than one and a half intervals after the last.
    uint64_t late = 0;
    bool background = false;
    // Owns the text whose pointer kestomar_state() hands to the page.
    std::string state;
};

Host* s_Host = nullptr;

void launch(Host& host)
{
    host::launchGame(host.app, host.renderer.get(), &engine::Renderer::drawSceneFrame, host.window.get());
    ++host.launches;
}

// The canvas fills the page; the game's show-all mapping letterboxes inside
// it, at the device's pixel ratio (SDL sizes the drawing buffer by it).
void fitCanvas(Host& host)
{
    // At least 1 by 1, even when the page reports no size.
    const int width = std::max(1, static_cast<int>(pageWidth()));
    const int height = std::max(1, static_cast<int>(pageHeight()));
    SDL_SetWindowSize(host.window->getSdlWindow(), width, height);
    host.window->updateViewMapping();
}

void enterBackground(Host& host)
{
    // The browser's event and the player's hook both lead here, so a second call while already in
    // the background must do nothing.
    if (host.background) {
        return;
    }
    host.background = true;
    // Comes before the sync, so that whatever the app saves in this call is copied as well.
    host.app.applicationDidEnterBackground();
    pageSyncSaves(); // a tab hidden now may be closed without another word
}

void enterForeground(Host& host)
{
    if (!host.background) {
        return;
    }
    host.background = false;
    host.lastFrame = -1.0; // the time away is not game time
    host.app.applicationWillEnterForeground();
}

void frame()
{
    Host& host = *s_Host;
    engine::Director* director = engine::Director::getInstance();
    const double now = emscripten_get_now();
    if (host.lastFrame < 0.0) {
        host.lastFrame = now - 1000.0 * AppDelegate::ForegroundInterval;
    }
    const double elapsed = (now - host.lastFrame) / 1000.0;
    // A display faster than the game's frame interval (120 Hz) skips
    // animation frames; one at the game's rate never does. Judged by the
    // display's average interval, not by one frame's: under load the
    // browser's timestamps jitter by milliseconds, and a frame that comes
    // soon after a late one is no sign of a fast display, while each frame
    // left out shows as a 33 ms one.
    const double tick = host.lastTick < 0.0 ? 1000.0 * director->getAnimationInterval() : now - host.lastTick;
    host.lastTick = now;
    host.tickMs += 0.1 * (std::clamp(tick, 4.0, 50.0) - host.tickMs);
    const double fast = 0.75 * director->getAnimationInterval();
    if (host.tickMs < 1000.0 * fast && elapsed < fast) {
        ++host.skipped;
        return;
    }
    if (host.frames > 0 && elapsed > 1.5 * director->getAnimationInterval()) {
        ++host.late;
    }
    host.lastFrame = now;
    if (webreplay::stepWatching(elapsed)) {
        ++host.frames;
        return;
    }
    host.window->pollEvents();
    // The built-in player waits, as a player's input does, for the page's
    // later packages.
    if (host.player && !host.playerStatus && !pageWaiting()) {
        for (int i = 0; i < host.options.autoplaySpeed && !host.playerStatus; ++i) {
            host.playerStatus = host.player->advance();
        }
        if (host.playerStatus) {
            std::printf("autoplay: finished with status %d\n", *host.playerStatus);
            std::fflush(stdout);
            host.player.reset();
            director->setRenderer(host.renderer.get(), &engine::Renderer::drawSceneFrame);
        }
    } else {
        const float step = static_cast<float>(std::min(elapsed, static_cast<double>(engine::SdlWindow::MaxFrameStep)));
        host::stepDesktopServices(std::chrono::nanoseconds(std::llround(static_cast<double>(step) * 1e9)));
        director->mainLoop(step);
    }
    host.frameMsTotal += emscripten_get_now() - now;
    if (++host.frames == 1) {
        pageFirstFrame();
    }
    // Back on the start screen quits the game; the page starts it again, as
    // a phone keeps the process.
    if (director->isEnded()) {
        host.player.reset();
        engine::Director::destroyInstance();
        launch(host);
        pageGameQuit();
    }
}

int highestUnlockedStage()
{
    int highest = 0;
    for (const Stage* stage : StageManager::getInstance()->getStages()) {
        if (stage->isUnlock && stage->sn <= StageManager::FinalStageSn) {
            highest = std::max(highest, stage->sn);
        }
    }
    return highest;
}

bool start(Host& host)
{
    engine::FileUtils::getInstance().setAssetRoot("/");

    // No shared memory beside the file here, so no WAL; every commit is
    // copied on to IndexedDB.
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setJournal(engine::UserDefault::Journal::Rollback);
    store.setFlushObserver([] { pageSyncSaves(); });
    // What the store has to tell the player (a flush that keeps failing) shows on the page.
    store.setNoticeHandler([](const std::string& message) { pageNotice(message.c_str()); });
    if (!store.openFolder(SaveFolder)) {
        std::fprintf(stderr, "kestomar: cannot open the save store; this session's progress will not be kept\n");
    }

    if (!host.options.mute) {
        engine::Audio::getInstance().setBackend(std::make_unique<engine::SdlAudio>());
    }

    Native::loadServicesConfig();
    host::DesktopServicesOptions services;
    host::applySharedServices(host.options, services);
    services.networkUp = pageOnline() != 0;
    services.saveDir = SaveFolder;
    services.analyticsStream = stdout;
    services.serverUrl = host.options.server;
    services.joinCode = host.options.joinCode;
    services.savesChanged = [] { pageSyncSaves(); };
    host::Worker::useThreads(false);
    host::installDesktopServices(services);

    engine::SdlWindow::Options windowOptions;
    windowOptions.title = AppDelegate::ViewTitle;
    windowOptions.width = std::max(1, static_cast<int>(pageWidth()));
    windowOptions.height = std::max(1, static_cast<int>(pageHeight()));
    windowOptions.resizable = false; // sized by the page, see fitCanvas
    host.window = engine::SdlWindow::open(windowOptions);
    if (!host.window) {
        pageFailed("This browser gave the page no WebGL; the game needs it to draw.");
        return false;
    }
    host.window->setKeyFilter(&host::filterBackKey);
    host.renderer = std::make_unique<engine::Renderer>();
    if (!host.renderer->init()) {
        pageFailed("The game's renderer did not start on this browser's WebGL.");
        return false;
    }
    launch(host);
    webreplay::HostHooks replays;
    replays.app = &host.app;
    replays.attachRenderer = [&host] {
        engine::Director::getInstance()->setRenderer(host.renderer.get(), &engine::Renderer::drawSceneFrame);
        host.window->updateViewMapping();
    };
    replays.restart = [&host] {
        if (!engine::UserDefault::getInstance().openFolder(SaveFolder)) {
            std::fprintf(stderr, "kestomar: cannot open the save store again after a replay\n");
        }
        host.player.reset();
        engine::Director::destroyInstance();
        GameSingletons::destroyAll();
        launch(host);
    };
    replays.syncSaves = [] { pageSyncSaves(); };
    replays.notice = [](const std::string& text) { pageNotice(text.c_str()); };
    webreplay::install(KESTOMAR_VERSION, replays);

    if (host.options.autoplay) {
        autoplay::AutoplayOptions play;
        play.until = host.options.autoplayUntil;
        play.from = host.options.autoplayFrom;
        play.drawEvery = host.options.autoplaySpeed;
        play.hooks.enterBackground = [&host] { enterBackground(host); };
        play.hooks.enterForeground = [&host] { enterForeground(host); };
        play.hooks.pressBack = &host::pressBack;
        engine::Director::getInstance()->mainLoop(AppDelegate::ForegroundInterval); // the first scene starts
        host.player = std::make_unique<autoplay::Autoplayer>(play);
        host.playerStatus = host.player->begin();
    }

    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &host, false,
                                   [](int, const EmscriptenUiEvent*, void* data) -> EM_BOOL {
                                       fitCanvas(*static_cast<Host*>(data));
                                       return false;
                                   });
    emscripten_set_visibilitychange_callback(
        &host, false, [](int, const EmscriptenVisibilityChangeEvent* event, void* data) -> EM_BOOL {
            Host& h = *static_cast<Host*>(data);
            if (event->hidden) {
                enterBackground(h);
            } else {
                enterForeground(h);
            }
            return false;
        });
    fitCanvas(host);
    return true;
}

} // namespace

extern "C" {

// What the page and its tests read of the game: one JSON object.
EMSCRIPTEN_KEEPALIVE const char* kestomar_state()
{
    if (s_Host == nullptr || engine::Director::getInstanceIfAlive() == nullptr) {
        return "{}";
    }
    Host& host = *s_Host;
    const std::string player =
        host.options.autoplay ? (host.playerStatus ? std::to_string(*host.playerStatus) : "\"playing\"") : "null";
    const Stage* first = StageManager::getInstance()->getFirstStage();
    char buffer[640];
    std::snprintf(buffer, sizeof buffer,
                  "{\"screen\":\"%s\",\"coins\":%d,\"unlocked\":%d,\"stars1\":%d,\"frames\":%llu,\"launches\":%d,"
                  "\"frameMs\":%.1f,\"skipped\":%llu,\"late\":%llu,"
                  "\"background\":%s,\"online\":%s,\"autoplay\":%s,\"storageKept\":%s,\"language\":\"%s\"}",
                  autoplay::screenName(autoplay::readScreen()), StatusManager::getInstance()->getCoin(),
                  highestUnlockedStage(), first ? StageManager::getInstance()->getStarCountByStage(first, Speed1x) : 0,
                  static_cast<unsigned long long>(host.frames), host.launches, host.frameMsTotal,
                  static_cast<unsigned long long>(host.skipped), static_cast<unsigned long long>(host.late),
                  host.background ? "true" : "false", Native::isNetworkAvailable() ? "true" : "false", player.c_str(),
                  pageStorageKept() ? "true" : "false", engine::getCurrentLanguageCode().c_str());
    host.state = buffer;
    return host.state.c_str();
}

// The browser's Back gesture, caught by the page.
EMSCRIPTEN_KEEPALIVE void kestomar_press_back()
{
    if (s_Host != nullptr && engine::Director::getInstanceIfAlive() != nullptr) {
        host::pressBack();
    }
}

EMSCRIPTEN_KEEPALIVE void kestomar_set_online(int online)
{
    host::setDesktopNetworkUp(online != 0);
}

} // extern "C"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const host::WebParseResult parsed = host::parseWebOptions(args);
    if (!parsed.error.empty()) {
        pageFailed(("Bad address: " + parsed.error).c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(host::webUsage().c_str(), stdout);
        pageFailed(host::webUsage().c_str());
        return 0;
    }
    if (!parsed.ignored.empty()) {
        std::string keys;
        for (const std::string& key : parsed.ignored) {
            keys += (keys.empty() ? "" : ", ") + key;
        }
        pageIgnoredKeys(keys.c_str());
    }
    host::applySharedOptions(parsed.options);

    s_Host = new Host(); // lives as long as the page
    s_Host->options = parsed.options;
    if (!start(*s_Host)) {
        return 1;
    }
    emscripten_set_main_loop(frame, 0, true);
    return 0;
}
