/*
 * Builds the small world in which the scenery managers are tested and tears it down again. The GL
 * surface lasts for a whole test suite, while the area, the frames, the scene and the managers are
 * set up afresh for a test. SetUp registers the frames and the playing area before it runs the
 * scene and connects the managers to its layer. After that, tests move time forward through frame
 * and frames, which keep the action step ahead of the manager updates.
 */
#include "Scenery/SceneryFixture.h"

#include "Manager/AdornmentManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/PillarManager.h"
#include "Manager/SectionManager.h"
#include "Manager/StageManager.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cstdio>
#include <vector>

std::unique_ptr<engine::OffscreenSurface> SceneryFixture::s_Surface;

// The layer comes back autoreleased, so the caller has to add it to a parent before the pool is
// drained. A failed init deletes it and gives null.
FakeRoadLayer* FakeRoadLayer::create()
{
    auto* layer = new FakeRoadLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool FakeRoadLayer::init()
{
    if (!Layer::init()) {
        return false;
    }
    m_Clipper = engine::Node::create();
    // The clipper is the layer's one permanent child, which is why tests expect a child count of 1
    // once the scenery is gone.
    addChild(m_Clipper, 2001);
    return true;
}

void SceneryFixture::SetUpTestSuite()
{
    s_Surface = engine::OffscreenSurface::create(4, 4);
}

void SceneryFixture::TearDownTestSuite()
{
    s_Surface.reset();
}

void SceneryFixture::SetUp()
{
    GameTest::SetUp();
    // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs.
    ASSERT_TRUE(s_Surface) << "scenery pictures need an offscreen GL context";
    ASSERT_TRUE(s_Surface->makeCurrent());
    destroySceneryManagers();
    // Pictures and start points are picked at random; a fixed seed makes a run repeatable.
    engine::setRandomSeed(7);
    // The world has no stage catalogue: the area is set by hand.
    driver().expectError("StageManager.cpp function:loadAreas line:");

    // Sixteen opaque white pixels of four bytes.
    const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    engine::Texture* texture = engine::Texture::createWithRgba(pixels.data(), 4, 4);
    ASSERT_NE(texture, nullptr);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // All frames share the 4 by 4 texture, but each is given the size of a real picture. Anchors
    // and heights are worked out from that size, so the tests' numbers hold without real images.
    auto addFrame = [&](const std::string& name, engine::Size size) {
        cache->addSpriteFrame(
            engine::SpriteFrame::create(texture, engine::Rect(0, 0, 4, 4), false, engine::Vec2(), size), name);
    };
    m_Area.sn = AreaSn;
    m_Area.sideItemCount = 3;
    m_Area.sideCoverCount = 2;
    m_Area.roadItemCount = 2;
    m_Area.roadCoverCount = 2;
    m_Area.sideCoverFillCount = 15;
    m_Area.roadCoverFillCount = 8;
    const std::pair<const char*, engine::Size> kinds[] = {{"road_cover", RoadCoverSize},
                                                          {"side_cover", SideCoverSize},
                                                          {"side_item", SideItemSize},
                                                          {"road_item", RoadItemSize}};
    for (const auto& [kind, size] : kinds) {
        // Three frames are registered for a kind even where the area's count is 2, so a pick
        // beyond the count would find a frame and be noticed by the tests.
        for (int i = 1; i <= 3; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "area_%d_%s_%d.png", AreaSn, kind, i);
            addFrame(name, size);
        }
    }
    addFrame("section.png", SectionSize);
    addFrame("pillar.png", PillarSize);
    StageManager::getInstance()->setPlayingArea(&m_Area);

    // The scene owns the layer, and m_Layer is just a plain pointer to it. The layer has to exist
    // before the managers are connected.
    engine::Scene* scene = engine::Scene::create();
    m_Layer = FakeRoadLayer::create();
    scene->addChild(m_Layer);
    driver().runScene(scene);
    connectManagers();
}

void SceneryFixture::TearDown()
{
    // The pictures' textures go while the GL context is current.
    destroySceneryManagers();
    // m_Area is a member of the test and dies with it, so StageManager must let go of its pointer
    // first.
    StageManager::getInstance()->setPlayingArea(nullptr);
    GameTest::TearDown();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::AutoreleasePool::getInstance().drain();
}

void SceneryFixture::connectManagers() const
{
    AdornmentManager* adornments = AdornmentManager::getInstance();
    adornments->setLayer(m_Layer);
    // Adornments hang on the layer, where the clipper has order 2001: 1001 to 1999 is drawn before
    // it and 3301 to 3999 after it. Road covers live inside the clipper, so their orders rank them
    // against its other children.
    adornments->setZOrderRange(3301, 3999);
    adornments->setZOrderBehindRoad(1001, 1999);
    DecorationManager* decorations = DecorationManager::getInstance();
    decorations->setLayer(m_Layer);
    decorations->setZOrderRange(3001, 3300);
    PillarManager* pillars = PillarManager::getInstance();
    pillars->setLayer(m_Layer);
    pillars->setZOrderRange(3001, 3999);
    pillars->setZOrderBehindRoad(1001, 1999);
    SectionManager* sections = SectionManager::getInstance();
    sections->setLayer(m_Layer);
    sections->setZOrderRange(3001, 3999);
}

void SceneryFixture::frame(float dt)
{
    // Actions run before the managers look at their objects. A retirement that an update asks for
    // is therefore carried out in the following frame.
    driver().step(1, dt);
    AdornmentManager::getInstance()->update(dt);
    DecorationManager::getInstance()->update(dt);
    PillarManager::getInstance()->update(dt);
    SectionManager::getInstance()->update(dt);
}

void SceneryFixture::frames(float seconds, float dt)
{
    // The remainder is kept in double and the last step is shortened to fit: 2.999 s at 0.5 gives
    // five full steps and one of 0.499. Residue up to 1e-6 is dropped, so rounding adds no extra
    // frame. dt must be positive for the loop to end.
    double left = seconds;
    while (left > 1e-6) {
        const float step = static_cast<float>(std::min<double>(dt, left));
        frame(step);
        left -= step;
    }
}
