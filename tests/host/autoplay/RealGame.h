#pragma once

#include "AppDelegate.h"
#include "Autoplay.h"

#include "engine/platform/OffscreenSurface.h"
#include "engine/render/Renderer.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The whole game launched as the program launches it headless: this build's
// asset tree, an offscreen surface, the desktop stand-ins of the platform
// services, a fresh save in memory and the application's own launch.
// Skips when the asset tree has not been built.
class RealGame : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What a tool printed, read back after it returns.
    std::string output() const;
    // The application's entry points, as the program hands them to the tools.
    autoplay::AppHooks hooks();
    int launches() const { return m_Launches; }

    std::FILE* m_Out = nullptr;

private:
    void launch();

    AppDelegate m_App;
    int m_Launches = 0;
    std::unique_ptr<engine::HeadlessDriver> m_Driver;
    std::unique_ptr<engine::OffscreenSurface> m_Surface;
    std::unique_ptr<engine::Renderer> m_Renderer;
};
