#include "Stepper.h"

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

#include "DesktopServices.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace autoplay {

Stepper::Stepper(float frameTime, int drawEvery, std::function<bool()> drawFrame)
    : m_FrameTime(frameTime), m_DrawEvery(std::max(drawEvery, 1)), m_DrawFrame(std::move(drawFrame))
{
    if (engine::Director* director = engine::Director::getInstanceIfAlive()) {
        m_Renderer = director->getRenderer();
    }
}

Stepper::~Stepper()
{
    if (engine::Director* director = engine::Director::getInstanceIfAlive();
        director != nullptr && m_Renderer != nullptr) {
        director->setRenderer(m_Renderer, &engine::Renderer::drawSceneFrame);
    }
}

void Stepper::frame()
{
    // What the services answered during the last frame arrives before this one.
    host::stepDesktopServices(std::chrono::nanoseconds(std::llround(static_cast<double>(m_FrameTime) * 1e9)));
    engine::Director* director = engine::Director::getInstanceIfAlive();
    if (director != nullptr && !director->isEnded()) {
        // A director made anew (the game relaunched) starts with the renderer it was given.
        if (director->getRenderer() != nullptr && director->getRenderer() != m_Renderer) {
            m_Renderer = director->getRenderer();
        }
        const bool due = m_DrawFrame ? m_DrawFrame() : m_Frames % static_cast<uint64_t>(m_DrawEvery) == 0;
        const bool draw = m_Renderer != nullptr && due;
        director->setRenderer(draw ? m_Renderer : nullptr, draw ? &engine::Renderer::drawSceneFrame : nullptr);
        director->mainLoop(m_FrameTime);
    }
    ++m_Frames;
    m_Now += m_FrameTime;
}

} // namespace autoplay
