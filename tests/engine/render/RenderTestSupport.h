/*
 * Fixtures and helpers for tests that draw for real and read the pixels back. RenderTest sets up a
 * temporary asset root, a log sink, an offscreen surface and a renderer; a test writes its
 * pictures with writePng(), draws a node tree with render() and compares pixel() with a colour
 * through near(). DirectorRenderTest adds a headless driver and lets the director draw through the
 * same renderer. Teardown runs against the order of setup, since GL objects need the surface's
 * context. A fixture that extends SetUp() or TearDown() has to call its base's as well.
 */
#pragma once

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/GLCheck.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rendertest {

inline constexpr engine::Color4B Black{0, 0, 0, 255};
inline constexpr engine::Color4B White{255, 255, 255, 255};
inline constexpr engine::Color4B Red{255, 0, 0, 255};
inline constexpr engine::Color4B Green{0, 255, 0, 255};
inline constexpr engine::Color4B Blue{0, 0, 255, 255};
inline constexpr engine::Color4B Yellow{255, 255, 0, 255};
// Unlike Black it has alpha 0, and near() compares alpha too, so the two do not match.
inline constexpr engine::Color4B Clear{0, 0, 0, 0};

// Pixel (x, y) with y counted from the top row of the image.
using PixelFunction = std::function<engine::Color4B(int x, int y)>;

// An offscreen surface with a renderer on it, an asset root in a fresh
// temporary folder, and the log lines written meanwhile. A surface that
// cannot be made fails the test: these tests never skip.
class RenderTest : public ::testing::Test {
protected:
    static constexpr int Width = 100;
    static constexpr int Height = 100;

    void SetUp() override
    {
        // TearDown() does not switch this back, so it stays on for the tests that follow.
        engine::gl::setErrorsFatal(true);
        std::string pattern = (std::filesystem::temp_directory_path() / "kestomar-render-XXXXXX").string();
        // mkdtemp() replaces the six X's in place, so the pattern holds the folder's real name
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Root = pattern;
        m_PreviousRoot = engine::FileUtils::getInstance().getAssetRoot();
        engine::FileUtils::getInstance().setAssetRoot(m_Root.string());
        // The sink captures this fixture, so TearDown() has to remove it before the fixture is
        // destroyed.
        m_LogSink = engine::addLogSink([this](engine::LogLevel, const std::string& line) {
            std::lock_guard lock(m_LogMutex);
            m_Log.push_back(line);
        });
        m_Surface = engine::OffscreenSurface::create(Width, Height);
        ASSERT_TRUE(m_Surface) << "no offscreen EGL surface: rendering tests need Mesa's EGL (libegl-mesa0)";
        // The renderer is made after the surface, because its init() needs a current GL context.
        m_Renderer = std::make_unique<engine::Renderer>();
        ASSERT_TRUE(m_Renderer->init());
        m_Renderer->setSurfaceSize(Width, Height);
    }

    void TearDown() override
    {
        // GL objects go while the context is still current.
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        // Nodes and other objects the test left to autorelease are let go here, while the renderer
        // and the surface still exist.
        engine::AutoreleasePool::getInstance().drain();
        m_Renderer.reset();
        m_Surface.reset();
        engine::removeLogSink(m_LogSink);
        engine::FileUtils::getInstance().setAssetRoot(m_PreviousRoot);
        std::error_code ec;
        // With an error code the call does not throw, so a folder that cannot be removed does not
        // fail the test.
        std::filesystem::remove_all(m_Root, ec);
    }

    engine::Renderer& renderer() { return *m_Renderer; }

    // Writes a PNG below the asset root.
    void writePng(const std::string& path, int width, int height, const PixelFunction& pixel)
    {
        std::vector<engine::Color4B> pixels(static_cast<size_t>(width * height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Rows are stored from the top, as stb expects them: in a picture 3 wide, pixel
                // (2, 1) lands at index 5.
                pixels[static_cast<size_t>(y * width + x)] = pixel(x, y);
            }
        }
        const std::filesystem::path full = m_Root / path;
        std::filesystem::create_directories(full.parent_path());
        // A failed assertion returns from this helper only, so the test is marked as failed but
        // its body goes on.
        ASSERT_TRUE(stbi_write_png(full.string().c_str(), width, height, 4, pixels.data(), width * 4));
    }

    void writeSolidPng(const std::string& path, int width, int height, engine::Color4B color)
    {
        writePng(path, width, height, [color](int, int) { return color; });
    }

    void writeFile(const std::string& path, const std::string& text)
    {
        const std::filesystem::path full = m_Root / path;
        std::filesystem::create_directories(full.parent_path());
        FILE* file = std::fopen(full.string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    // One frame of `root` on a black background.
    void render(engine::Node* root, engine::Color4F clear = {0.0f, 0.0f, 0.0f, 1.0f})
    {
        // The default clear colour is opaque, so an empty spot reads back as Black, not as Clear.
        m_Renderer->beginFrame(clear);
        root->visit(*m_Renderer, engine::AffineTransform::identity());
        m_Renderer->endFrame();
    }

    // The pixel whose centre is (x + 0.5, y + 0.5) in design units (y up).
    engine::Color4B pixel(int x, int y) { return m_Renderer->readPixel(x, y); }

    // Counts lines, not occurrences: a line that holds the text twice adds one, and an empty text
    // matches each line.
    size_t countLogged(const std::string& text) const
    {
        std::lock_guard lock(m_LogMutex);
        size_t n = 0;
        for (const std::string& line : m_Log) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    const std::filesystem::path& root() const { return m_Root; }

private:
    std::filesystem::path m_Root;
    std::string m_PreviousRoot;
    int m_LogSink = 0;
    // Shared by the sink and countLogged(); mutable so that the const method can lock it.
    mutable std::mutex m_LogMutex;
    std::vector<std::string> m_Log;
    std::unique_ptr<engine::OffscreenSurface> m_Surface;
    // Declared after the surface, so it is also destroyed first if the members go without
    // TearDown().
    std::unique_ptr<engine::Renderer> m_Renderer;
};

// A render test whose director draws its frames through the renderer
// (Renderer::drawSceneFrame), stepped by a headless driver; "square.png"
// is a white 20x20 picture.
class DirectorRenderTest : public RenderTest {
protected:
    void SetUp() override
    {
        // Comes first, since the picture needs the asset root and the director needs the renderer.
        RenderTest::SetUp();
        writeSolidPng("square.png", 20, 20, White);
        m_Driver = std::make_unique<engine::HeadlessDriver>();
        director()->setRenderer(&renderer(), &engine::Renderer::drawSceneFrame);
    }

    void TearDown() override
    {
        // The director holds a plain pointer to the renderer, which RenderTest::TearDown()
        // destroys.
        director()->setRenderer(nullptr, nullptr);
        m_Driver.reset();
        RenderTest::TearDown();
    }

    static engine::Director* director() { return engine::Director::getInstance(); }

    std::unique_ptr<engine::HeadlessDriver> m_Driver;
};

inline bool near(const engine::Color4B& a, const engine::Color4B& b, int tolerance = 2)
{
    // The channels are widened to int before subtracting, so 0 - 255 gives -255 and does not wrap.
    // The tolerance is inclusive: by default 253 matches 255 and 252 does not.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

inline std::string describe(const engine::Color4B& c)
{
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

} // namespace rendertest
