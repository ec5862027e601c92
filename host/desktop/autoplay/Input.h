#pragma once

#include "engine/base/Types.h"

#include <deque>
#include <functional>
#include <limits>

namespace autoplay {

// Where the tools' input goes: one finger in design units and the Back key.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void touchBegan(const engine::Vec2& at) = 0;
    virtual void touchMoved(const engine::Vec2& at) = 0;
    virtual void touchEnded(const engine::Vec2& at) = 0;
    virtual void back() = 0;
};

// Input for the running game, as the host delivers it.
class DirectorInput : public InputSink {
public:
    // `pressBack` replaces the plain key release when set.
    explicit DirectorInput(std::function<void()> pressBack = {}) : m_PressBack(std::move(pressBack)) {}
    void touchBegan(const engine::Vec2& at) override;
    void touchMoved(const engine::Vec2& at) override;
    void touchEnded(const engine::Vec2& at) override;
    void back() override;

private:
    std::function<void()> m_PressBack;
};

// One gesture of one finger, or the Back key.
struct Gesture {
    enum class Kind { Tap, Swipe, Press, Back };

    Kind kind = Kind::Tap;
    engine::Vec2 from;
    engine::Vec2 to;
    // Seconds from touch down to lift; a Press with an infinite duration is
    // held until release().
    float duration = 0.0f;

    static Gesture tap(const engine::Vec2& at, float hold = 0.0f) { return {Kind::Tap, at, at, hold}; }
    static Gesture swipe(const engine::Vec2& from, const engine::Vec2& to, float duration)
    {
        return {Kind::Swipe, from, to, duration};
    }
    static Gesture press(const engine::Vec2& at, float duration = std::numeric_limits<float>::infinity())
    {
        return {Kind::Press, at, at, duration};
    }
    static Gesture backKey() { return {Kind::Back, {}, {}, 0.0f}; }
};

// A finger that plays gestures into a sink on the tools' clock, one at a
// time, no sooner than `minGap` seconds after the previous one began: a
// player's hand has a pace. Call step() once a frame, before the frame runs;
// it sends every event that is due by then.
class Finger {
public:
    Finger(InputSink& sink, float minGap) : m_Sink(sink), m_MinGap(minGap) {}

    bool isIdle() const { return !m_Active; }
    // Idle, and the pace allows a new gesture at `now`.
    bool isReady(double now) const;
    // Starts a gesture at `now`; false (and nothing sent) when not ready.
    bool start(const Gesture& gesture, double now);
    // Lifts a held press at the next step.
    void release();
    void step(double now);
    int getGestureCount() const { return m_Count; }
    void setMinGap(float gap) { m_MinGap = gap; }

private:
    InputSink& m_Sink;
    float m_MinGap;
    Gesture m_Gesture;
    bool m_Active = false;
    bool m_Down = false;
    bool m_ReleaseAsked = false;
    double m_Began = -std::numeric_limits<double>::infinity();
    int m_Count = 0;
};

} // namespace autoplay
