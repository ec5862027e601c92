#pragma once

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace IoTest {

// A fresh folder below the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the trailing X characters in place, so it needs a writable buffer,
        // and pattern holds the real name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "kestomar-io-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_Path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code overload reports failure without throwing, as an exception leaving a
        // destructor would end the program.
        std::filesystem::remove_all(m_Path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_Path; }
    std::string str() const { return m_Path.string(); }

private:
    std::filesystem::path m_Path;
};

// A small file system of its own that can be filled up: a tmpfs mounted on
// a fresh folder (root only; why not is in skipReason()). fill() leaves less
// room than SQLite needs for the shared memory of a store in WAL mode.
class SmallDisk {
public:
    explicit SmallDisk(const char* size = "1m")
    {
        const std::string options = std::string("size=") + size;
        if (::mount("tmpfs", m_Folder.str().c_str(), "tmpfs", 0, options.c_str()) == 0) {
            m_Mounted = true;
        } else {
            m_SkipReason = std::string("cannot mount a small tmpfs to fill (") + std::strerror(errno) +
                           "); run as root on a machine that allows it";
        }
    }
    ~SmallDisk()
    {
        if (m_Mounted) {
            ::umount2(m_Folder.str().c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_Mounted; }
    const std::string& skipReason() const { return m_SkipReason; }
    std::string str() const { return m_Folder.str(); }

    // Writes a filler file until the disk refuses another byte.
    void fill()
    {
        FILE* f = std::fopen(filler().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::string block(512, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        while (std::fwrite("f", 1, 1, f) == 1) {
        }
        std::fclose(f);
    }
    void drain()
    {
        std::error_code ec;
        std::filesystem::remove(filler(), ec);
    }

private:
    std::string filler() const { return m_Folder.str() + "/filler"; }

    TempFolder m_Folder;
    bool m_Mounted = false;
    std::string m_SkipReason;
};

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The sink keeps this pointer, so the object must not be copied or moved and has to
        // unregister before it dies.
        m_Id = engine::addLogSink([this](engine::LogLevel, const std::string& line) {
            std::lock_guard lock(m_Mutex);
            m_Lines.push_back(line);
        });
    }
    ~LogCapture() { engine::removeLogSink(m_Id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Lines;
    }
    void clear()
    {
        std::lock_guard lock(m_Mutex);
        m_Lines.clear();
    }

private:
    int m_Id = 0;
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};

} // namespace IoTest
