// The real play frame: the game as `kestomar` runs it (the same application
// object, services and scenes), one fixed stage and seed played by the
// built-in player, every frame drawn and finished (glFinish) before the next.
// Headless on the offscreen surface, or in a window (--window; under Xvfb
// without a display). Pin it to cores with taskset to see what fewer cores do.
//
// Figures over the measured play frames: wall time per frame (median, p90,
// p99, max), CPU time per frame summed over all threads (the rasteriser's
// included), GL draws counted at the GL entry points beside the renderer's
// batches, quads, pixels covered as a multiple of the screen (from the
// geometry drawn, so an estimate of the overdraw), heap allocations per
// frame by the program itself (outside GL calls, on the main thread; see
// probe/FrameProbe.h) and by the driver, and the peak resident memory.
#include "BenchGame.h"
#include "FrameProbe.h"

#include "AppDelegate.h"
#include "Autoplay.h"
#include "DesktopServices.h"
#include "HostHeap.h"
#include "Platform/Native.h"

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Values from the command line. The defaults are repeated by hand in Usage, so change both
// together. skip and seconds are play time, which advances by a fixed step per frame, not time on
// the clock.
struct Options {
    int stage = 25;
    uint32_t seed = 1;
    double skip = 0.0;
    double seconds = 30.0;
    bool window = false;
    bool perSecond = false;
    bool traceAllocations = false;
    bool memory = false;
    // Empty means that no picture is saved.
    std::string screenshot;
};

const char* const Usage =
    "usage: bench_game [options]\n"
    "  --stage N       stage played (default 25), from its buff page at 1x\n"
    "  --seed N        seed of the random source (default 1)\n"
    "  --skip S        seconds of play before measuring, played without drawing (default 0)\n"
    "  --seconds S     seconds of play measured (default 30; the stage may end sooner)\n"
    "  --window        draw into an SDL window instead of the offscreen surface\n"
    "  --per-second    also print one line per second of play (to find quiet and busy stretches)\n"
    "  --trace-allocations  print a backtrace of every allocation of the program in the measured frames\n"
    "  --memory        print the resident memory each time its peak grows, with the textures cached then\n"
    "  --screenshot F  save the last frame drawn as PNG (to compare pictures between builds)\n";

