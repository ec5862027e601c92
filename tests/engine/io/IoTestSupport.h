/*
 * Helpers for the io tests that tie a resource to a scope: a temporary folder on disk and a sink
 * for log lines. Both acquire it in the constructor and give it back in the destructor.
 */
#pragma once

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
