#pragma once

#include "DesktopServices.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A headless director running an empty scene, a save folder of the test's
// own, and the stand-ins uninstalled and every game singleton reset after.
class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Short waits, so that a test runs in well under a second.
    host::DesktopServicesOptions options() const;
    // Steps frames until `done` holds, for at most five seconds of wall clock.
    bool stepUntil(const std::function<bool()>& done);
    engine::HeadlessDriver& driver() { return *m_Driver; }
    // The last logged line containing `text`, or "".
    std::string lastLogged(const std::string& text) const;
    // The threads that logged lines equal to `line`.
    std::vector<std::thread::id> threadsThatLogged(const std::string& line) const;

    std::filesystem::path m_SaveDir;

private:
    std::unique_ptr<engine::HeadlessDriver> m_Driver;
    int m_ThreadSink = 0;
    mutable std::mutex m_Mutex;
    std::vector<std::pair<std::string, std::thread::id>> m_Lines;
};
