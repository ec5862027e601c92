#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What the fuzz targets share: a scratch folder, the game's data files in a
// copy of the generated asset tree, and a GL context for code that makes
// textures. Every target keeps these for the whole run, as libFuzzer calls
// it over and over in one process.
namespace FuzzSupport {

std::string_view bytesOf(const uint8_t* data, size_t size);

// A folder of its own under a memory file system where there is one, removed at exit.
const std::filesystem::path& scratch();
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// Keeps the debug log (one line per cell read) from drowning the run;
// errors still go to stderr. KESTOMAR_FUZZ_VERBOSE in the environment keeps it all.
void quietLog();

// Opens a small offscreen GL context once, with Mesa single-threaded.
bool ensureGlContext();

// A copy of the generated asset tree, made once, set as the asset root.
// Empty when the tree cannot be found (KESTOMAR_FUZZ_RES or the build's res/).
const std::filesystem::path& assetCopy();

} // namespace FuzzSupport
