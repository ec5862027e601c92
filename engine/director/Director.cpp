/*
 * Drives the game frame by frame around one running scene and feeds it input. Each mainLoop() runs
 * queued functions, swaps in a pending scene, updates the scheduler (which ticks the actions),
 * swaps again if an update asked for it, draws, and drains the autorelease pool. replaceScene()
 * only records the next scene, so a swap waits for the loop and does not pull a scene out from
 * under its own callbacks. Touch and key handlers dispatch at once, but new input is dropped while
 * a transition is under way or after end().
 */
#include "engine/director/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Director* g_Director = nullptr;
}

Director* Director::getInstance()
{
    if (g_Director == nullptr) {
        g_Director = new Director();
    }
    return g_Director;
}

Director* Director::getInstanceIfAlive()
{
    return g_Director;
}

void Director::destroyInstance()
{
    if (g_Director == nullptr) {
        return;
    }
    // g_Director stays set through end() and the delete, so a callback asking for the instance
    // gets this one instead of making a second.
    g_Director->end();
    delete g_Director;
    g_Director = nullptr;
}

Director::Director()
    : m_Scheduler(std::make_unique<Scheduler>()), m_ActionManager(std::make_unique<ActionManager>()),
      m_EventDispatcher(std::make_unique<EventDispatcher>())
{
    // Made ahead, so that the first touches of play take nothing from the heap.
    m_Touches.reserve(MaxSpareTouches);
    m_SpareTouches.reserve(MaxSpareTouches);
    for (size_t i = 0; i < MaxSpareTouches; ++i) {
        m_SpareTouches.pushBack(Touch::create(-1, Vec2()));
    }
    ActionManager* actions = m_ActionManager.get();
    // The lambda holds a plain pointer, so the scheduler must not tick once the action manager is
    // gone.
    m_Scheduler->scheduleUpdate(
        actions, Scheduler::SystemPriority, [actions](float dt) { actions->update(dt); }, false);
    m_View.update();
}

Director::~Director()
{
    // Nodes freed from here on must not reach back into a half-destroyed director.
    m_RunningScene.reset();
    m_NextScene.reset();
    m_Touches.clear();
    // Drained while the managers still exist, and again below for anything that dropping the
    // actions leaves in the pool.
    AutoreleasePool::getInstance().drain();
    m_ActionManager->removeAllActions();
    AutoreleasePool::getInstance().drain();
}

void Director::runWithScene(Scene* scene)
{
    ENGINE_ASSERT(scene != nullptr);
    ENGINE_ASSERT(m_RunningScene.get() == nullptr);
    // The asserts only log, so a null scene is turned away by replaceScene(), and a call with a
    // scene already running acts as a replacement.
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene)
{
    ENGINE_ASSERT(scene != nullptr);
    if (scene == nullptr || m_Ended) {
        return;
    }
    // A scene replaced before it ever ran was built with its actions and
    // timers already started; they hold its nodes (and their textures) until
    // it is cleaned up.
    if (m_NextScene && m_NextScene.get() != scene && !m_NextSceneEntered) {
        m_NextScene->cleanup();
    }
    m_NextScene = scene;
    m_NextSceneEntered = false;
}

void Director::replaceSceneAlreadyEntered(Scene* scene)
{
    replaceScene(scene);
    // Set afterwards because replaceScene() clears the flag.
    m_NextSceneEntered = scene != nullptr;
}

bool Director::isInTransition() const
{
    // A transition that is only queued counts too, so input goes dead from the replaceScene() call
    // and not from the next frame.
    return (m_RunningScene && m_RunningScene->isTransition() && !m_RunningScene->isTransitionFinished()) ||
           (m_NextScene && m_NextScene->isTransition());
}

void Director::cancelTouches()
{
    for (Touch* touch : m_Touches) {
        m_EventDispatcher->dispatchTouchCancelled(touch);
    }
    m_Touches.clear();
}

void Director::exitScene(Scene& scene)
{
    // A scene that is not running gets no exit callbacks, but its cleanup still happens.
    if (scene.isRunning()) {
        scene.onExitTransitionDidStart();
        scene.onExit();
    }
    scene.cleanup();
}

void Director::setNextScene()
{
    // The pending scene and its flag are taken and cleared before any callback runs. A
    // replaceScene() made from onExit() or onEnter() is then kept as a new request and not wiped
    // out here.
    RefPtr<Scene> next = std::move(m_NextScene);
    m_NextScene.reset();
    const bool alreadyEntered = m_NextSceneEntered;
    m_NextSceneEntered = false;

    // Touches held across a scene change belong to the old scene.
    cancelTouches();
    // Clearing the list gave its storage away, so the room is made again before the next touch.
    m_Touches.reserve(MaxSpareTouches);

    // This local reference keeps the outgoing scene alive until the end of the function, through
    // its exit or its handover to the transition.
    RefPtr<Scene> old = std::move(m_RunningScene);
    m_RunningScene.reset();
    if (next && next->isTransition()) {
        // The transition takes the outgoing scene over and exits it when it swaps.
        next->setOutScene(old.get());
    } else if (old) {
        exitScene(*old);
    }
    m_RunningScene = next;
    // The scene is already the running one when its enter callbacks ask the director for it. One
    // that was entered beforehand must not be entered twice.
    if (!alreadyEntered && m_RunningScene) {
        m_RunningScene->onEnter();
        m_RunningScene->onEnterTransitionDidFinish();
    }
}

