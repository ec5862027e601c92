#pragma once

#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/base/ViewMapping.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;
enum class KeyCode : int;

enum class ResolutionPolicy { ShowAll };

// Sees each frame's step and the input the director delivers, as it
// delivers it: what a recorder needs to play a run again. Called on the
// main thread; input dropped during a transition is not seen.
class InputTap {
public:
    enum class TouchPhase : uint8_t { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };
    virtual ~InputTap() = default;
    virtual void frameStarted(float dt) = 0;
    virtual void touchDelivered(TouchPhase phase, int id, const Vec2& location) = 0;
    virtual void keyDelivered(KeyCode key, bool released) = 0;
};

// Runs the game: the scene stack, the frame step, the clock and input.
//
// The clock is virtual: whoever drives the Director (the desktop host, or a
// test) passes each frame's duration to mainLoop(). One instance per process.
class Director {
public:
    static Director* getInstance();
    // Ends the scenes and frees the director; the next getInstance() makes a fresh one.
    static void destroyInstance();
    // The director if one exists; never creates one (for destructors).
    static Director* getInstanceIfAlive();

    // --- Scenes ---
    void runWithScene(Scene* scene);
    // Replaces the running scene at the start of the next frame.
    void replaceScene(Scene* scene);
    // Used by a transition at its end: the scene is already entered.
    void replaceSceneAlreadyEntered(Scene* scene);
    Scene* getRunningScene() const { return m_RunningScene.get(); }
    // True while a transition runs; input is not delivered then.
    bool isInTransition() const;
    // Stops the loop, ends every scene and clears the pool; the host exits after.
    void end();
    bool isEnded() const { return m_Ended; }

    // --- Frame loop ---
    // One frame: queued functions, scene change, updates and actions (unless
    // paused), drawing, autorelease pool. dt in seconds.
    void mainLoop(float dt);
    void pause();
    void resume();
    bool isPaused() const { return m_Paused; }
    void setAnimationInterval(float seconds);
    float getAnimationInterval() const { return m_AnimationInterval; }
    // While stopped, mainLoop() runs queued functions only.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return m_Animating; }
    void setDisplayStats(bool display) { m_DisplayStats = display; }
    bool isDisplayStats() const { return m_DisplayStats; }
    uint64_t getTotalFrames() const { return m_TotalFrames; }
    // The virtual clock: milliseconds of frame time fed so far (paused frames included).
    int64_t getClockMillis() const;
    double getClockSeconds() const { return m_Clock; }

    // --- View ---
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    void setFrameSize(float width, float height);
    const ViewMapping& getViewMapping() const { return m_View; }
    Size getVisibleSize() const { return m_View.designSize; }
    Vec2 getVisibleOrigin() const { return {0.0f, 0.0f}; }
    Size getWinSize() const { return m_View.designSize; }

    // --- Input, in design units ---
    void handleTouchBegan(int id, const Vec2& location);
    void handleTouchMoved(int id, const Vec2& location);
    void handleTouchEnded(int id, const Vec2& location);
    void handleTouchCancelled(int id, const Vec2& location);
    void handleKeyPressed(KeyCode key);
    void handleKeyReleased(KeyCode key);
    // One tap at a time; null stops it. The tap must outlive its registration.
    void setInputTap(InputTap* tap) { m_InputTap = tap; }
    InputTap* getInputTap() const { return m_InputTap; }

    // --- Services ---
    Scheduler* getScheduler() const { return m_Scheduler.get(); }
    ActionManager* getActionManager() const { return m_ActionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return m_EventDispatcher.get(); }
    // Draws one frame of a scene into a renderer (begin frame, visit, end
    // frame); supplied by the render module so the director needs no GL.
    // `mayKeep`: nothing the director sees changed the picture (no action
    // stepped, no input, no scene change), so the drawer may leave the last
    // picture on the surface if the scene would draw the same; it returns
    // whether it drew.
    using FrameDrawer = bool (*)(Renderer& renderer, Scene& scene, bool mayKeep);
    // A null renderer draws nothing (headless tests without a surface).
    void setRenderer(Renderer* renderer, FrameDrawer drawer);
    Renderer* getRenderer() const { return m_Renderer; }
    FrameDrawer getFrameDrawer() const { return m_FrameDrawer; }
    // Draws the running scene into the renderer now, outside the frame loop.
    void drawScene();
    // Whether the last mainLoop() drew a new picture; when it did not, the
    // surface holds the last one and the host need not present it again.
    bool isFrameDrawn() const { return m_FrameDrawn; }
    // The next frame is drawn whatever it holds (the surface was lost or resized).
    void requestRedraw() { m_RedrawRequested = true; }
    // Off: every frame is drawn, as a benchmark of drawing wants.
    void setKeepUnchangedFrames(bool keep) { m_KeepUnchangedFrames = keep; }

    ~Director();

private:
    Director();
    void setNextScene();
    // Touches held now end as cancelled.
    void cancelTouches();
    // Out of the running state, then its actions and timers stopped.
    static void exitScene(Scene& scene);
    Touch* findTouch(int id) const;
    void endTouch(int id, const Vec2& location, bool cancelled);

    std::unique_ptr<Scheduler> m_Scheduler;
    std::unique_ptr<ActionManager> m_ActionManager;
    std::unique_ptr<EventDispatcher> m_EventDispatcher;
    Renderer* m_Renderer = nullptr;
    FrameDrawer m_FrameDrawer = nullptr;
    InputTap* m_InputTap = nullptr;

    RefPtr<Scene> m_RunningScene;
    RefPtr<Scene> m_NextScene;
    Vector<Touch*> m_Touches;
    // Ended touches, begun again when nobody else holds them.
    Vector<Touch*> m_SpareTouches;
    // A few fingers at once is all a phone sees.
    static constexpr size_t MaxSpareTouches = 4;
    ViewMapping m_View;

    double m_Clock = 0.0;
    uint64_t m_TotalFrames = 0;
    float m_AnimationInterval = 1.0f / 60.0f;
    bool m_Paused = false;
    bool m_Animating = true;
    bool m_DisplayStats = false;
    bool m_Ended = false;
    // Set when the next scene was already entered by a finishing transition.
    bool m_NextSceneEntered = false;
    bool m_FrameDrawn = false;
    bool m_RedrawRequested = true;
    bool m_KeepUnchangedFrames = true;
    bool m_InputSinceFrame = false;
    // Frames drawn without a walk first, after walks that found the picture changed.
    static constexpr int MaxWalksSkipped = 8;
    int m_WalkMisses = 0;
    int m_WalksToSkip = 0;
};

} // namespace engine
