#pragma once

#include "engine/events/EventListener.h"
#include "engine/render/LayerColor.h"

namespace engine {
class Scene;
class Touch;
} // namespace engine

// The ending: twelve pictures scrolling up over black to music. A finger
// held down scrolls three times faster; once the scroll has finished a tap
// or the Back key leaves, and it leaves by itself 43 s after it began.
// Leaving opens the stage list; the first time (not from the credits) it
// records the ending as played.
//
// Lives in a scene of its own; the scene graph owns it and its pictures.
class EndLayer : public engine::LayerColor {
public:
    static constexpr float ScrollSpeed = 140.0f;
    static constexpr float FastFactor = 3.0f;
    static constexpr float ScrollEnd = 5040.0f;
    static constexpr float ExitTime = 43.0f;
    static constexpr int PictureCount = 12;

    static engine::Scene* createScene();
    static EndLayer* create();
    bool init() override;

    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onKeyReleased(engine::KeyCode key);
    // Leaves for the stage list; only the first call does anything.
    void exit();

    engine::Node* getContainer() const { return m_Container; }
    float getTotalTime() const { return m_TotalTime; }
    bool isFinished() const { return m_IsFinished; }
    bool isFast() const { return m_IsFast; }
    bool isExited() const { return m_IsExited; }

protected:
    EndLayer() = default;

private:
    // The gap above picture k (1 to 12).
    static float gapBefore(int k);

    engine::Node* m_Container = nullptr;
    float m_TotalTime = 0.0f;
    bool m_IsFinished = false;
    bool m_IsFast = false;
    bool m_IsExited = false;
    float m_NextY = 0.0f;
};
