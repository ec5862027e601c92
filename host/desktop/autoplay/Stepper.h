#pragma once

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <functional>

namespace autoplay {

// Runs the game one fixed frame at a time on the tools' clock, drawing only
// every `drawEvery`-th frame: drawing in software costs far more than a
// frame of play, and a frame seen now and then still exercises every path
// of the renderer. The director's renderer and frame drawer are put back on
// destruction.
class Stepper {
public:
    Stepper(float frameTime, int drawEvery, std::function<bool()> drawFrame = {});
    ~Stepper();
    Stepper(const Stepper&) = delete;
    Stepper& operator=(const Stepper&) = delete;

    void frame();
    // Seconds of game time stepped so far.
    double now() const { return m_Now; }
    float getFrameTime() const { return m_FrameTime; }
    uint64_t getFrameCount() const { return m_Frames; }

private:
    // The director's renderer and the host's way of drawing with it.
    void adopt(const engine::Director& director);

    float m_FrameTime;
    int m_DrawEvery;
    std::function<bool()> m_DrawFrame;
    engine::Renderer* m_Renderer = nullptr;
    // How the host draws a frame (it may hand the frame on after drawing).
    engine::Director::FrameDrawer m_Drawer = &engine::Renderer::drawSceneFrame;
    double m_Now = 0.0;
    uint64_t m_Frames = 0;
};

} // namespace autoplay
