#include "engine/render/TransitionFade.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    ENGINE_ASSERT(scene != nullptr);
    if (scene == nullptr) {
        return nullptr;
    }
    TransitionFade* transition = createCovering(duration, color);
    if (transition != nullptr) {
        transition->m_InScene = scene;
    }
    return transition;
}

TransitionFade* TransitionFade::create(float duration, std::function<Scene*()> makeScene, const Color3B& color)
{
    ENGINE_ASSERT(makeScene != nullptr);
    if (!makeScene) {
        return nullptr;
    }
    TransitionFade* transition = createCovering(duration, color);
    if (transition != nullptr) {
        transition->m_MakeInScene = std::move(makeScene);
    }
    return transition;
}

TransitionFade* TransitionFade::createCovering(float duration, const Color3B& color)
{
    auto* transition = new TransitionFade();
    if (!transition->Scene::init()) {
        delete transition;
        return nullptr;
    }
    transition->m_Duration = std::max(duration, 0.0f);
    const Size size = Director::getInstance()->getVisibleSize();
    transition->m_Cover = LayerColor::create(Color4B{color.r, color.g, color.b, 0}, size.width, size.height);
    transition->autorelease();
    return transition;
}

void TransitionFade::onEnter()
{
    Scene::onEnter();
    if (m_OutScene) {
        m_OutScene->onExitTransitionDidStart();
    }
    m_Cover->onEnter();
    scheduleUpdate();
    // A zero-length fade swaps at once.
    update(0.0f);
}

void TransitionFade::setOutScene(Scene* scene)
{
    m_OutScene = scene == this ? nullptr : scene;
}

void TransitionFade::update(float dt)
{
    if (m_Finished) {
        return;
    }
    if (m_Swapped && m_MakeInScene) {
        enterBuiltScene();
    }
    m_Elapsed += dt;
    const double half = m_Duration * 0.5;
    constexpr double Epsilon = 1e-6;
    if (!m_Swapped && m_Elapsed + Epsilon >= half) {
        swapScenes();
    }
    const double t = m_Duration > 0.0f ? std::clamp(m_Elapsed / m_Duration, 0.0, 1.0) : 1.0;
    // Up to full cover at half-way, then back down.
    const double cover = t <= 0.5 ? t * 2.0 : (1.0 - t) * 2.0;
    m_Cover->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(cover, 0.0, 1.0) * 255.0)));
    if (m_Elapsed + Epsilon >= m_Duration) {
        finish();
    }
}

void TransitionFade::swapScenes()
{
    m_Swapped = true;
    if (m_OutScene) {
        if (m_OutScene->isRunning()) {
            m_OutScene->onExit();
        }
        m_OutScene->cleanup();
        m_OutScene.reset();
    }
    // Nothing draws the outgoing scene any more: the pictures only it showed
    // leave the driver.
    TextureCache::getInstance()->removeUnusedTextures();
#if defined(__GLIBC__)
    // What the scene and the driver's shader compiler freed lies scattered
    // in the heap, resident until handed back (some MiB, behind a black frame).
    malloc_trim(0);
#endif
    // NOTE: the driver lets a deleted texture go only when the next draw
    // binds another in its place, so a scene built by the factory waits for
    // the next frame: this one draws the cover alone, fully black by now.
    if (!m_MakeInScene) {
        m_InScene->onEnter();
    }
}

void TransitionFade::enterBuiltScene()
{
    m_InScene = m_MakeInScene();
    m_MakeInScene = nullptr;
    if (!m_InScene) {
        logAt(LogLevel::Error, "TransitionFade: the incoming scene could not be built");
        m_InScene = Scene::create();
    }
    m_InScene->onEnter();
}

void TransitionFade::finish()
{
    if (m_MakeInScene) {
        enterBuiltScene();
    }
    m_Finished = true;
    unscheduleUpdate();
    m_InScene->onEnterTransitionDidFinish();
    Director::getInstance()->replaceSceneAlreadyEntered(m_InScene.get());
}

void TransitionFade::onExit()
{
    // Replaced before the end: leave neither scene half-entered.
    if (!m_Swapped && m_OutScene) {
        if (m_OutScene->isRunning()) {
            m_OutScene->onExit();
        }
        m_OutScene->cleanup();
    } else if (m_Swapped && !m_Finished && m_InScene && m_InScene->isRunning()) {
        m_InScene->onExit();
        m_InScene->cleanup();
    }
    m_OutScene.reset();
    if (m_Cover->isRunning()) {
        m_Cover->onExit();
    }
    Scene::onExit();
}

void TransitionFade::cleanup()
{
    // Dropped before the swap: the incoming scene never ran, but was built
    // with its actions started.
    if (!m_Swapped && m_InScene) {
        m_InScene->cleanup();
    }
    m_Cover->cleanup();
    Scene::cleanup();
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentTransform)
{
    if (m_OutScene && !m_Swapped) {
        // A leaving scene's overlay keeps no picture of what lies under it:
        // it would be drawn for a few frames and hold a surface's worth of
        // memory while the next scene is being built.
        const bool caches = renderer.cachesBackdrops();
        renderer.setCacheBackdrops(false);
        m_OutScene->visit(renderer, parentTransform);
        renderer.setCacheBackdrops(caches);
    } else if (m_Swapped && m_InScene) {
        m_InScene->visit(renderer, parentTransform);
    }
    m_Cover->visit(renderer, parentTransform);
}

} // namespace engine
