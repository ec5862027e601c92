/*
 * Holds the set-up that fuzz targets share across the many calls made in one process. The scratch
 * folder, GL context and asset copy are function-local statics, made at the first call and then
 * reused. The asset copy lives inside the scratch folder, so it is removed along with it.
 */
#include "FuzzSupport.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/OffscreenSurface.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace FuzzSupport {

namespace fs = std::filesystem;

namespace {

struct Scratch {
    fs::path path;
    Scratch()
    {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id keeps parallel runs apart; a leftover folder under a reused id is cleared
        // first.
        path = base / ("kestomar-fuzz-" + std::to_string(getpid()));
        fs::remove_all(path, ec);
        fs::create_directories(path);
    }
    ~Scratch()
    {
        // With an error code, a failed removal cannot throw out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

} // namespace

std::string_view bytesOf(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

const fs::path& scratch()
{
    static Scratch s;
    return s.path;
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void quietLog()
{
    if (std::getenv("KESTOMAR_FUZZ_VERBOSE") != nullptr) {
        return;
    }
    engine::setLogToStderr(false);
    engine::setLogLevel(engine::LogLevel::Warning);
}

bool ensureGlContext()
{
    static std::unique_ptr<engine::OffscreenSurface> surface = [] {
        // The 0 keeps a value already in the environment. Both must be set before the context is
        // created.
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        return engine::OffscreenSurface::create(64, 64);
    }();
    // A failed creation is remembered too, and later calls return false without trying again.
    return surface != nullptr;
}

const fs::path& assetCopy()
{
    static const fs::path copy = [] {
        const char* given = std::getenv("KESTOMAR_FUZZ_RES");
        const fs::path source = given != nullptr ? fs::path(given) : fs::path(KESTOMAR_FUZZ_BUILD_RES);
        std::error_code ec;
        if (!fs::is_regular_file(source / "data" / "en" / "stage_list.csv", ec)) {
            return fs::path();
        }
        const fs::path root = scratch() / "assets";
        fs::create_directories(root);
        fs::copy(source, root / "res", fs::copy_options::recursive, ec);
        return ec ? fs::path() : root;
    }();
    // Done on each call, not just the first, so the root is put back if something changed it in
    // between.
    if (!copy.empty()) {
        engine::FileUtils::getInstance().setAssetRoot(copy.string());
    }
    return copy;
}

} // namespace FuzzSupport
