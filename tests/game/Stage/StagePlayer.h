#pragma once

#include "Manager/SpeedMode.h"
#include "StagePolicy.h"

#include <string>

namespace engine {
class HeadlessDriver;
}

// What one attempt at a stage came to.
struct StageRun {
    int sn = 0;
    SpeedMode mode = Speed1x;
    // Entry time of the last timeline entry.
    float timelineLength = 0.0f;
    // Monsters counted while reading, and those that build the combo.
    int monsters = 0;
    int comboMax = 0;
    bool won = false;
    bool lost = false;
    bool fullCombo = false;
    int hearts = 0;
    // Seconds of play until the win, the loss or the time limit.
    float playTime = 0.0f;
    int gestures = 0;
    int kills = 0;
    // Most opponents on the road at once.
    int mostAlive = 0;
    // Most gestures within any two seconds.
    int busiestTwoSeconds = 0;
    // The unlimited stage's level and walking-time reductions at the end.
    int unlimitLevel = 0;
    int reduceCount = 0;

    std::string describe() const;
};

// Plays a stage headless the way the play scene runs it: the speed mode's
// buffs (or the special stages' free ones) switched on before the timeline
// is built, then frames of StageManager::update and the engine's actions,
// with the policy's gestures between frames. Stops at the win ("timeline
// exhausted and every opponent dead"), at "game_over", or at the time limit.
// Needs a running scene whose layer NpcManager draws into.
class StagePlayer {
public:
    explicit StagePlayer(engine::HeadlessDriver& driver) : m_Driver(driver) {}

    StageRun play(int sn, SpeedMode mode, float timeLimit, float dt = 1.0f / 60.0f,
                  const StagePolicy::Limits& limits = {});

private:
    static void switchBuffs(int sn, SpeedMode mode);

    engine::HeadlessDriver& m_Driver;
};
