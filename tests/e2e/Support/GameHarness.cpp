/*
 * Puts the whole game under a test's control and lets the test look at what is drawn and touch it.
 * SetUp points file access at the built assets, enableRendering hooks a renderer into the shared
 * director, and TearDown unhooks it and empties the shared caches. The pixel checks read the frame
 * drawn last and draw nothing themselves, so a test draws first, for example through saveScreen.
 * Searches walk the running scene's tree, while taps and measurements turn a node's box into
 * screen points through its world transform.
 */
#include "Support/GameHarness.h"

#include "engine/director/Director.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

void GameHarness::SetUp()
{
    GameTest::SetUp();
    const std::filesystem::path build = KESTOMAR_BUILD_DIR;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing asset tree gives
    // this one message.
    ASSERT_TRUE(std::filesystem::exists(build / "res" / "data" / "en" / "stage_list.csv"))
        << "no generated asset tree in " << build << " (build the `res` target)";
    engine::FileUtils::getInstance().setAssetRoot(build.string());
}

void GameHarness::TearDown()
{
    engine::Director* director = engine::Director::getInstance();
    director->end();
    // The director holds a bare pointer to the renderer, so it has to let go before m_Renderer is
    // freed below.
    director->setRenderer(nullptr, nullptr);
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    // Textures die with their GL context; a later test's context must not
    // find stale names in the cache.
    engine::TextureCache::getInstance()->removeAllTextures();
    // The renderer goes before the surface it draws into, the reverse of enableRendering. In a
    // test without rendering both are null and the resets do nothing.
    m_Renderer.reset();
    m_Surface.reset();
    GameTest::TearDown();
}

void GameHarness::useLanguage(const std::string& language)
{
    m_Language = language;
    // The override is set before the reset, so what is built anew afterwards reads the new
    // language.
    engine::setLanguageOverride(language);
    resetSingletons();
}

void GameHarness::enableRendering()
{
    // One pixel per design unit: this is what lets the pixel checks use world coordinates
    // unscaled.
    m_Surface = engine::OffscreenSurface::create(640, 1136);
    ASSERT_NE(m_Surface, nullptr) << "no offscreen surface";
    m_Renderer = std::make_unique<engine::Renderer>();
    ASSERT_TRUE(m_Renderer->init());
    m_Renderer->setSurfaceSize(640, 1136);
    engine::Director::getInstance()->setRenderer(m_Renderer.get(), &engine::Renderer::drawSceneFrame);
}

bool GameHarness::saveScreen(const std::string& name)
{
    // Records no test failure of its own, so the caller has to check the result.
    if (!m_Renderer) {
        return false;
    }
    engine::Director::getInstance()->drawScene();
    const std::filesystem::path folder = std::filesystem::path(KESTOMAR_BUILD_DIR) / "screens";
    std::filesystem::create_directories(folder);
    return m_Renderer->savePNG((folder / (name + ".png")).string());
}

engine::Color4B GameHarness::screenPixel(const engine::Vec2& at) const
{
    if (!m_Renderer) {
        ADD_FAILURE() << "no rendering in this test";
        return {};
    }
    // The casts drop the fraction: (320.5, 567.9) reads pixel (320, 567).
    return m_Renderer->readPixel(static_cast<int>(at.x), static_cast<int>(at.y));
}

float GameHarness::shareOfPixels(const engine::Node* node,
                                 const std::function<bool(const engine::Color4B&)>& test) const
{
    if (!m_Renderer || node == nullptr) {
        ADD_FAILURE() << "no rendering in this test, or no node";
        return 0.0f;
    }
    const engine::Size size = node->getContentSize();
    // Opposite corners can swap sides under a negative scale, hence the min and max below.
    const engine::Vec2 a = node->convertToWorldSpace({0.0f, 0.0f});
    const engine::Vec2 b = node->convertToWorldSpace({size.width, size.height});
    // Corners at x -40 and 100 give left 0 and right 100. A box wholly past an edge collapses to
    // zero width or height, and the empty check then avoids dividing by zero.
    const int left = std::clamp(static_cast<int>(std::min(a.x, b.x)), 0, 640);
    const int right = std::clamp(static_cast<int>(std::max(a.x, b.x)), 0, 640);
    const int bottom = std::clamp(static_cast<int>(std::min(a.y, b.y)), 0, 1136);
    const int top = std::clamp(static_cast<int>(std::max(a.y, b.y)), 0, 1136);
    const std::vector<engine::Color4B> pixels = m_Renderer->readPixels(left, bottom, right - left, top - bottom);
    if (pixels.empty()) {
        return 0.0f;
    }
    const auto passing = std::count_if(pixels.begin(), pixels.end(), test);
    return static_cast<float>(passing) / static_cast<float>(pixels.size());
}

std::vector<engine::Color4B> GameHarness::screenSamples() const
{
    std::vector<engine::Color4B> samples;
    if (!m_Renderer) {
        ADD_FAILURE() << "no rendering in this test";
        return samples;
    }
    constexpr int Columns = 20;
    constexpr int Rows = 36;
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            // Columns run from x 16 to 624 and rows from y 16 to 1101, so all 720 points lie on
            // the surface.
            samples.push_back(m_Renderer->readPixel(16 + column * 32, 16 + row * 31));
        }
    }
    return samples;
}

size_t GameHarness::distinctColours(const std::vector<engine::Color4B>& samples)
{
    std::set<uint32_t> colours;
    for (const engine::Color4B& c : samples) {
        // Dropping the low four bits merges near shades: (0x5A, 0x3C, 0xF0) becomes 0x53F, as does
        // (0x50, 0x30, 0xFF).
        colours.insert(static_cast<uint32_t>((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)));
    }
    return colours.size();
}

float GameHarness::nodeDetail(const engine::Node* node) const
{
    if (!m_Renderer || node == nullptr) {
        ADD_FAILURE() << "no rendering in this test, or no node";
        return 0.0f;
    }
    const engine::Vec2 centre = worldCentre(node);
    const engine::Color4B middle = screenPixel(centre);
    return shareOfPixels(node, [middle](const engine::Color4B& c) {
        // The differences of the three channels are summed: 8 more in each makes 24 and still
        // counts as the same colour, 9 more in each makes 27 and counts as different.
        return std::abs(c.r - middle.r) + std::abs(c.g - middle.g) + std::abs(c.b - middle.b) > 24;
    });
}

void GameHarness::tapNode(const engine::Node* node)
{
    ASSERT_NE(node, nullptr);
    tap(worldCentre(node));
}

engine::Node* GameHarness::runningScene() const
{
    return engine::Director::getInstance()->getRunningScene();
}

engine::Node* GameHarness::findNode(const std::function<bool(engine::Node*)>& match) const
{
    std::vector<engine::Node*> stack;
    if (engine::Node* root = runningScene()) {
        stack.push_back(root);
    }
    while (!stack.empty()) {
        engine::Node* node = stack.back();
        stack.pop_back();
        if (match(node)) {
            return node;
        }
        const auto& children = node->getChildren();
        // Pushed last to first, so the first child is popped next and its whole subtree is
        // searched before its siblings.
        for (auto it = children.end(); it != children.begin();) {
            stack.push_back(*--it);
        }
    }
    return nullptr;
}

engine::Vec2 GameHarness::worldCentre(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}
