// Start-up of the program: from process start to the first drawn frame of
// the start screen, headless, as a whole process (launch, one frame,
// screenshot-free exit). The figure is an upper bound: it includes exit.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool runOnce(const std::string& saveDir)
{
    const pid_t child = fork();
    if (child == 0) {
        execl(KESTOMAR_PROGRAM, KESTOMAR_PROGRAM, "--headless", "--frames", "1", "--save-dir", saveDir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_StartToFirstFrame(benchmark::State& state)
{
    const std::string saveDir =
        (std::filesystem::temp_directory_path() / ("kestomar_bench_startup_" + std::to_string(getpid()))).string();
    runOnce(saveDir); // a warm page cache, as a player's second start has
    for (auto _ : state) {
        if (!runOnce(saveDir)) {
            state.SkipWithError("the program failed to start");
            break;
        }
    }
    std::filesystem::remove_all(saveDir);
    state.counters["goal_ms"] = 300;
}

} // namespace

BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

BENCHMARK_MAIN();