void Director::end()
{
    // Set first, so that a replaceScene() from the exit callbacks below is refused.
    m_Ended = true;
    m_NextScene.reset();
    cancelTouches();
    if (RefPtr<Scene> old = std::move(m_RunningScene)) {
        m_RunningScene.reset();
        exitScene(*old);
    }
    AutoreleasePool::getInstance().drain();
}

void Director::mainLoop(float dt)
{
    m_FrameDrawn = false;
    if (m_Ended) {
        AutoreleasePool::getInstance().drain();
        return;
    }
    // The clock runs on while the game is paused or animation is stopped; only end() halts it.
    m_Clock += dt;
    if (m_InputTap != nullptr) {
        m_InputTap->frameStarted(dt);
    }
    // With animation stopped, queued functions still run, so one of them can start it again. A
    // pending scene and the redraw flags wait untouched for the first animated frame.
    if (!m_Animating) {
        m_Scheduler->runQueuedFunctions();
        AutoreleasePool::getInstance().drain();
        return;
    }
    m_Scheduler->runQueuedFunctions();
    // Read after the queued functions and cleared before the updates: a redraw request or input
    // from those functions counts for this frame, one raised during an update for the next.
    bool changed = m_RedrawRequested || m_InputSinceFrame || !m_KeepUnchangedFrames;
    m_RedrawRequested = false;
    m_InputSinceFrame = false;
    if (m_NextScene) {
        setNextScene();
        changed = true;
    }
    if (m_Paused) {
        // Scheduler updates, and the actions with them, stand still while paused. This second run
        // gives functions queued by a scene just entered their turn in the same frame.
        m_Scheduler->runQueuedFunctions();
    } else {
        m_Scheduler->update(dt);
    }
    // A scene replaced during this frame's updates is drawn in this frame.
    if (m_NextScene) {
        setNextScene();
        changed = true;
    }
    // Running actions need not change the picture (a delay, a blink between
    // its steps), so they do not force a draw: the walk tells. While the walk
    // keeps finding a new picture it is a second pass over the scene for
    // nothing, so it is tried only every few frames then.
    bool mayKeep = !changed;
    // Only frames that might be kept count down; a frame already known to have changed leaves the
    // count alone.
    if (mayKeep && m_WalksToSkip > 0) {
        --m_WalksToSkip;
        mayKeep = false;
    }
    m_FrameDrawn = false;
    if (m_Renderer != nullptr && m_FrameDrawer != nullptr && m_RunningScene) {
        m_FrameDrawn = m_FrameDrawer(*m_Renderer, *m_RunningScene, mayKeep);
        if (mayKeep) {
            // A change now and then costs no skipped walk; a picture that
            // changes frame after frame is walked ever more rarely.
            m_WalkMisses = m_FrameDrawn ? std::min(m_WalkMisses + 1, 8) : 0;
            // One miss skips nothing; 2, 3 and 4 misses in a row skip 1, 2 and 4 walks, doubling
            // up to MaxWalksSkipped. Misses stop at 8, which bounds the shift at 64, and one
            // unchanged picture resets them to 0.
            m_WalksToSkip = m_WalkMisses < 2 ? 0 : std::min(1 << (m_WalkMisses - 2), MaxWalksSkipped);
        }
    }
    ++m_TotalFrames;
    AutoreleasePool::getInstance().drain();
}

void Director::pause()
{
    m_Paused = true;
}

void Director::resume()
{
    m_Paused = false;
}

void Director::setAnimationInterval(float seconds)
{
    ENGINE_ASSERT(seconds > 0.0f);
    if (seconds > 0.0f) {
        m_AnimationInterval = seconds;
    }
}

void Director::stopAnimation()
{
    m_Animating = false;
}

void Director::startAnimation()
{
    m_Animating = true;
}

int64_t Director::getClockMillis() const
{
    return static_cast<int64_t>(std::llround(m_Clock * 1000.0));
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    m_View.designSize = {width, height};
    m_View.update();
}

void Director::setFrameSize(float width, float height)
{
    m_View.frameSize = {width, height};
    m_View.update();
}

void Director::setRenderer(Renderer* renderer, FrameDrawer drawer)
{
    m_Renderer = renderer;
    m_FrameDrawer = drawer;
    // The picture kept so far came from the earlier renderer, so the next animated frame must be
    // drawn in full.
    m_RedrawRequested = true;
}

