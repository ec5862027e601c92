#pragma once

#include "engine/platform/OffscreenSurface.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The game as the program runs it, for the whole-game benchmarks: the drawn
// assets, a fresh save store, the desktop services on the stepped clock, the
// program's own window or an offscreen surface, a started renderer and the
// director drawing through it; large blocks off the heap, the log off stderr.
// Owned by the benchmark's main for its whole run; the save folder goes with it.
struct BenchGame {
    std::unique_ptr<engine::OffscreenSurface> surface;
    std::unique_ptr<engine::SdlWindow> window;
    engine::Renderer renderer;
    std::filesystem::path saves;

    ~BenchGame();
};

// Null after one line on stderr, naming the benchmark, when a part cannot start.
std::unique_ptr<BenchGame> startBenchGame(const char* name, bool inWindow, uint32_t seed);

// The CPU time of the whole process (all threads), in seconds.
double cpuSeconds();
// The value below which a share p (0 to 1) of the values lie, the nearest rank.
double percentile(std::vector<double> values, double p);

// A benchmark's command line: --help prints the usage and exits; `take`
// reads one option (moving i past a value it uses) and says whether it was
// good. False after naming a bad option on stderr with the usage.
bool readOptions(int argc, char** argv, const char* name, const char* usage,
                 const std::function<bool(const std::string& arg, int& i)>& take);
