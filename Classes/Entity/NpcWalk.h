#pragma once

#include "engine/actions/Action.h"

class Npc;

// The walking animation repeated forever: shows the frames of the
// opponent's current walking animation in turn, each for the animation's
// delay. One per opponent, made once and rerun for every look it takes on.
class NpcWalk : public engine::ActionInterval {
public:
    static NpcWalk* create(Npc* npc);

    void startWithTarget(engine::Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    explicit NpcWalk(Npc* npc) : ActionInterval(1.0f), m_Npc(npc) {}

    Npc* m_Npc;
    long m_Shown = -1;
};
