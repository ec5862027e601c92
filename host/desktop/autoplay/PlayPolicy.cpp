/*
 * Chooses the next move from the opponents seen on the road. observe() is fed the sightings of
 * each frame and keeps the time at which an opponent cleared the horizon; decide() takes the
 * nearest one per side and answers the one due first. decide() changes nothing, so it repeats its
 * move while the road and the timing still call for it.
 */
#include "PlayPolicy.h"

#include <cmath>
#include <limits>

namespace autoplay {

namespace {

// The road as it is drawn: opponents walk from the horizon to the hero's
// line, the middle track straight down the centre.
constexpr float HorizonY = 957.0f;
constexpr float HeroY = 300.0f;
constexpr float CentreX = 320.0f;
// Positions from 316 to 324 count as the middle.
constexpr float MiddleHalfWidth = 4.0f;
// Until an opponent has come far enough to judge its pace, the usual walk.
constexpr float UsualWalk = 3.0f;

} // namespace

const char* moveName(PlayPolicy::Move move)
{
    switch (move) {
    case PlayPolicy::Move::None:
        return "none";
    case PlayPolicy::Move::AttackLeft:
        return "attack left";
    case PlayPolicy::Move::AttackRight:
        return "attack right";
    case PlayPolicy::Move::PushLeft:
        return "push left";
    case PlayPolicy::Move::PushRight:
        return "push right";
    }
    return "none";
}

void PlayPolicy::observe(const std::vector<Sighting>& sightings, double now)
{
    std::unordered_map<const void*, Known> known;
    for (const Sighting& seen : sightings) {
        // Skipped opponents are also forgotten, so the clock starts when they clear the horizon.
        if (!seen.onRoad) {
            continue;
        }
        const auto it = m_Known.find(seen.id);
        // Seen on the road in the frame before: the same life goes on.
        const double clearedAt = it != m_Known.end() ? it->second.clearedAt : now;
        known[seen.id] = Known{seen, clearedAt};
    }
    // Replacing the whole map drops opponents that were not seen this time. An id that comes back
    // later starts a new life with a new clearing time.
    m_Known = std::move(known);
}

void PlayPolicy::reset()
{
    m_Known.clear();
}

float PlayPolicy::timeToArrival(float y, double sinceCleared)
{
    // The walk covers a distance that grows with the square of the time.
    const float covered = (HorizonY - y) / (HorizonY - HeroY);
    const auto u = static_cast<float>(sinceCleared);
    // Close to the horizon the division below would blow up, and above it the root would have no
    // real value. The result can be negative once more than 3 seconds have passed.
    if (covered < 0.01f || u <= 0.0f) {
        return UsualWalk - u;
    }
    // One second after clearing, at y = 792.75, a quarter of the 657 units is covered. The root is
    // 0.5, so the whole walk takes 2 seconds and 1 is left. Past the hero's line the share is
    // capped at 1, which leaves 0.
    const float walk = u / std::sqrt(std::min(covered, 1.0f));
    return walk - u;
}

PlayPolicy::Side PlayPolicy::sideOf(const Sighting& seen)
{
    Side drawn = Side::Middle;
    if (seen.position.x < CentreX - MiddleHalfWidth) {
        drawn = Side::Left;
    } else if (seen.position.x > CentreX + MiddleHalfWidth) {
        drawn = Side::Right;
    }
    // A Reverser in the middle has no other side and stays there.
    if (seen.look == Look::Reverser && drawn != Side::Middle) {
        return drawn == Side::Left ? Side::Right : Side::Left;
    }
    return drawn;
}

// A lower y is nearer the hero. Middle opponents count for both sides. The pointer leads into
// m_Known and is valid until the next observe() or reset(); null means that the side is empty.
const PlayPolicy::Known* PlayPolicy::nearest(bool left) const
{
    const Side own = left ? Side::Left : Side::Right;
    const Known* best = nullptr;
    for (const auto& [id, known] : m_Known) {
        if (known.seen.leaving) {
            continue;
        }
        const Side side = sideOf(known.seen);
        if (side != own && side != Side::Middle) {
            continue;
        }
        if (best == nullptr || known.seen.position.y < best->seen.position.y) {
            best = &known;
        }
    }
    return best;
}

PlayPolicy::Move PlayPolicy::decide(double now) const
{
    Move move = Move::None;
    float urgency = std::numeric_limits<float>::infinity();
    for (const bool left : {true, false}) {
        const Known* target = nearest(left);
        // The small tolerance keeps rounding in the clock from delaying the answer by a frame.
        if (target == nullptr || now - target->clearedAt < m_Reaction - 1e-6) {
            continue;
        }
        const Sighting& seen = target->seen;
        // Gives up this side for now instead of looking past the opponent, since a gesture would
        // reach this one first.
        if (seen.look == Look::FatVillager || seen.translucent) {
            continue;
        }
        const float timeLeft = timeToArrival(seen.position.y, now - target->clearedAt);
        // Left is judged first and a tie does not replace it, so a lone opponent in the middle is
        // answered to the left.
        if (timeLeft >= urgency) {
            continue;
        }
        urgency = timeLeft;
        const bool push = seen.look == Look::Villager || seen.look == Look::Bomber;
        if (push) {
            move = left ? Move::PushLeft : Move::PushRight;
        } else {
            move = left ? Move::AttackLeft : Move::AttackRight;
        }
    }
    return move;
}

} // namespace autoplay
