#pragma once

#include "engine/base/Types.h"

#include <string>
#include <unordered_map>
#include <vector>

class GameLayer;

namespace engine {
class SpriteFrame;
}

namespace autoplay {

// What an opponent's picture tells a player who has met them all.
enum class Look {
    Monster,     // strike it
    Villager,    // push it off the road (stands look like villagers and go the same way)
    FatVillager, // too heavy to push, and striking it hurts: let it walk by
    Bomber,      // push it off the road
    Ghost,       // strike it once it is solid
    Reverser,    // seen on the wrong side: strike it from the other side
};

// Tells opponents' looks apart by the pictures their bodies show: where in
// which texture the picture lies, since an opponent may keep frames of an
// earlier load of the same sheet.
class LookBook {
public:
    // Learns the frames of the opponents' sheets loaded now; call when a play
    // scene opens (its sheets come and go with it).
    void learn();
    // Monster for a frame it does not know: striking is the safe guess.
    Look lookOf(const engine::SpriteFrame* frame) const;
    bool isEmpty() const { return m_Looks.empty(); }

    // The look of a picture by its name ("m8_bomb1_2.png" is a bomber).
    static Look lookOfName(const std::string& frameName);

private:
    static std::string keyOf(const engine::SpriteFrame* frame);

    std::unordered_map<std::string, Look> m_Looks;
};

// One opponent as a player sees it in one frame.
struct Sighting {
    const void* id = nullptr; // the node; the same opponent keeps it for one life
    engine::Vec2 position;
    Look look = Look::Monster;
    // Drawn in front of the road: it has cleared the horizon.
    bool onRoad = false;
    // Killed (its number reads 0) or thrown off the road (its shadow is gone).
    bool leaving = false;
    // A ghost the sword still goes through (half see-through).
    bool translucent = false;
};

// Every opponent on the play layer now.
std::vector<Sighting> readOpponents(const GameLayer& game, const LookBook& looks);

} // namespace autoplay
