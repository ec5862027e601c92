/*
 * Builds the small world in which opponents are tested: a running scene, one layer handed to the
 * opponent manager, and newly made play managers. Tests then spawn opponents from stage entries
 * and either place them at a moment of their walk or let frames run. Setup and teardown mirror
 * each other, and the drawing surface is opened only when a test adds a frame.
 */
#include "NpcFixture.h"

#include "Entity/Npc.h"
#include "Manager/AdornmentManager.h"
#include "Manager/BuffManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/NpcManager.h"
#include "Manager/PillarManager.h"
#include "Manager/SectionManager.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/base/Ref.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <algorithm>

// Both are defined here because the header only declares OffscreenSurface, and the unique_ptr
// member needs the full type to destroy it.
NpcFixture::NpcFixture() = default;
NpcFixture::~NpcFixture() = default;

void NpcFixture::SetUp()
{
    GameTest::SetUp();
    // The world has no stage catalogue and no picture of the hit-point digits.
    driver().expectError("StageManager.cpp function:loadAreas line:");
    driver().expectError("Texture: cannot load image [res/npc/mob_blood_num.png]");
    // Managers are dropped before the layer is set, so the layer goes to the new opponent manager
    // and its pool starts empty.
    destroyPlayManagers();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::Scene* scene = engine::Scene::create();
    m_Layer = engine::Layer::create();
    scene->addChild(m_Layer);
    driver().runScene(scene);
    NpcManager::getInstance()->setLayer(m_Layer);
}

void NpcFixture::TearDown()
{
    // Every texture goes while the surface that made it is still current.
    m_Layer->removeAllChildren();
    destroyPlayManagers();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    driver().step();
    engine::AutoreleasePool::getInstance().drain();
    m_Surface.reset();
    GameTest::TearDown();
}

StageData NpcFixture::entry(int kind, int track, int hp, float displayTime, int animSn)
{
    StageData data;
    data.npcType = kind;
    data.track = track;
    data.hp = hp;
    data.displayTime = displayTime;
    data.animSn = animSn;
    return data;
}

Npc* NpcFixture::spawn(int kind, int track, int hp, float displayTime, int animSn, float lateness)
{
    const StageData data = entry(kind, track, hp, displayTime, animSn);
    return NpcManager::getInstance()->createNpc(&data, lateness);
}

void NpcFixture::placeAt(Npc* npc, float t)
{
    npc->setElapsedTime(t);
    // Only the position is worked out; no frame runs, so arrival and other effects of time do not
    // happen here.
    npc->move(t);
}

void NpcFixture::run(float seconds, float dt)
{
    // Adding one half rounds to the nearest frame. 0.55 s at 1/60 s is 33 frames, and cutting off
    // a float result just below that would lose one.
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) {
        NpcManager::getInstance()->update(dt);
        driver().step(1, dt);
    }
}

void NpcFixture::addFrame(const std::string& name, float width, float height)
{
    if (!m_Surface) {
        m_Surface = engine::OffscreenSurface::create(4, 4);
        ASSERT_TRUE(m_Surface) << "no offscreen EGL surface";
    }
    addBlankFrame(name, width, height);
}

size_t NpcFixture::effectCount(const std::string& path)
{
    const std::vector<std::string> played = driver().audio().effectsPlayed();
    return static_cast<size_t>(std::count(played.begin(), played.end(), path));
}