bool parse(int argc, char** argv, Options& options)
{
    return readOptions(argc, argv, "bench_game", Usage, [&](const std::string& arg, int& i) {
        const bool hasValue = i + 1 < argc;
        auto number = [&](double& out) {
            if (!hasValue) {
                return false;
            }
            char* end = nullptr;
            errno = 0;
            out = std::strtod(argv[++i], &end);
            return errno == 0 && end != argv[i] && *end == '\0' && out >= 0.0;
        };
        double value = 0.0;
        if (arg == "--window") {
            options.window = true;
        } else if (arg == "--per-second") {
            options.perSecond = true;
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else if (arg == "--memory") {
            options.memory = true;
        } else if (arg == "--trace-allocations") {
            options.traceAllocations = true;
        } else if (arg == "--stage" && number(value) && value >= 1.0 && value <= 27.0) {
            options.stage = static_cast<int>(value);
        } else if (arg == "--seed" && number(value)) {
            options.seed = static_cast<uint32_t>(value);
        } else if (arg == "--skip" && number(value)) {
            options.skip = value;
        } else if (arg == "--seconds" && number(value) && value > 0.0) {
            options.seconds = value;
        } else {
            return false;
        }
        return true;
    });
}

// Figures of one measured frame of play. afterFrame in main fills one such object again for every
// frame and stores a copy, so a field added here must be set there too, or it keeps its default.
struct Frame {
    double wallMs = 0.0;
    double cpuMs = 0.0;
    // Play time at the end of the frame, counted from the start of play, skipped stretch included.
    double playSecond = 0.0;
    uint32_t batches = 0;
    uint32_t glDraws = 0;
    uint32_t quads = 0;
    double coverage = 0.0;
    uint64_t ownAllocations = 0;
    uint64_t driverAllocations = 0;
};

// Screens of pixels the batched quads cover: the area of every quad drawn,
// in pixels, over the surface's.
double coverage(const engine::Renderer& renderer)
{
    // For a 640 x 1136 surface this is 727,040 pixels, so 1,454,080 covered pixels count as 2.0
    // screens. A surface without size gives 0 instead of a division by zero.
    const double screen = static_cast<double>(renderer.getSurfaceWidth()) * renderer.getSurfaceHeight();
    return screen > 0.0 ? renderer.getPixelsCovered() / screen : 0.0;
}

// Prints the summary over all measured frames. Each figure is first pulled out into a column of
// its own and then ranked alone, so the median wall time and the median CPU time may come from
// different frames.
void report(const char* title, const std::vector<Frame>& frames)
{
    if (frames.empty()) {
        std::printf("%s: no frames of play were measured\n", title);
        return;
    }
    // Converts every field to double, so that counts and times go through the same percentile
    // function.
    auto column = [&frames](auto field) {
        std::vector<double> values;
        values.reserve(frames.size());
        for (const Frame& f : frames) {
            values.push_back(static_cast<double>(field(f)));
        }
        return values;
    };
    const auto wall = column([](const Frame& f) { return f.wallMs; });
    const auto cpu = column([](const Frame& f) { return f.cpuMs; });
    const auto batches = column([](const Frame& f) { return f.batches; });
    const auto draws = column([](const Frame& f) { return f.glDraws; });
    const auto quads = column([](const Frame& f) { return f.quads; });
    const auto cover = column([](const Frame& f) { return f.coverage; });
    const auto own = column([](const Frame& f) { return f.ownAllocations; });
    const auto driver = column([](const Frame& f) { return f.driverAllocations; });
    // The total shows what a median hides: three allocating frames among 1,800 leave the median at
    // 0.
    double ownTotal = 0.0;
    for (double v : own) {
        ownTotal += v;
    }
    std::printf("%s: %zu frames of play\n", title, frames.size());
    std::printf("  frame ms     median %.2f  p90 %.2f  p99 %.2f  max %.2f  (budget 16.67)\n", percentile(wall, 0.5),
                percentile(wall, 0.9), percentile(wall, 0.99), percentile(wall, 1.0));
    std::printf("  cpu ms/frame median %.2f  p90 %.2f  p99 %.2f  (all threads)\n", percentile(cpu, 0.5),
                percentile(cpu, 0.9), percentile(cpu, 0.99));
    std::printf("  batches      median %.0f  max %.0f;  GL draws median %.0f  max %.0f\n", percentile(batches, 0.5),
                percentile(batches, 1.0), percentile(draws, 0.5), percentile(draws, 1.0));
    std::printf("  quads        median %.0f  max %.0f;  pixels covered median %.2f  max %.2f screens\n",
                percentile(quads, 0.5), percentile(quads, 1.0), percentile(cover, 0.5), percentile(cover, 1.0));
    std::printf("  allocations per frame: own median %.0f  max %.0f  (%.0f in all);  driver median %.0f  max %.0f\n",
                percentile(own, 0.5), percentile(own, 1.0), ownTotal, percentile(driver, 0.5), percentile(driver, 1.0));
}

// Groups neighbouring frames that share the whole part of playSecond, and so relies on frames
// being in play order. The first frame of a group always matches itself, so end moves past begin
// and the outer loop advances.
void reportPerSecond(const std::vector<Frame>& frames)
{
    size_t begin = 0;
    while (begin < frames.size()) {
        const int second = static_cast<int>(frames[begin].playSecond);
        size_t end = begin;
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> quads;
        for (; end < frames.size() && static_cast<int>(frames[end].playSecond) == second; ++end) {
            wall.push_back(frames[end].wallMs);
            cpu.push_back(frames[end].cpuMs);
            quads.push_back(frames[end].quads);
        }
        std::printf("  second %3d: frame median %.2f  max %.2f ms, cpu median %.2f ms, quads %.0f\n", second,
                    percentile(wall, 0.5), percentile(wall, 1.0), percentile(cpu, 0.5), percentile(quads, 0.5));
        begin = end;
    }
}

// Two "Name: N kB" fields of a /proc file, in MiB (0 where one is missing).
std::pair<double, double> procFieldsMiB(const char* path, const char* first, const char* second)
{
    // A file that cannot be opened leaves both values at 0 as well.
    std::pair<double, double> values{0.0, 0.0};
    if (FILE* file = std::fopen(path, "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file)) {
            const char* colon = std::strchr(line, ':');
            if (colon == nullptr) {
                continue;
            }
            // The whole text before the colon is compared, so a longer field name that merely
            // starts the same is not taken.
            const std::string name(line, static_cast<size_t>(colon - line));
            // strtod skips the blanks and stops at the unit: "VmRSS:   20480 kB" gives 20.0.
            const double mib = std::strtod(colon + 1, nullptr) / 1024.0;
            if (name == first) {
                values.first = mib;
            } else if (name == second) {
                values.second = mib;
            }
        }
        std::fclose(file);
    }
    return values;
}

// What is resident at the end of the run: the cached textures' texels (held
// by the driver), the heap, and mapped files (the driver's code among them).
void printMemory()
{
    // File-backed memory is taken as the resident total minus the anonymous part. main calls this
    // before it empties the texture cache, since the list would be empty afterwards.
    const auto [rss, anonymous] = procFieldsMiB("/proc/self/smaps_rollup", "Rss", "Anonymous");
    const engine::TextureCache* textures = engine::TextureCache::getInstance();
    std::printf("  resident now %.1f MiB: anonymous %.1f (of it %.1f in %zu cached textures), files %.1f\n", rss,
                anonymous, static_cast<double>(textures->getTextureBytes()) / (1024.0 * 1024.0),
                textures->getTextureCount(), rss - anonymous);
    textures->forEachTexture([](const engine::Texture& texture) {
        // Reckons four bytes for each texel, whatever the texture's format: 1024 x 1024 is 4 MiB,
        // and 512 x 256, at 0.5 MiB, is just large enough to be listed.
        const double mib = texture.getPixelsWide() * texture.getPixelsHigh() * 4.0 / (1024.0 * 1024.0);
        if (mib >= 0.5) {
            std::printf("    %5.1f MiB %s\n", mib, texture.getPath().c_str());
        }
    });
}

// Peak and current resident memory in MiB.
std::pair<double, double> residentMemory()
{
    // The peak is the kernel's own high-water mark, so a rise between two calls is seen even if
    // the memory has been given back since.
    return procFieldsMiB("/proc/self/status", "VmHWM", "VmRSS");
}

// One line when the peak has grown by a MiB or more since the last line.
void reportPeakGrowth(const char* when, double& lastPeak)
{
    const auto [peak, now] = residentMemory();
    // lastPeak belongs to the caller and moves only when a line is printed, so small steps add up:
    // after a line at 100.0, a peak of 100.6 is silent and 101.1 prints.
    if (peak < lastPeak + 1.0) {
        return;
    }
    lastPeak = peak;
    const engine::TextureCache* textures = engine::TextureCache::getInstance();
    std::printf("  memory %s: peak %.1f MiB, now %.1f, %zu textures of %.1f MiB\n", when, peak, now,
                textures->getTextureCount(), static_cast<double>(textures->getTextureBytes()) / (1024.0 * 1024.0));
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        return 2;
    }
    const std::unique_ptr<BenchGame> game = startBenchGame("bench_game", options.window, options.seed);
    if (!game) {
        return 1;
    }
    const std::unique_ptr<engine::SdlWindow>& window = game->window;
    engine::Renderer& renderer = game->renderer;
    AppDelegate app;
    engine::Director* director = engine::Director::getInstance();
    // Every frame is drawn and its fill counted: this measures drawing.
    director->setKeepUnchangedFrames(false);
    renderer.setCountPixels(true);
    double lastPeak = 0.0;
    if (options.memory) {
        reportPeakGrowth("before the game", lastPeak);
    }
    app.applicationDidFinishLaunching();
    if (!autoplay::openBuffPage(options.stage, Speed1x)) {
        std::fprintf(stderr, "bench_game: no stage %d\n", options.stage);
        return 1;
    }
    director->mainLoop(AppDelegate::ForegroundInterval);
    if (options.memory) {
        reportPeakGrowth("on the buff page", lastPeak);
    }
    int frameNumber = 0;

    std::vector<Frame> frames;
    frames.reserve(static_cast<size_t>((options.seconds + 1.0) * 60.0));
    double playSeconds = 0.0;
    Frame current;
    std::chrono::steady_clock::time_point wallStart;
    double cpuStart = 0.0;
    probe::Counts countsStart;

    autoplay::AutoplayOptions play;
    play.from = options.stage;
    play.until = options.stage;
    play.drawEvery = 1;
    // Play before the measured stretch goes undrawn, which is quicker, but
    // for its last second, in which the driver makes what those frames draw.
    // The screens before play are drawn as a player sees them: the driver
    // lets the pictures of a screen that has gone only when it draws again.
    bool playStarted = false;
    play.drawFrame = [&] { return !playStarted || playSeconds + 1.0 > options.skip; };
    play.out = stderr;
    play.beforeFrame = [&] {
        if (window) {
            window->pollEvents();
        }
        probe::watchThisThread(true);
        probe::traceOwnAllocations(options.traceAllocations &&
                                   playSeconds + AppDelegate::ForegroundInterval > options.skip);
        countsStart = probe::counts();
        cpuStart = cpuSeconds();
        wallStart = std::chrono::steady_clock::now();
    };
    play.afterFrame = [&](bool playing) {
        if (window) {
            window->swapBuffers();
        }
        glFinish();
        const auto wallEnd = std::chrono::steady_clock::now();
        const double cpuEnd = cpuSeconds();
        const probe::Counts countsEnd = probe::counts();
        probe::watchThisThread(false);
        probe::traceOwnAllocations(false);
        ++frameNumber;
        if (options.memory) {
            char when[64];
            std::snprintf(when, sizeof when, "after frame %d (%s)", frameNumber, playing ? "playing" : "not playing");
            reportPeakGrowth(when, lastPeak);
        }
        if (!playing) {
            if (options.traceAllocations && countsEnd.ownAllocations > countsStart.ownAllocations) {
                std::fprintf(stderr, "probe: a frame out of play made the %llu allocations above\n",
                             static_cast<unsigned long long>(countsEnd.ownAllocations - countsStart.ownAllocations));
            }
            return true;
        }
        playStarted = true;
        playSeconds += AppDelegate::ForegroundInterval;
        if (playSeconds <= options.skip) {
            return true;
        }
        current.wallMs = std::chrono::duration<double, std::milli>(wallEnd - wallStart).count();
        current.cpuMs = (cpuEnd - cpuStart) * 1000.0;
        current.playSecond = playSeconds;
        current.batches = renderer.getDrawCalls();
        current.quads = renderer.getQuadsDrawn();
        current.coverage = coverage(renderer);
        current.glDraws = static_cast<uint32_t>(countsEnd.glDraws - countsStart.glDraws);
        current.ownAllocations = countsEnd.ownAllocations - countsStart.ownAllocations;
        current.driverAllocations = countsEnd.driverAllocations - countsStart.driverAllocations;
        frames.push_back(current);
        if (options.traceAllocations && current.ownAllocations > 0) {
            std::fprintf(stderr, "probe: the frame at play second %.2f made the %llu allocations above\n", playSeconds,
                         static_cast<unsigned long long>(current.ownAllocations));
        }
        return playSeconds < options.skip + options.seconds;
    };
    const int status = autoplay::runAutoplay(play);

    if (!options.screenshot.empty() && !renderer.savePNG(options.screenshot)) {
        std::fprintf(stderr, "bench_game: could not write the screenshot %s\n", options.screenshot.c_str());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char title[160];
    std::snprintf(title, sizeof(title), "stage %d, seed %u, %s %dx%d, play seconds %.0f to %.0f", options.stage,
                  options.seed, window ? "window" : "headless", renderer.getSurfaceWidth(), renderer.getSurfaceHeight(),
                  options.skip, options.skip + options.seconds);
    report(title, frames);
    std::printf("  peak resident memory %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    printMemory();
    if (options.perSecond) {
        reportPerSecond(frames);
    }

    director->end();
    director->mainLoop(AppDelegate::ForegroundInterval);
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    director->setRenderer(nullptr, nullptr);
    host::uninstallDesktopServices();
    engine::Director::destroyInstance();
    engine::UserDefault::getInstance().close();
    return status == 0 && !frames.empty() ? 0 : 1;
}
