#pragma once

#include "Opponents.h"

#include <unordered_map>
#include <vector>

namespace autoplay {

// How a careful player answers the road: the opponent nearest the hero on
// each side gets what its look asks for (a strike, or a push off the road),
// the more urgent side first; nothing is done about an opponent until the
// reaction time has passed since it cleared the horizon, and a side whose
// nearest opponent must not or cannot be touched yet waits. It never strikes
// an empty side, so it never breaks a combo by a miss.
class PlayPolicy {
public:
    enum class Move { None, AttackLeft, AttackRight, PushLeft, PushRight };

    explicit PlayPolicy(float reaction = 0.25f) : m_Reaction(reaction) {}

    // What the player sees at `now` (seconds on the tools' clock).
    void observe(const std::vector<Sighting>& sightings, double now);
    Move decide(double now) const;
    // Forgets the road (a new attempt).
    void reset();

    // Seconds until the opponent reaches the hero's line, judged from how far
    // it has come since it cleared the horizon.
    static float timeToArrival(float y, double sinceCleared);

private:
    enum class Side { Left, Middle, Right };

    struct Known {
        Sighting seen;
        double clearedAt = 0.0;
    };

    static Side sideOf(const Sighting& seen);
    // The opponent a gesture to this side reaches, as the game picks it: the
    // lowest on the road that is not leaving, on this side or the middle.
    const Known* nearest(bool left) const;

    float m_Reaction;
    std::unordered_map<const void*, Known> m_Known;
};

const char* moveName(PlayPolicy::Move move);

} // namespace autoplay
