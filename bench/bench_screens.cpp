// Every screen and overlay a player meets, each opened as the game opens it
// and drawn for a stretch of frames, headless on the offscreen surface or in
// the program's own window (--window; under Xvfb without a display). Pin it
// to cores with taskset to see what fewer cores do.
//
// For each screen, over the drawn frames (every frame drawn and finished
// with glFinish before the next): wall time per frame (median, p99), CPU
// time per frame over all threads, GL draws, pixels covered as a multiple of
// the surface, and whether a clip copied the whole surface into a layer.
// Then the same screen left alone as the program runs it, where a frame that
// would draw the same picture is not drawn: frames drawn of those stepped,
// and CPU time per frame. Last, how far the picture is from the one drawn
// with full-screen dims as given and every scene under an overlay drawn
// whole (Renderer::setFoldDims(false), setCacheBackdrops(false)).
#include "BenchGame.h"
#include "FrameProbe.h"

#include "AppDelegate.h"
#include "Autoplay.h"
#include "DesktopServices.h"
#include "EndLayer.h"
#include "GameLayer.h"
#include "HostHeap.h"
#include "Manager/Stage.h"
#include "Manager/StageManager.h"
#include "Platform/Native.h"
#include "Screen.h"
#include "SettingPage.h"
#include "StageListLayer.h"
#include "StartLayer.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    bool window = false;
    int frames = 180;
    int restFrames = 180;
    std::string only;
};

const char* const Usage = "usage: bench_screens [options]\n"
                          "  --window        draw into the program's own window instead of the offscreen surface\n"
                          "  --frames N      frames drawn and measured on each screen (default 180)\n"
                          "  --rest-frames N frames of each screen left alone afterwards (default 180)\n"
                          "  --screen NAME   only the screens whose name starts with NAME\n";

bool parse(int argc, char** argv, Options& options)
{
    return readOptions(argc, argv, "bench_screens", Usage, [&](const std::string& arg, int& i) {
        const bool hasValue = i + 1 < argc;
        if (arg == "--window") {
            options.window = true;
        } else if ((arg == "--frames" || arg == "--rest-frames") && hasValue) {
            const int value = std::atoi(argv[++i]);
            if (value < 1) {
                return false;
            }
            (arg == "--frames" ? options.frames : options.restFrames) = value;
        } else if (arg == "--screen" && hasValue) {
            options.only = argv[++i];
        } else {
            return false;
        }
        return true;
    });
}

class Bench {
public:
    Bench(engine::Renderer& renderer, engine::SdlWindow* window) : m_Renderer(renderer), m_Window(window) {}

    engine::Director* director() const { return engine::Director::getInstance(); }

    // One frame as the program steps it.
    void frame()
    {
        if (m_Window) {
            m_Window->pollEvents();
        }
        host::stepDesktopServices(std::chrono::microseconds(16667));
        director()->mainLoop(AppDelegate::ForegroundInterval);
        if (m_Window && director()->isFrameDrawn()) {
            m_Window->swapBuffers();
        }
        glFinish();
    }

    // Steps until `screen` shows (at most 10 s), then `settle` seconds more.
    bool reach(autoplay::Screen screen, float settle = 1.5f)
    {
        frame(); // a scene replaced just now runs from the next frame
        for (int i = 0; i < 600 && autoplay::readScreen() != screen; ++i) {
            frame();
        }
        if (autoplay::readScreen() != screen) {
            return false;
        }
        for (int i = 0; i < static_cast<int>(settle * 60.0f); ++i) {
            frame();
        }
        return autoplay::readScreen() == screen;
    }

    // A finger down and up on the node's centre, a few frames apart.
    void tap(const engine::Node* node)
    {
        const engine::Vec2 at = autoplay::centreOf(node);
        director()->handleTouchBegan(0, at);
        frame();
        director()->handleTouchEnded(0, at);
        frame();
    }

