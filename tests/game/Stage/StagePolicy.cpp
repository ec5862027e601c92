/*
 * Decides, from the state of the road, which single gesture a player would make now, and carries
 * it out through the game's managers. A cannon shot in an emergency comes first; otherwise the
 * frontmost opponent of each side is weighed and the side with less time left wins. A gesture
 * starts a pause during which further calls do nothing. The policy keeps that pause, the gesture
 * count and the spent cannon as its own state, so one object serves one attempt.
 */
#include "StagePolicy.h"

#include "Buff/Buff.h"
#include "Entity/Npc.h"
#include "Entity/NpcKind.h"
#include "Manager/BuffManager.h"
#include "Manager/NpcManager.h"
#include "Manager/StageManager.h"
#include "NpcRule/Ghost.h"

namespace {

bool isGhost(int kind)
{
    return kind == NpcKindGhost || kind == NpcKindGhostBoss;
}

bool canBeSeenThrough(const Npc* npc)
{
    // The kind is checked first because the cast below holds only for ghosts. With the magic sword
    // active a ghost is treated like any other opponent, shown or not.
    if (!isGhost(npc->getKind()) || BuffManager::getInstance()->isActive(Buff::TypeMagicSword)) {
        return false;
    }
    const auto* ghost = static_cast<const Ghost*>(npc->getRule());
    return !ghost->isShown();
}

} // namespace

float timeToArrival(const Npc* npc)
{
    // Goes negative once the line is passed. Head-out 0.5 s and walking 3 s with 3.3 s elapsed
    // leave 0.2 s.
    return npc->getHeadOutTime() + npc->getWalkingTime() - npc->getElapsedTime();
}

bool StagePolicy::isNoticed(const Npc* npc) const
{
    return npc->getElapsedTime() >= npc->getHeadOutTime() + m_Limits.reaction;
}

StagePolicy::Choice StagePolicy::choose(bool left) const
{
    Choice choice;
    const Npc* target =
        NpcManager::getInstance()->findFrontmostNpc(left ? NpcManager::FindLeft : NpcManager::FindRight);
    // Only the frontmost opponent counts. While it is still unnoticed the side gets no gesture,
    // even if others follow behind it.
    if (target == nullptr || !isNoticed(target)) {
        return choice;
    }
    const int kind = target->getKind();
    // A heavy villager cannot be moved and must not be struck; a hidden
    // ghost lets the sword through. Either blocks its side for now.
    if (kind == NpcKindFatVillager || canBeSeenThrough(target)) {
        return choice;
    }
    if (isPushableKind(kind)) {
        choice.gesture = left ? Gesture::PushLeft : Gesture::PushRight;
    } else {
        choice.gesture = left ? Gesture::AttackLeft : Gesture::AttackRight;
    }
    choice.timeLeft = timeToArrival(target);
    return choice;
}

bool StagePolicy::cannonWanted() const
{
    BuffManager* buffs = BuffManager::getInstance();
    // m_CannonFired is never set back, so the cannon is fired at most once per policy object.
    if (m_CannonFired || !buffs->isMapCannonActive()) {
        return false;
    }
    // Kept for an emergency: a monster about to reach the hero.
    for (const Npc* npc : NpcManager::getInstance()->getNpcs()) {
        if (npc->isAlive() && npc->isMoving() && !npc->isBehindRoard() && npc->isMapCannonTarget() &&
            timeToArrival(npc) < 0.2f) {
            return true;
        }
    }
    return false;
}

StagePolicy::Gesture StagePolicy::play(float now)
{
    // Calls may come every frame. With the default limits a gesture at 1.0 s blocks further ones
    // until about 1.167 s.
    if (now < m_NextGesture) {
        return Gesture::None;
    }
    Gesture gesture = Gesture::None;
    if (cannonWanted()) {
        gesture = Gesture::Cannon;
    } else {
        const Choice left = choose(true);
        const Choice right = choose(false);
        // A tie goes to the left. If the left has nothing to do, the right's choice is taken as it
        // is, which may also be None.
        if (left.gesture != Gesture::None && (right.gesture == Gesture::None || left.timeLeft <= right.timeLeft)) {
            gesture = left.gesture;
        } else {
            gesture = right.gesture;
        }
    }
    // Only a real gesture starts the pause, so an idle look at the road does not delay the next
    // reaction.
    if (gesture != Gesture::None) {
        perform(gesture);
        m_NextGesture = now + m_Limits.gestureGap;
    }
    return gesture;
}

void StagePolicy::perform(Gesture gesture)
{
    ++m_Gestures;
    NpcManager* npcs = NpcManager::getInstance();
    switch (gesture) {
    case Gesture::AttackLeft:
        // Only sword strokes count as attacks. Pushes and the cannon leave the attack count alone,
        // and with it the divisor of the hit rate.
        StageManager::getInstance()->addAttackCount();
        npcs->attackLeft();
        break;
    case Gesture::AttackRight:
        StageManager::getInstance()->addAttackCount();
        npcs->attackRight();
        break;
    case Gesture::PushLeft:
        npcs->pushLeft();
        break;
    case Gesture::PushRight:
        npcs->pushRight();
        break;
    case Gesture::Cannon: {
        BuffManager* buffs = BuffManager::getInstance();
        // The buff is marked as in use just around the shot, so these three calls belong together
        // in this order.
        buffs->useBuffByType(Buff::TypeMapCannon);
        npcs->mapCannonFire();
        buffs->unuseBuffByType(Buff::TypeMapCannon);
        m_CannonFired = true;
        break;
    }
    case Gesture::None:
        break;
    }
}
