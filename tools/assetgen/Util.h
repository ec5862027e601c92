#pragma once
// Small helpers shared by the generator: a seeded random source that gives
// the same numbers on every machine, file writing, and a job pool.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace AssetGen {

// xorshift64*: the standard library's distributions differ between
// implementations, and every run must draw the same pictures.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_State(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next()
    {
        m_State ^= m_State >> 12;
        m_State ^= m_State << 25;
        m_State ^= m_State >> 27;
        return m_State * 2685821657736338717ull;
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t m_State;
};

uint64_t hashName(std::string_view text);

// Creates the parent folders; false (and one line on stderr) on failure.
bool writeFile(const std::string& path, std::string_view bytes);
bool makeParentDirs(const std::string& path);

std::string formatInt(const char* format, int value);

// Runs every job on a few threads; each job writes its own files, so the
// order in which they finish does not change the output.
void runJobs(std::vector<std::function<void()>>& jobs, unsigned threads);

} // namespace AssetGen
