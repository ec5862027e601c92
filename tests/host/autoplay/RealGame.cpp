/*
 * Starts the real game on an offscreen surface for the tests that play it, and takes it down
 * again. SetUp prepares assets, renderer and services in that order and then calls launch, which
 * starts the app on the current director. The hooks let the monkey send the app away, bring it
 * back or start it anew within the same process. Much of the state is global, so TearDown has to
 * undo it for the next test.
 */
#include "RealGame.h"

#include "DesktopServices.h"
#include "GameSingletons.h"
#include "Platform/Native.h"
#include "Util/ConstValue.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <filesystem>

namespace {

// Singletons and static flags outlive a test, so this runs both before a launch and after a game.
void resetGame()
{
    GameSingletons::destroyAll();
    ConstValue::IsDebug = false;
    ConstValue::IsInvincible = false;
    ConstValue::IsAdDebug = false;
}

} // namespace

void RealGame::SetUp()
{
    const std::filesystem::path build = KESTOMAR_AUTOPLAY_BUILD_DIR;
    // One file stands for the whole generated tree. Skipping here leaves m_Driver null, which is
    // how TearDown knows that nothing was set up.
    if (!std::filesystem::exists(build / "res" / "data" / "en" / "stage_list.csv")) {
        GTEST_SKIP() << "no generated asset tree in " << build;
    }
    m_Driver = std::make_unique<engine::HeadlessDriver>();
    engine::setLogToStderr(false);
    engine::setLanguageOverride("en");
    // A fixed seed gives the game's own random choices the same start in each test.
    engine::setRandomSeed(1);
    engine::FileUtils::getInstance().setAssetRoot(build.string());
    resetGame();

    m_Surface = engine::OffscreenSurface::create(640, 1136);
    ASSERT_NE(m_Surface, nullptr) << "no offscreen surface";
    m_Renderer = std::make_unique<engine::Renderer>();
    ASSERT_TRUE(m_Renderer->init());
    m_Renderer->setSurfaceSize(640, 1136);

    Native::loadServicesConfig();
    host::DesktopServicesOptions services;
    services.adSeconds = 2.0f;
    services.signInDelay = std::chrono::milliseconds(1);
    // On the tools' clock, as the program runs them.
    host::useSteppedServicesClock(true);
    ASSERT_TRUE(host::installDesktopServices(services));
    launch();
    m_Out = std::tmpfile();
}

void RealGame::launch()
{
    // The director is fetched on each launch, because a relaunch has destroyed the previous one.
    // Its successor knows neither size nor renderer, so both are set before the app starts.
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(640.0f, 1136.0f);
    director->setRenderer(m_Renderer.get(), &engine::Renderer::drawSceneFrame);
    m_App.applicationDidFinishLaunching();
    director->mainLoop(AppDelegate::ForegroundInterval);
    // Lets a test see that the app was really started again: the count then exceeds 1.
    ++m_Launches;
}

autoplay::AppHooks RealGame::hooks()
{
    // The hooks hold this fixture by pointer and must not be used after it is gone.
    autoplay::AppHooks hooks;
    hooks.enterBackground = [this] { m_App.applicationDidEnterBackground(); };
    hooks.enterForeground = [this] { m_App.applicationWillEnterForeground(); };
    // The process lives on, as a phone keeps it: only the director is new.
    hooks.relaunch = [this] {
        engine::Director::destroyInstance();
        launch();
        return true;
    };
    return hooks;
}

void RealGame::TearDown()
{
    if (!m_Driver) {
        return;
    }
    host::uninstallDesktopServices();
    host::useSteppedServicesClock(false);
    engine::Director::getInstance()->end();
    // The director lets go of the renderer here, before m_Renderer is destroyed below.
    engine::Director::getInstance()->setRenderer(nullptr, nullptr);
    // Pooled opponents and scenery hold textures: they go while the context lives.
    resetGame();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::AutoreleasePool::getInstance().drain();
    m_Renderer.reset();
    m_Surface.reset();
    m_Driver.reset();
    engine::setLanguageOverride("");
    engine::setLogToStderr(true);
    engine::FileUtils::getInstance().setAssetRoot(".");
    // The file is opened last in SetUp, so an assertion that failed earlier leaves it null.
    if (m_Out != nullptr) {
        std::fclose(m_Out);
    }
}

std::string RealGame::output() const
{
    std::string text;
    // Reading runs to the end of the file, so the next run's text is added after what is already
    // there.
    std::rewind(m_Out);
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), m_Out) != nullptr) {
        text += buffer;
    }
    return text;
}
