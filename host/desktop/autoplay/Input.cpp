/*
 * Turns a player's gestures into touches and Back presses for the director. Starting a gesture
 * only stores it; the step made each frame then sends it on, over as many frames as its duration
 * takes. One gesture runs at a time, and the next must wait for the gap.
 */
#include "Input.h"

#include "engine/director/Director.h"
#include "engine/events/EventListener.h"

#include "DesktopServices.h"

namespace autoplay {

namespace {

// The tools play with one finger.
constexpr int FingerId = 0;

} // namespace

void DirectorInput::touchBegan(const engine::Vec2& at)
{
    engine::Director::getInstance()->handleTouchBegan(FingerId, at);
}

void DirectorInput::touchMoved(const engine::Vec2& at)
{
    engine::Director::getInstance()->handleTouchMoved(FingerId, at);
}

void DirectorInput::touchEnded(const engine::Vec2& at)
{
    engine::Director::getInstance()->handleTouchEnded(FingerId, at);
}

void DirectorInput::back()
{
    if (m_PressBack) {
        m_PressBack();
        return;
    }
    // The stand-ins' notices take the key first, as in the host's window.
    if (host::desktopServicesHandleBack()) {
        return;
    }
    engine::Director::getInstance()->handleKeyReleased(engine::KeyCode::Back);
}

bool Finger::isReady(double now) const
{
    // The gap runs from the start of the last gesture, not its end. The small allowance keeps
    // rounding in summed frame times from costing an extra frame.
    return !m_Active && now - m_Began >= m_MinGap - 1e-6;
}

bool Finger::start(const Gesture& gesture, double now)
{
    if (!isReady(now)) {
        return false;
    }
    m_Gesture = gesture;
    m_Active = true;
    m_Down = false;
    m_ReleaseAsked = false;
    m_Began = now;
    ++m_Count;
    return true;
}

void Finger::release()
{
    m_ReleaseAsked = true;
}

void Finger::step(double now)
{
    if (!m_Active) {
        return;
    }
    if (m_Gesture.kind == Gesture::Kind::Back) {
        // Cleared first, so the finger is already free while the key is being handled.
        m_Active = false;
        m_Sink.back();
        return;
    }
    if (!m_Down) {
        m_Down = true;
        m_Sink.touchBegan(m_Gesture.from);
    }
    const double held = now - m_Began;
    if (m_ReleaseAsked || held >= m_Gesture.duration) {
        m_Active = false;
        if (m_Gesture.kind == Gesture::Kind::Swipe) {
            // Earlier moves stop short of the goal, so the last one brings the touch exactly there
            // before it lifts.
            m_Sink.touchMoved(m_Gesture.to);
        }
        m_Sink.touchEnded(m_Gesture.to);
        return;
    }
    if (m_Gesture.kind == Gesture::Kind::Swipe && held > 0.0) {
        // For a swipe from 400 to 260 lasting 1/30 s, 1/60 s held gives f = 0.5 and x = 330.
        const float f = static_cast<float>(held / m_Gesture.duration);
        m_Sink.touchMoved(m_Gesture.from + (m_Gesture.to - m_Gesture.from) * f);
    }
}

} // namespace autoplay
