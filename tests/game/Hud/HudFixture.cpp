/*
 * Gives each test a running scene with one empty layer, along with blank sprite frames and picture
 * files of chosen sizes. addFrame and writePicture both open the small GL surface first, and
 * m_Surface keeps it for the rest of the test. TearDown undoes this in order: nodes, cached
 * frames, textures, pooled objects, then the surface, and the base class last.
 */
#include "HudFixture.h"

#include "engine/base/Ref.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <stb/stb_image_write.h>

#include <filesystem>
#include <vector>

// Defined here because the header only forward-declares OffscreenSurface, and the unique_ptr needs
// the full type to destroy it.
HudFixture::HudFixture() = default;
HudFixture::~HudFixture() = default;

void HudFixture::SetUp()
{
    GameTest::SetUp();
    // Tests that draw the digits write their pictures; the others go without.
    driver().expectError("Texture: cannot load image [res/stagelist/coin_num.png]");
    driver().expectError("Texture: cannot load image [res/valkan/combo_num.png]");
    engine::Scene* scene = engine::Scene::create();
    m_Layer = engine::Layer::create();
    scene->addChild(m_Layer);
    driver().runScene(scene);
}

void HudFixture::TearDown()
{
    // Every texture goes while the surface that made it is still current.
    m_Layer->removeAllChildren();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    driver().step();
    // Objects still waiting in the pool are released now, before the surface goes.
    engine::AutoreleasePool::getInstance().drain();
    m_Surface.reset();
    GameTest::TearDown();
}

void HudFixture::openSurface()
{
    if (!m_Surface) {
        m_Surface = engine::OffscreenSurface::create(4, 4);
        ASSERT_TRUE(m_Surface) << "no offscreen EGL surface";
    }
}

void HudFixture::writePicture(const std::string& path, int width, int height)
{
    openSurface();
    const std::filesystem::path full = m_Root / path;
    std::filesystem::create_directories(full.parent_path());
    // Four bytes per pixel, all 255, give opaque white; an 8 by 2 picture takes 64 bytes in rows
    // of 32.
    const std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 255);
    ASSERT_NE(stbi_write_png(full.string().c_str(), width, height, 4, pixels.data(), width * 4), 0) << path;
}

void HudFixture::addFrame(const std::string& name, float width, float height)
{
    openSurface();
    addBlankFrame(name, width, height);
}

float HudFixture::rightEdge(const engine::Node* node)
{
    const engine::Rect box = node->getBoundingBox();
    return box.origin.x + box.size.width;
}
