/*
 * Turns the nodes of the play layer into what a player could tell about the opponents.
 * LookBook::learn() ties the place of each loaded picture, its texture path and rectangle, to a
 * look taken from its name. readOpponents() then finds a body's look by the same key and adds
 * position and state. Learning has to come first, while the sheets are loaded; with an empty book
 * the opponents read as Monster.
 */
#include "Opponents.h"

#include "Entity/Npc.h"
#include "GameLayer.h"

#include "engine/label/LabelAtlas.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace autoplay {

namespace {

// The opponents' pictures, by sheet.
constexpr std::array<std::string_view, 24> Pictures = {
    "m0_villager1", "m0_stand1",  "m1_deebay1", "m1_deebay2", "m1_deebay3", "m2_shape1", "m3_ghost1", "m3_ghost2",
    "m3_ghost3",    "m4_shadow1", "m4_shadow2", "m5_jump1",   "m5_jump2",   "m5_jump3",  "m6_fire1",  "m6_fire2",
    "m6_fire3",     "m8_bomb1",   "m9_boss1",   "m9_boss5",   "m9_giant1",  "m9_giant2", "m9_giant3", "m10_villager3",
};
// Numbers 1 to 6 are tried for each picture, and learn() skips those that are not loaded.
constexpr int FramesPerPicture = 6;

bool startsWith(const std::string& text, std::string_view prefix)
{
    // A text shorter than the prefix compares as different, so no length check is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A ghost that has not shown itself is drawn at half opacity; hit flashes
// go to a quarter and back to full, so they are not mistaken for it.
bool isHalfSeeThrough(uint8_t opacity)
{
    // Half of 255 is about 128 and lies inside the limits; a quarter, about 64, and full opacity
    // lie outside.
    return opacity > 100 && opacity < 160;
}

} // namespace

// The underscore belongs to the prefix: without it a name starting with "m10_" would also match a
// test for "m1". Sheets not listed here, such as m1, m5 and m9, fall through to Monster.
Look LookBook::lookOfName(const std::string& frameName)
{
    if (startsWith(frameName, "m0_")) {
        return Look::Villager;
    }
    if (startsWith(frameName, "m10_")) {
        return Look::FatVillager;
    }
    if (startsWith(frameName, "m8_")) {
        return Look::Bomber;
    }
    if (startsWith(frameName, "m3_")) {
        return Look::Ghost;
    }
    if (startsWith(frameName, "m4_")) {
        return Look::Reverser;
    }
    return Look::Monster;
}

void LookBook::learn()
{
    m_Looks.clear();
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (std::string_view picture : Pictures) {
        for (int i = 1; i <= FramesPerPicture; ++i) {
            const std::string name = std::string(picture) + "_" + std::to_string(i) + ".png";
            if (cache->hasSpriteFrame(name)) {
                m_Looks[keyOf(cache->getSpriteFrameByName(name))] = lookOfName(name);
            }
        }
    }
}

std::string LookBook::keyOf(const engine::SpriteFrame* frame)
{
    // A missing frame or texture gives an empty key rather than a crash, so lookOf() accepts null.
    if (frame == nullptr || frame->getTexture() == nullptr) {
        return {};
    }
    const engine::Rect& r = frame->getRect();
    char place[64];
    std::snprintf(place, sizeof(place), "|%g|%g|%g|%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return frame->getTexture()->getPath() + place;
}

Look LookBook::lookOf(const engine::SpriteFrame* frame) const
{
    const auto it = m_Looks.find(keyOf(frame));
    return it != m_Looks.end() ? it->second : Look::Monster;
}

std::vector<Sighting> readOpponents(const GameLayer& game, const LookBook& looks)
{
    std::vector<Sighting> sightings;
    // Without a road node, 2000 stands in as the draw order to compare with.
    const int roadZ = game.getRoad() != nullptr ? game.getRoad()->getLocalZOrder() : 2000;
    for (engine::Node* child : game.getChildren()) {
        const auto* npc = dynamic_cast<const Npc*>(child);
        if (npc == nullptr || !npc->isVisible()) {
            continue;
        }
        Sighting seen;
        seen.id = npc;
        seen.position = npc->getPosition();
        const engine::Sprite* body = npc->getBody();
        seen.look = looks.lookOf(body != nullptr ? body->getSpriteFrame() : nullptr);
        // Strictly greater: an opponent at the road's own order does not count as on it.
        seen.onRoad = npc->getLocalZOrder() > roadZ;
        const engine::LabelAtlas* number = npc->getHpLabel();
        // The label must be visible too; a hidden one reading 0 does not mark a kill.
        const bool struckDown = number != nullptr && number->isVisible() && number->getString() == "0";
        // An opponent with no shadow node is not taken as thrown, just one whose shadow is hidden.
        const bool thrown = npc->getShadow() != nullptr && !npc->getShadow()->isVisible();
        seen.leaving = struckDown || thrown;
        // Limited to ghosts, so another opponent at half opacity can still be struck.
        seen.translucent = seen.look == Look::Ghost && body != nullptr && isHalfSeeThrough(body->getOpacity());
        sightings.push_back(seen);
    }
    return sightings;
}

} // namespace autoplay
