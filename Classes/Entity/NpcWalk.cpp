/*
 * Turns accumulated step time into a frame number, and changes the opponent's body sprite only
 * when that number differs from the last one shown.
 */
#include "Entity/NpcWalk.h"

#include "Entity/Npc.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

#include <cmath>

NpcWalk* NpcWalk::create(Npc* npc)
{
    auto* walk = new NpcWalk(npc);
    walk->autorelease();
    return walk;
}

void NpcWalk::startWithTarget(engine::Node* target)
{
    ActionInterval::startWithTarget(target);
    // No frame has number -1, so the step(0) below sets a picture at once, even on a rerun.
    m_Shown = -1;
    step(0.0f);
}

void NpcWalk::step(float dt)
{
    m_Elapsed += dt;
    const engine::Animation* animation = m_Npc->getWalkingAnimation();
    if (animation == nullptr || animation->getFrames().empty() || animation->getDelayPerUnit() <= 0.0f) {
        return;
    }
    const long count = static_cast<long>(animation->getFrames().size());
    // With four frames of 0.1 s, 0.55 s gives 5, and 5 % 4 shows frame 1.
    const long index = static_cast<long>(std::floor(m_Elapsed / animation->getDelayPerUnit())) % count;
    if (index != m_Shown) {
        m_Shown = index;
        m_Npc->getBody()->setSpriteFrame(animation->getFrames()[static_cast<size_t>(index)]);
    }
}
