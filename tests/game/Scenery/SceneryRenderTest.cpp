/*
 * Draws real scenery of two areas offscreen and checks that road covers and sections are cut off
 * at the top of the road picture. Background supplies the sky, the road and a clipping node with
 * the road as its stencil, while SceneryCadence creates objects at their regular intervals and
 * updates the managers. After 4.1 s of simulated time the scene is rendered twice, with the
 * clipping node shown and hidden. The pixels that differ are those its children changed, and they
 * must all lie below the road's top.
 */
#include "Manager/AdornmentManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/PillarManager.h"
#include "Manager/RoadLayer.h"
#include "Manager/SectionManager.h"
#include "Manager/StageManager.h"
#include "Support/GameTest.h"
#include "Util/ConstValue.h"
#include "engine/base/Random.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/GLCheck.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int Width = 640;
constexpr int Height = 1136;

// The generated asset tree of this build: the test runs from <build>/tests/...
std::filesystem::path findBuildRoot()
{
    // With the error code overload a failed lookup gives an empty path instead of throwing, so the
    // loop is skipped and the empty result tells SetUp that nothing was found.
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::canonical("/proc/self/exe", ec).parent_path();
    // Looks in the program's own directory and up to four levels above it. The count is what ends
    // the search at the root, whose parent path is the root itself.
    for (int i = 0; i < 5 && !dir.empty(); ++i, dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "res" / "scene")) {
            return dir;
        }
    }
    return {};
}