void Director::drawScene()
{
    if (m_Renderer != nullptr && m_FrameDrawer != nullptr && m_RunningScene) {
        // Passing false forces a draw even when nothing changed; no time passes and no updates
        // run.
        m_FrameDrawer(*m_Renderer, *m_RunningScene, false);
    }
}

Touch* Director::findTouch(int id) const
{
    for (Touch* touch : m_Touches) {
        if (touch->getId() == id) {
            return touch;
        }
    }
    return nullptr;
}

void Director::handleTouchBegan(int id, const Vec2& location)
{
    // Set even when the touch is then ignored, so the next animated frame is drawn without trying
    // to keep the old picture.
    m_InputSinceFrame = true;
    if (!m_RunningScene || m_Ended || isInTransition() || findTouch(id) != nullptr) {
        return;
    }
    Touch* touch = nullptr;
    for (Touch* spare : m_SpareTouches) {
        // A count of one means that only the spare list holds the touch. A higher count means that
        // someone still refers to it, so reusing it would change a touch under their hands.
        if (spare->getReferenceCount() == 1) {
            touch = spare;
            break;
        }
    }
    if (touch != nullptr) {
        // Added to the active list before leaving the spare one; the other way round its last
        // reference would go and the touch be destroyed.
        m_Touches.pushBack(touch);
        m_SpareTouches.eraseObject(touch);
        touch->begin(id, location);
    } else {
        touch = Touch::create(id, location);
        m_Touches.pushBack(touch);
    }
    // The tap hears only of touches that pass the checks above, and before any listener reacts to
    // them.
    if (m_InputTap != nullptr) {
        m_InputTap->touchDelivered(InputTap::TouchPhase::Began, id, location);
    }
    m_EventDispatcher->dispatchTouchBegan(touch, m_RunningScene.get());
}

void Director::handleTouchMoved(int id, const Vec2& location)
{
    m_InputSinceFrame = true;
    Touch* touch = findTouch(id);
    // A move during a transition is ignored, but the touch stays tracked until it ends or the
    // scene change cancels it.
    if (touch == nullptr || isInTransition()) {
        return;
    }
    touch->moveTo(location);
    if (m_InputTap != nullptr) {
        m_InputTap->touchDelivered(InputTap::TouchPhase::Moved, id, location);
    }
    m_EventDispatcher->dispatchTouchMoved(touch);
}

void Director::handleTouchEnded(int id, const Vec2& location)
{
    endTouch(id, location, false);
}

void Director::handleTouchCancelled(int id, const Vec2& location)
{
    endTouch(id, location, true);
}

void Director::endTouch(int id, const Vec2& location, bool cancelled)
{
    m_InputSinceFrame = true;
    Touch* touch = findTouch(id);
    if (touch == nullptr) {
        return;
    }
    // Holds the touch through the dispatch, as leaving the active list may drop its last other
    // reference. It leaves before listeners run, so cancelTouches() called from one of them cannot
    // cancel it a second time.
    RefPtr<Touch> keep(touch);
    m_Touches.eraseObject(touch);
    touch->moveTo(location);
    // A touch that ends while scenes change reacts nowhere.
    const bool dropped = cancelled || isInTransition();
    if (m_InputTap != nullptr) {
        // The tap gets the phase that listeners see: a finger lifted during a transition is
        // reported as cancelled.
        m_InputTap->touchDelivered(dropped ? InputTap::TouchPhase::Cancelled : InputTap::TouchPhase::Ended, id,
                                   location);
    }
    if (dropped) {
        m_EventDispatcher->dispatchTouchCancelled(touch);
    } else {
        m_EventDispatcher->dispatchTouchEnded(touch);
    }
    // With the spare list full, the touch is let go when the local reference ends.
    if (m_SpareTouches.size() < MaxSpareTouches) {
        m_SpareTouches.pushBack(touch);
    }
}

void Director::handleKeyPressed(KeyCode key)
{
    m_InputSinceFrame = true;
    if (m_RunningScene && !m_Ended && !isInTransition()) {
        if (m_InputTap != nullptr) {
            m_InputTap->keyDelivered(key, false);
        }
        m_EventDispatcher->dispatchKeyPressed(key, m_RunningScene.get());
    }
}

void Director::handleKeyReleased(KeyCode key)
{
    m_InputSinceFrame = true;
    // A release during a transition is dropped outright, with no cancel in its place as touches
    // have, so a listener may see a press without its release.
    if (m_RunningScene && !m_Ended && !isInTransition()) {
        if (m_InputTap != nullptr) {
            m_InputTap->keyDelivered(key, true);
        }
        m_EventDispatcher->dispatchKeyReleased(key, m_RunningScene.get());
    }
}

} // namespace engine
