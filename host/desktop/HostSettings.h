#pragma once
// What the desktop host remembers between runs, apart from the game's own
// store: a small text file of key=value lines in the save folder.
#include <string>

namespace host {

struct HostSettings {
    bool fullscreen = false;

    static constexpr const char* FileName = "host_settings.txt";

    // The defaults when the file is missing or unreadable; unknown lines are skipped.
    static HostSettings load(const std::string& folder);
    // False (and one line on stderr) when the file cannot be written.
    bool save(const std::string& folder) const;
};

} // namespace host
