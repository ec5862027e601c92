#include "DesktopServicesTest.h"

#include "GameSingletons.h"
#include "Manager/StatusManager.h"
#include "Platform/Native.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"

#include <unistd.h>

#include <chrono>

void DesktopServicesTest::SetUp()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id and both test names keep tests that run side by side out of each other's
    // folders.
    m_SaveDir = std::filesystem::temp_directory_path() /
                ("kestomar_desktop_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(m_SaveDir);
    std::filesystem::create_directories(m_SaveDir);

    m_Driver = std::make_unique<engine::HeadlessDriver>();
    m_ThreadSink = engine::addLogSink([this](engine::LogLevel, const std::string& line) {
        std::lock_guard lock(m_Mutex);
        m_Lines.emplace_back(line, std::this_thread::get_id());
    });
    engine::FileUtils::getInstance().setAssetRoot(m_SaveDir.string());
    GameSingletons::destroyAll();
    m_Driver->runScene(engine::Scene::create());
}

void DesktopServicesTest::TearDown()
{
    host::uninstallDesktopServices();
    GameSingletons::destroyAll();
    engine::removeLogSink(m_ThreadSink);
    m_Driver.reset();
    engine::FileUtils::getInstance().setAssetRoot(".");
    // With an error code the removal reports failure without throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(m_SaveDir, ec);
}

host::DesktopServicesOptions DesktopServicesTest::options() const
{
    host::DesktopServicesOptions o;
    o.saveDir = m_SaveDir.string();
    o.adSeconds = 3.0f;
    o.signInDelay = std::chrono::milliseconds(5);
    return o;
}

bool DesktopServicesTest::stepUntil(const std::function<bool()>& done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < giveUp) {
        // A frame runs before the first check, so that answers waiting for the main thread can be
        // delivered; the sleep gives the other threads time.
        m_Driver->step();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::string DesktopServicesTest::lastLogged(const std::string& text) const
{
    std::lock_guard lock(m_Mutex);
    for (auto it = m_Lines.rbegin(); it != m_Lines.rend(); ++it) {
        if (it->first.find(text) != std::string::npos) {
            return it->first;
        }
    }
    return {};
}

std::vector<std::thread::id> DesktopServicesTest::threadsThatLogged(const std::string& line) const
{
    std::lock_guard lock(m_Mutex);
    std::vector<std::thread::id> threads;
    for (const auto& [text, thread] : m_Lines) {
        // The whole line must match, and a line logged twice gives two entries.
        if (text == line) {
            threads.push_back(thread);
        }
    }
    return threads;
}
