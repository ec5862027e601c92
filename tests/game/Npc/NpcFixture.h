#pragma once

#include "Manager/StageData.h"
#include "Support/GameTest.h"
#include "engine/base/Types.h"

#include <memory>

namespace engine {
class Layer;
class OffscreenSurface;
} // namespace engine

class Npc;

// A running scene with one layer that the opponent manager draws into, and
// fresh opponent, buff and scenery managers. Frames run the manager's update
// and then the engine's (actions), as the play scene's frame does.
class NpcFixture : public GameTest {
protected:
    NpcFixture();
    ~NpcFixture() override;
    void SetUp() override;
    void TearDown() override;

    static StageData entry(int kind, int track, int hp = 1, float displayTime = 0.0f, int animSn = 0);
    Npc* spawn(int kind, int track, int hp = 1, float displayTime = 0.0f, int animSn = 0, float lateness = 0.0f);
    // Places the opponent as it stands at elapsed time t.
    static void placeAt(Npc* npc, float t);
    // Frames of `dt` for `seconds` of play: opponents first, then actions.
    void run(float seconds, float dt = 1.0f / 60.0f);
    // A sheet frame of this size, so bodies have a height and walks have
    // frames. Frames need a texture, so the first one opens a GL surface.
    void addFrame(const std::string& name, float width, float height);
    size_t effectCount(const std::string& path);

    engine::Layer* m_Layer = nullptr;

private:
    std::unique_ptr<engine::OffscreenSurface> m_Surface;
};
