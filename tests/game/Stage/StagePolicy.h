#pragma once

class Npc;

// A careful player held to human limits. It sees what is on the road as a
// player does (who stands where, how many hits each still needs, whether a
// ghost has shown itself) but reacts to an opponent only some time after it
// has cleared the horizon, and makes a limited number of gestures a second.
// Each gesture goes to the game exactly as the play layer sends a tap or a
// swipe: attacks and pushes reach NpcManager, taps count as attacks.
class StagePolicy {
public:
    struct Limits {
        // Seconds after an opponent clears the horizon before it is noticed.
        float reaction = 0.25f;
        // Seconds between two gestures: six a second.
        float gestureGap = 1.0f / 6.0f;
    };

    enum class Gesture { None, AttackLeft, AttackRight, PushLeft, PushRight, Cannon };

    StagePolicy() = default;
    explicit StagePolicy(const Limits& limits) : m_Limits(limits) {}

    // Looks at the road at time `now` (seconds of play) and makes at most one
    // gesture; returns it.
    Gesture play(float now);

    int getGestureCount() const { return m_Gestures; }
    bool hasFiredCannon() const { return m_CannonFired; }

private:
    struct Choice {
        Gesture gesture = Gesture::None;
        float timeLeft = 0.0f;
    };

    bool isNoticed(const Npc* npc) const;
    // What a careful player does about the opponent that a gesture on this side would reach.
    Choice choose(bool left) const;
    bool cannonWanted() const;
    void perform(Gesture gesture);

    Limits m_Limits;
    float m_NextGesture = 0.0f;
    int m_Gestures = 0;
    bool m_CannonFired = false;
};

// Seconds until the opponent reaches the hero's line.
float timeToArrival(const Npc* npc);
