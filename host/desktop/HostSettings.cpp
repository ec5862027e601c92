/*
 * Reads and writes the settings file: load lays its lines over the defaults, and save writes a
 * sibling file and renames it over the old one.
 */
#include "HostSettings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace host {

HostSettings HostSettings::load(const std::string& folder)
{
    HostSettings settings;
    std::ifstream in(std::filesystem::path(folder) / FileName);
    std::string line;
    // A missing file fails the first read, leaving the defaults. Lines must match exactly, and the
    // last match wins.
    while (std::getline(in, line)) {
        if (line == "fullscreen=1") {
            settings.fullscreen = true;
        } else if (line == "fullscreen=0") {
            settings.fullscreen = false;
        }
    }
    return settings;
}

bool HostSettings::save(const std::string& folder) const
{
    const std::filesystem::path path = std::filesystem::path(folder) / FileName;
    const std::filesystem::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "fullscreen=" << (fullscreen ? 1 : 0) << '\n';
        // Flushing first brings buffered write errors out here; a failed open is caught too. The
        // block's end closes the file before the rename.
        if (!out.flush()) {
            std::fprintf(stderr, "kestomar: cannot write %s\n", temporary.string().c_str());
            return false;
        }
    }
    // A run that dies mid-write keeps the old choice rather than half a file.
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::fprintf(stderr, "kestomar: cannot write %s: %s\n", path.string().c_str(), error.message().c_str());
        return false;
    }
    return true;
}

} // namespace host