// The back of the play scene as the play layer lays it out: sky, road,
// upper road, and the road's clipping node with the road as its stencil.
class Background : public engine::Layer, public RoadLayer {
public:
    static Background* create(int areaSn)
    {
        auto* layer = new Background();
        // Either step may fail, for example when a frame name is not in the cache, so the sprite
        // sheets have to be loaded before this is called. On success the layer is autoreleased and
        // needs a parent.
        if (!layer->init() || !layer->build(areaSn)) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

    void addRoadClippingChild(engine::Node* node, int z) override { m_Clipper->addChild(node, z); }
    engine::ClippingNode* getClipper() const { return m_Clipper; }
    // The road stands on y = 0, so this is also the height of its picture on screen.
    float getRoadTop() const { return m_Road->getBoundingBox().getMaxY(); }

private:
    bool build(int areaSn)
    {
        char name[64];
        std::snprintf(name, sizeof name, "area_%d_sky.png", areaSn);
        engine::Sprite* sky = engine::Sprite::createWithSpriteFrameName(name);
        std::snprintf(name, sizeof name, "area_%d_road.png", areaSn);
        m_Road = engine::Sprite::createWithSpriteFrameName(name);
        if (sky == nullptr || m_Road == nullptr) {
            return false;
        }
        // Places the sky by its centre so that its upper edge meets the top of the screen: a sky
        // 400 high would be centred at 1136 - 200 = 936.
        sky->setPosition(Width / 2.0f, Height - sky->getContentSize().height / 2.0f);
        addChild(sky, 1000);
        m_Road->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        m_Road->setPosition(Width / 2.0f, 0.0f);
        addChild(m_Road, 2000);
        // Areas 5 and 6 have no upper road picture; in other areas a missing one makes build fail.
        if (areaSn != 5 && areaSn != 6) {
            std::snprintf(name, sizeof name, "area_%d_road_up.png", areaSn);
            engine::Sprite* up = engine::Sprite::createWithSpriteFrameName(name);
            if (up == nullptr) {
                return false;
            }
            up->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
            // Stands directly on the road's upper edge, so the road must have its anchor and
            // position by now.
            up->setPosition(Width / 2.0f, getRoadTop());
            addChild(up, 2000);
        }
        // The road sprite serves both as a drawn child and as the stencil. The clipping node stays
        // at the layer's origin, so the two cover the same pixels, and order 2001 draws the
        // clipped scenery after the road pictures.
        m_Clipper = engine::ClippingNode::create(m_Road);
        addChild(m_Clipper, 2001);
        return true;
    }

    engine::Sprite* m_Road = nullptr;
    engine::ClippingNode* m_Clipper = nullptr;
};

// The creation cadences of the stage's frame step, without opponents.
class SceneryCadence {
public:
    void step(float dt)
    {
        StageManager* stages = StageManager::getInstance();
        AdornmentManager* adornments = AdornmentManager::getInstance();
        DecorationManager* covers = DecorationManager::getInstance();
        m_Items += dt;
        // Ticks are fixed at 0.1 s whatever the frame length. The remainder is passed on as the
        // object's starting age, so one that was due earlier is placed where it should be by now:
        // a first step of 0.25 s gives ticks with ages 0.15 and 0.05.
        while (m_Items >= 0.1f) {
            m_Items -= 0.1f;
            // One chance in ten per tick comes to about one side item a second, and the one in
            // five below to about two road items. The random draw is made before the count is
            // checked, so the draw happens even in an area without side items.
            if (engine::random32() % 10 == 0 && stages->getSideItemCount() != 0) {
                adornments->createAdornment(Adornment::TypeSideItem, engine::random32() % 2 == 0, m_Items);
            }
            if (engine::random32() % 5 == 0 && stages->getRoadItemCount() != 0) {
                adornments->createAdornment(Adornment::TypeRoadItem, false, m_Items);
            }
        }
        m_SideCovers += dt;
        if (stages->getSideCoverFillCount() != 0) {
            // Spreading the fill count over the time a cover needs for its path keeps the edge
            // evenly filled, continuing the spacing of the initial covers. The count is a divisor,
            // hence the check for zero above.
            const float period = ConstValue::SideCoverThroughTime / static_cast<float>(stages->getSideCoverFillCount());
            while (m_SideCovers >= period) {
                m_SideCovers -= period;
                // Checked inside the loop so that the timer is still worked off when the area has
                // no pictures. A single call creates the covers on both edges.
                if (stages->getSideCoverCount() != 0) {
                    adornments->createAdornment(Adornment::TypeSideCover, false, m_SideCovers);
                }
            }
        }
        m_RoadCovers += dt;
        if (stages->getRoadCoverFillCount() != 0) {
            // The same spacing for the road: a fill count of 8 would give 3.6207 / 8, about 0.4526
            // s between covers.
            const float period = covers->getRoadThroughTime() / static_cast<float>(stages->getRoadCoverFillCount());
            while (m_RoadCovers >= period) {
                m_RoadCovers -= period;
                if (stages->getRoadCoverCount() != 0) {
                    covers->createDecoration(m_RoadCovers);
                }
            }
        }
        // Only area 5 has these. A pillar and its section are made together with the same age, one
        // pair every 2 s.
        if (stages->getPlayingAreaSn() == 5) {
            m_Pillars += dt;
            while (m_Pillars >= 2.0f) {
                m_Pillars -= 2.0f;
                PillarManager::getInstance()->createPillar(m_Pillars);
                SectionManager::getInstance()->createSection(m_Pillars);
            }
        }
        // Updating after the creations means that new objects are already sorted into the drawing
        // order of this frame.
        adornments->update(dt);
        covers->update(dt);
        PillarManager::getInstance()->update(dt);
        SectionManager::getInstance()->update(dt);
    }

private:
    // Time carried over since the last creation that was due. Working off whole periods in step
    // leaves less than one period behind; the cover timers just keep growing while their fill
    // count is 0.
    float m_Items = 0.0f;
    float m_SideCovers = 0.0f;
    float m_RoadCovers = 0.0f;
    float m_Pillars = 0.0f;
};

class SceneryRenderTest : public GameTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        m_BuildRoot = findBuildRoot();
        ASSERT_FALSE(m_BuildRoot.empty()) << "no generated res/ above the test program: build the target res";
        // The link cannot be created while something else has its name. remove_all does not follow
        // links, so an old link is removed without touching the tree it points to.
        std::filesystem::remove_all(m_Root / "res");
        std::filesystem::create_directory_symlink(m_BuildRoot / "res", m_Root / "res");
        // The surface brings the GL context that the renderer's init needs, so it has to come
        // first.
        m_Surface = engine::OffscreenSurface::create(Width, Height);
        ASSERT_TRUE(m_Surface) << "no offscreen EGL surface";
        engine::gl::setErrorsFatal(true);
        m_Renderer = std::make_unique<engine::Renderer>();
        ASSERT_TRUE(m_Renderer->init());
        m_Renderer->setSurfaceSize(Width, Height);
        destroySceneryManagers();
        // The scenery is picked at random; the seed gives the same picture in repeated runs.
        engine::setRandomSeed(2024);
    }

    void TearDown() override
    {
        // Every texture goes while the GL context is current.
        destroySceneryManagers();
        StageManager::getInstance()->setPlayingArea(nullptr);
        GameTest::TearDown();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::AutoreleasePool::getInstance().drain();
        m_Renderer.reset();
        m_Surface.reset();
    }

    std::vector<engine::Color4B> render(engine::Node* root)
    {
        // Draws the tree as it stands without advancing time, so two calls in a row show the same
        // moment. The rows come back from the bottom upwards, matching the scene's y axis.
        m_Renderer->beginFrame();
        root->visit(*m_Renderer, engine::AffineTransform::identity());
        m_Renderer->endFrame();
        return m_Renderer->readPixels(0, 0, Width, Height);
    }

    std::filesystem::path m_BuildRoot;
    std::unique_ptr<engine::OffscreenSurface> m_Surface;
    std::unique_ptr<engine::Renderer> m_Renderer;
};