    void measure(const char* name, const Options& options)
    {
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> draws;
        std::vector<double> cover;
        uint32_t layerCopies = 0;
        const double surface = static_cast<double>(m_Renderer.getSurfaceWidth()) * m_Renderer.getSurfaceHeight();
        director()->setKeepUnchangedFrames(false);
        for (int i = 0; i < options.frames; ++i) {
            const probe::Counts before = probe::counts();
            const double cpuStart = cpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            frame();
            const auto end = std::chrono::steady_clock::now();
            cpu.push_back((cpuSeconds() - cpuStart) * 1000.0);
            wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            draws.push_back(static_cast<double>(probe::counts().glDraws - before.glDraws));
            cover.push_back(surface > 0.0 ? m_Renderer.getPixelsCovered() / surface : 0.0);
            layerCopies = std::max(layerCopies, m_Renderer.getLayerCopies());
        }
        director()->setKeepUnchangedFrames(true);
        // Left alone: the first frame may still draw (the switch above is no change).
        int drawn = 0;
        const double restStart = cpuSeconds();
        for (int i = 0; i < options.restFrames; ++i) {
            frame();
            drawn += director()->isFrameDrawn() ? 1 : 0;
        }
        const double restCpu = (cpuSeconds() - restStart) * 1000.0 / options.restFrames;
        // The picture with dims drawn as given against the one drawn: most
        // levels apart in a channel, and pixels that differ at all.
        m_Renderer.setFoldDims(false);
        m_Renderer.setCacheBackdrops(false);
        director()->drawScene();
        const std::vector<engine::Color4B> given =
            m_Renderer.readPixels(0, 0, m_Renderer.getSurfaceWidth(), m_Renderer.getSurfaceHeight());
        m_Renderer.setFoldDims(true);
        m_Renderer.setCacheBackdrops(true);
        director()->drawScene();
        const std::vector<engine::Color4B> drawnPicture =
            m_Renderer.readPixels(0, 0, m_Renderer.getSurfaceWidth(), m_Renderer.getSurfaceHeight());
        int most = 0;
        size_t differing = 0;
        for (size_t i = 0; i < given.size() && i < drawnPicture.size(); ++i) {
            const engine::Color4B& a = given[i];
            const engine::Color4B& b = drawnPicture[i];
            const int d =
                std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            most = std::max(most, d);
            differing += d > 0 ? 1 : 0;
        }
        std::printf("%-22s %7.2f %7.2f %7.2f %6.0f %7.2f %5s %6d/%-4d %7.3f %4d %8zu\n", name, percentile(wall, 0.5),
                    percentile(wall, 0.99), percentile(cpu, 0.5), percentile(draws, 0.5), percentile(cover, 0.5),
                    layerCopies > 0 ? "yes" : "no", drawn, options.restFrames, restCpu, most, differing);
        std::fflush(stdout);
    }

private:
    engine::Renderer& m_Renderer;
    engine::SdlWindow* m_Window;
};

// Every stage open and every tip seen, so any screen opens straight away.
void storeProgress()
{
    engine::UserDefault& store = engine::UserDefault::getInstance();
    for (const Stage* stage : StageManager::getInstance()->getStages()) {
        const std::string prefix = "stage_" + std::to_string(stage->sn);
        store.setBoolForKey(prefix + "_lock_state", true);
        store.setBoolForKey(prefix + "_tip_showed", stage->sn != 1);
        store.setIntegerForKey(prefix + "_1x_star_count", 2);
    }
    store.setBoolForKey("speed_mode_unlock", true);
    store.setBoolForKey("slow_mode_unlock", true);
    store.setBoolForKey("slow_mode_tip_showed", true);
    store.setIntegerForKey("coin", 4321);
    store.flush();
}

