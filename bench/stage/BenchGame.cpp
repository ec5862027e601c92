/*
 * Brings the game up inside a benchmark process and gives the benchmarks their shared measuring
 * and option helpers. startBenchGame works in a fixed order: assets, random seed, an empty save
 * store, desktop services, a window or offscreen surface, then the renderer, which is handed to
 * the director. The first step found to fail prints its reason and returns null. The director
 * keeps a pointer to the renderer inside the returned object, so that object must outlive the
 * director's use of it.
 */
#include "BenchGame.h"

#include "DesktopServices.h"
#include "HostHeap.h"
#include "Platform/Native.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace fs = std::filesystem;

BenchGame::~BenchGame()
{
    if (!saves.empty()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        // Early returns in startBenchGame also come through here.
        std::error_code ignored;
        fs::remove_all(saves, ignored);
    }
}

std::unique_ptr<BenchGame> startBenchGame(const char* name, bool inWindow, uint32_t seed)
{
    host::keepLargeBlocksOffTheHeap();
    engine::setLogToStderr(false);
    const fs::path assets(KESTOMAR_BUILD_ROOT);
    if (!fs::is_regular_file(assets / "res" / "game" / "ingame.plist")) {
        std::fprintf(stderr, "%s: no drawn assets under %s (build the res target)\n", name, (assets / "res").c_str());
        return nullptr;
    }
    engine::FileUtils::getInstance().setAssetRoot(assets.string());
    engine::setRandomSeed(seed);
    auto game = std::make_unique<BenchGame>();
    game->saves = fs::temp_directory_path() / ("kestomar_" + std::string(name) + "_" + std::to_string(getpid()));
    // Process ids get reused, so a folder left by an earlier run could otherwise bring its saves
    // into this one.
    fs::remove_all(game->saves);
    if (!engine::UserDefault::getInstance().openFolder(game->saves.string())) {
        std::fprintf(stderr, "%s: cannot open a save store in %s\n", name, game->saves.c_str());
        return nullptr;
    }
    Native::loadServicesConfig();
    host::DesktopServicesOptions services;
    services.saveDir = game->saves.string();
    host::useSteppedServicesClock(true);
    host::installDesktopServices(services);

    if (inWindow) {
        // The program's own window: as large as fits the screen, in the design proportions.
        engine::SdlWindow::Options windowOptions;
        windowOptions.title = name;
        // With vsync on, a swap could wait for the display and that wait would count as frame
        // time.
        windowOptions.vsync = false;
        game->window = engine::SdlWindow::open(windowOptions);
        if (!game->window) {
            std::fprintf(stderr, "%s: no window (%s); run under xvfb-run or without --window\n", name, SDL_GetError());
            return nullptr;
        }
    } else {
        game->surface = engine::OffscreenSurface::create(640, 1136);
        if (!game->surface) {
            std::fprintf(stderr, "%s: no offscreen EGL surface\n", name);
            return nullptr;
        }
    }
    if (!game->renderer.init()) {
        std::fprintf(stderr, "%s: the renderer failed to start\n", name);
        return nullptr;
    }
    game->renderer.setSurfaceSize(640, 1136);
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(640.0f, 1136.0f);
    director->setRenderer(&game->renderer, &engine::Renderer::drawSceneFrame);
    if (game->window) {
        game->window->updateViewMapping();
    }
    return game;
}

// Sums all threads of the process, so the difference of two readings can exceed the wall time
// between them.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    // Nearest rank: with 180 values, p 0.5 gives 89.5 + 0.5, index 90, and p 0.99 gives 177.71,
    // cut to index 177.
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

bool readOptions(int argc, char** argv, const char* name, const char* usage,
                 const std::function<bool(const std::string& arg, int& i)>& take)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        // An option with a value advances i itself, so the loop's own increment then steps past
        // that value.
        if (!take(arg, i)) {
            std::fprintf(stderr, "%s: bad option or value: %s\n%s", name, arg.c_str(), usage);
            return false;
        }
    }
    return true;
}