TEST_P(SceneryRenderTest, CoversAndSectionsShowOnlyOnTheRoad)
{
    const int areaSn = GetParam();
    StageManager* stages = StageManager::getInstance();
    Area* area = stages->getAreaBySn(areaSn);
    ASSERT_NE(area, nullptr);
    stages->setPlayingArea(area);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // Background looks its sprites up by frame name, so both sheets have to be in the cache before
    // it is created.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("res/game/ingame.plist"));
    char sheet[64];
    std::snprintf(sheet, sizeof sheet, "res/scene/area%d/scene_%d.plist", areaSn, areaSn);
    ASSERT_TRUE(cache->addSpriteFramesWithFile(sheet));

    engine::Scene* scene = engine::Scene::create();
    Background* layer = Background::create(areaSn);
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    driver().runScene(scene);

    AdornmentManager* adornments = AdornmentManager::getInstance();
    adornments->setLayer(layer);
    // The same ranges as in the scenery fixture: adornments go before or after the clipping node,
    // while covers and sections are ranked among its children.
    adornments->setZOrderRange(3301, 3999);
    adornments->setZOrderBehindRoad(1001, 1999);
    DecorationManager::getInstance()->setLayer(layer);
    DecorationManager::getInstance()->setZOrderRange(3001, 3300);
    PillarManager::getInstance()->setLayer(layer);
    PillarManager::getInstance()->setZOrderRange(3001, 3999);
    PillarManager::getInstance()->setZOrderBehindRoad(1001, 1999);
    SectionManager::getInstance()->setLayer(layer);
    SectionManager::getInstance()->setZOrderRange(3001, 3999);
    // The initial covers are created frozen and started at once, so the road is already full in
    // the first frame.
    adornments->createInitAdornments(Adornment::TypeSideCover);
    DecorationManager::getInstance()->createInitDecorations();
    adornments->startInitAdornments(Adornment::TypeSideCover);
    DecorationManager::getInstance()->startInitDecorations();

    // 4.1 s: area 5's second pillar and section are due at 4 s.
    SceneryCadence cadence;
    // 246 frames of 1/60 s make 4.1 s.
    for (int i = 0; i < 246; ++i) {
        driver().step();
        cadence.step(engine::HeadlessDriver::FrameTime);
    }
    EXPECT_GT(DecorationManager::getInstance()->getAliveCount(), 5);
    // Area 5 has no side covers.
    EXPECT_GT(adornments->getAliveCount(), areaSn == 5 ? 0 : 20);
    if (areaSn == 5) {
        // The pairs made at 2 s and 4 s are both still on their way.
        EXPECT_EQ(PillarManager::getInstance()->getAliveCount(), 2);
        EXPECT_EQ(SectionManager::getInstance()->getAliveCount(), 2);
    }

    // Rendered with all scenery visible. Nothing may move before the second rendering, or the
    // comparison would pick up the movement as well.
    const std::vector<engine::Color4B> full = render(scene);
    const std::filesystem::path out = m_BuildRoot / "test_output" / ("scenery_area_" + std::to_string(areaSn) + ".png");
    std::filesystem::create_directories(out.parent_path());
    EXPECT_TRUE(m_Renderer->savePNG(out.string())) << out;

    // What pokes above the road picture must be cut off there.
    const float roadTop = layer->getRoadTop();
    // Makes sure that the clipping has something to do. If no picture reached past the road's top,
    // finding no changed pixels there would prove nothing.
    float highestTop = 0.0f;
    for (engine::Node* child : layer->getClipper()->getChildren()) {
        // The picture is the first child of the scenery node, so the top of its box is in that
        // node's own space and has to be converted to world space, which takes in the node's
        // position and scale.
        const engine::Rect box = child->getChildren()[0]->getBoundingBox();
        highestTop = std::max(highestTop, child->convertToWorldSpace(engine::Vec2(0.0f, box.getMaxY())).y);
    }
    EXPECT_GT(highestTop, roadTop + 5.0f);

    layer->getClipper()->setVisible(false);
    const std::vector<engine::Color4B> bare = render(scene);
    // The renderer hands the drawing on to the rasteriser around a scissor,
    // and the rasteriser's paths round a level or a few apart; what a
    // scenery picture leaking above the road would change is far more.
    constexpr int Rounding = 4;
    // Compares the four channels one by one. The byte values are promoted to int before
    // subtracting, so a negative difference does not wrap around.
    auto differs = [](const engine::Color4B& a, const engine::Color4B& b) {
        return std::abs(a.r - b.r) > Rounding || std::abs(a.g - b.g) > Rounding || std::abs(a.b - b.b) > Rounding ||
               std::abs(a.a - b.a) > Rounding;
    };
    int outside = 0;
    int onRoad = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // Pixels are stored row by row, and y counts from the bottom. A changed pixel is
            // sorted by its row alone, using the pixel's centre at y + 0.5, so all rows under the
            // road's top count as road.
            const size_t i = static_cast<size_t>(y * Width + x);
            if (!differs(full[i], bare[i])) {
                continue;
            }
            (static_cast<float>(y) + 0.5f < roadTop ? onRoad : outside) += 1;
        }
    }
    EXPECT_EQ(outside, 0) << "pixels changed by clipped scenery above the road picture";
    // Guards against an empty comparison: if the covers were not drawn at all, the check above
    // would pass as well. The whole picture has 640 * 1136 = 727040 pixels.
    EXPECT_GT(onRoad, 10000) << "road covers drawn on the road";
    if (areaSn == 5) {
        // A section's band across the road, near the hero's line at its size after 2 s.
        const Section* section = SectionManager::getInstance()->getObjects()[0];
        EXPECT_LT(section->getBottomY(), roadTop);
    }
}

// Area 1 stands for the areas with side covers and an upper road, area 5 for the one with pillars
// and sections. The naming function makes the cases show up as Area1 and Area5 instead of by
// index.
INSTANTIATE_TEST_SUITE_P(Areas, SceneryRenderTest, ::testing::Values(1, 5),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "Area" + std::to_string(param.param);
                         });

} // namespace
