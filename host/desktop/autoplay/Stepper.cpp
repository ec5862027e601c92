/*
 * Steps the director by a fixed time and withholds the renderer on frames that are not to be
 * drawn. The constructor and adopt remember the renderer and drawer, frame lends them out, and the
 * destructor returns them.
 */
#include "Stepper.h"

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

#include "DesktopServices.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace autoplay {

// A drawEvery below 1 becomes 1, since frame divides by it.
Stepper::Stepper(float frameTime, int drawEvery, std::function<bool()> drawFrame)
    : m_FrameTime(frameTime), m_DrawEvery(std::max(drawEvery, 1)), m_DrawFrame(std::move(drawFrame))
{
    if (engine::Director* director = engine::Director::getInstanceIfAlive()) {
        adopt(*director);
    }
}

void Stepper::adopt(const engine::Director& director)
{
    m_Renderer = director.getRenderer();
    // A director without a drawer leaves the one already held in place.
    if (director.getFrameDrawer() != nullptr) {
        m_Drawer = director.getFrameDrawer();
    }
}

Stepper::~Stepper()
{
    if (engine::Director* director = engine::Director::getInstanceIfAlive();
        director != nullptr && m_Renderer != nullptr) {
        director->setRenderer(m_Renderer, m_Drawer);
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
            adopt(*director);
        }
        // A drawFrame callback overrides m_DrawEvery entirely. Without one, a value of 3 draws
        // frames 0, 3 and 6.
        const bool due = m_DrawFrame ? m_DrawFrame() : m_Frames % static_cast<uint64_t>(m_DrawEvery) == 0;
        const bool draw = m_Renderer != nullptr && due;
        // A null renderer here only marks an undrawn frame, which is why the check above ignores
        // null before adopting.
        director->setRenderer(draw ? m_Renderer : nullptr, draw ? m_Drawer : nullptr);
        director->mainLoop(m_FrameTime);
    }
    // Time and count advance even when no director is alive.
    ++m_Frames;
    m_Now += m_FrameTime;
}

} // namespace autoplay
