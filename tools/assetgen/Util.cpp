/*
 * Shared plumbing for the generator: a name hash, file output, integer formatting and a job pool.
 * The file functions report failure through their return value after printing one line, so a
 * caller running inside a job can record it and carry on. runJobs blocks until its whole list is
 * done, which lets jobs refer to the caller's locals.
 */
#include "Util.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace AssetGen {

uint64_t hashName(std::string_view text)
{
    uint64_t hash = 1469598103934665603ull;
    // Reading bytes as unsigned keeps UTF-8 bytes above 0x7F from being sign-extended, so the hash
    // is the same whether plain char is signed or not.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool makeParentDirs(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) {
        std::fprintf(stderr, "assetgen: cannot create the folder of [%s]: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, std::string_view bytes)
{
    if (!makeParentDirs(path))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check covers both steps: a failed open leaves the stream in a failed state, and the
    // write then does nothing.
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write [%s]\n", path.c_str());
        return false;
    }
    return true;
}

// The format must consume exactly one int, as in "%03d" with 7 giving "007". Results beyond 255
// characters are cut.
std::string formatInt(const char* format, int value)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

void runJobs(std::vector<std::function<void()>>& jobs, unsigned threads)
{
    // Workers claim indices from this counter, so each job runs once and a thread that finishes
    // early takes the next one.
    std::atomic<size_t> nextJob{0};
    auto worker = [&] {
        for (size_t i = nextJob++; i < jobs.size(); i = nextJob++)
            jobs[i]();
    };
    std::vector<std::thread> pool;
    // Counting from 1 leaves a share for the calling thread: 4 threads means 3 spawned plus the
    // caller, and 0 or 1 runs everything on the caller.
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& thread : pool)
        thread.join();
}

} // namespace AssetGen