Stage* stageBySn(int sn)
{
    for (Stage* stage : StageManager::getInstance()->getStages()) {
        if (stage->sn == sn) {
            return stage;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        return 2;
    }
    const std::unique_ptr<BenchGame> started = startBenchGame("bench_screens", options.window, 1);
    if (!started) {
        return 1;
    }
    const std::unique_ptr<engine::SdlWindow>& window = started->window;
    engine::Renderer& renderer = started->renderer;
    renderer.setCountPixels(true);
    AppDelegate app;
    engine::Director* director = engine::Director::getInstance();
    app.applicationDidFinishLaunching();
    storeProgress();
    Bench bench(renderer, window.get());

    using autoplay::Screen;
    // A stage as the buff page starts it: its timeline made, then the play scene.
    auto startStage = [&](int sn) {
        Stage* stage = stageBySn(sn);
        StageManager::getInstance()->createStageDataByStage(stage);
        director->resume(); // a pause overlay left behind paused the director
        director->replaceScene(GameLayer::createScene(stage));
    };
    auto play = [&](int sn) -> GameLayer* {
        startStage(sn);
        return bench.reach(Screen::Playing, 0.5f) ? autoplay::findGameLayer() : nullptr;
    };
    auto stageList = [&](int sn) {
        director->replaceScene(StageListLayer::createScene(false, false, stageBySn(sn), false, false, false));
        return bench.reach(Screen::AreaPage);
    };
    struct Visit {
        std::string name;
        std::function<bool()> open;
    };
    std::vector<Visit> visits;
    visits.push_back({"start", [&] {
                          director->replaceScene(StartLayer::createScene());
                          return bench.reach(Screen::Start);
                      }});
    StageManager* stages = StageManager::getInstance();
    for (int i = 0; i < stages->getAreaCount(); ++i) {
        const Area* area = stages->getAreaByIndex(i);
        for (const Stage* stage : stages->getStages()) {
            if (stage->areaSn == area->sn) {
                const int sn = stage->sn;
                visits.push_back({"stage list area " + std::to_string(area->sn), [&, sn] { return stageList(sn); }});
                break;
            }
        }
    }
    visits.push_back(
        {"buff page", [&] { return autoplay::openBuffPage(25, Speed1x) && bench.reach(Screen::BuffPage); }});
    // The settings page, opened from the stage list as a finger does; null if it did not open.
    auto openSettings = [&]() -> SettingPage* {
        if (!stageList(1)) {
            return nullptr;
        }
        bench.tap(autoplay::findStageList()->getSettingButton());
        return bench.reach(Screen::Settings) ? autoplay::findStageList()->getSettingPage() : nullptr;
    };
    visits.push_back({"settings", [&] { return openSettings() != nullptr; }});
    visits.push_back({"tips chooser", [&] {
                          SettingPage* page = openSettings();
                          if (page == nullptr) {
                              return false;
                          }
                          page->tip(nullptr);
                          return bench.reach(Screen::TipChooser);
                      }});
    visits.push_back({"credits", [&] {
                          SettingPage* page = openSettings();
                          if (page == nullptr) {
                              return false;
                          }
                          page->credit(nullptr);
                          return bench.reach(Screen::Credits);
                      }});
    visits.push_back({"speed tip", [&] {
                          director->replaceScene(
                              StageListLayer::createScene(false, false, stageBySn(1), false, false, true));
                          return bench.reach(Screen::SpeedModeTip);
                      }});
    visits.push_back({"tips before play", [&] {
                          startStage(1);
                          return bench.reach(Screen::PlayTips);
                      }});
    visits.push_back({"play stage 25", [&] { return play(25) != nullptr; }});
    visits.push_back({"pause", [&] {
                          GameLayer* game = play(25);
                          if (game == nullptr) {
                              return false;
                          }
                          game->pause(nullptr);
                          return bench.reach(Screen::Paused);
                      }});
    visits.push_back({"game over", [&] {
                          GameLayer* game = play(2);
                          if (game == nullptr) {
                              return false;
                          }
                          game->gameOver();
                          return bench.reach(Screen::GameOver);
                      }});
    visits.push_back({"victory", [&] {
                          GameLayer* game = play(2);
                          if (game == nullptr) {
                              return false;
                          }
                          game->gameWin();
                          return bench.reach(Screen::Victory);
                      }});
    visits.push_back({"ending", [&] {
                          director->replaceScene(EndLayer::createScene());
                          return bench.reach(Screen::Ending);
                      }});

    std::printf("screens, %s %dx%d; frame and cpu in ms; at rest: frames drawn of those stepped, cpu ms a frame;\n"
                "look: most levels folded dims and overlay backdrops change a channel by, and the pixels changed\n",
                window ? "window" : "headless", renderer.getSurfaceWidth(), renderer.getSurfaceHeight());
    std::printf("%-22s %7s %7s %7s %6s %7s %5s %11s %7s %4s %8s\n", "screen", "median", "p99", "cpu", "draws", "pixels",
                "layer", "rest drawn", "rest cpu", "look", "pixels");
    int status = 0;
    for (const Visit& visit : visits) {
        if (!options.only.empty() && visit.name.rfind(options.only, 0) != 0) {
            continue;
        }
        if (!visit.open()) {
            std::printf("%-22s did not open (on %s)\n", visit.name.c_str(),
                        autoplay::screenName(autoplay::readScreen()));
            status = 1;
            continue;
        }
        bench.measure(visit.name.c_str(), options);
    }

    director->end();
    director->mainLoop(AppDelegate::ForegroundInterval);
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    director->setRenderer(nullptr, nullptr);
    host::uninstallDesktopServices();
    engine::Director::destroyInstance();
    engine::UserDefault::getInstance().close();
    return status;
}
