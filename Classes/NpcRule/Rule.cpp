/*
 * Supplies the default behaviour that the opponent kinds override or call: arrival, damage, death,
 * pushes and walking. A strike runs from beAttacked() through handleHp() to either a hit effect or
 * a death sequence. Dying is marked at once, but the Npc stops being alive only when its closing
 * action ends. Results for the player go into StatusManager and out as events. Those actions hold
 * a bare Npc pointer, so the Npc must last until they finish.
 */
#include "NpcRule/Rule.h"

#include "Buff/Buff.h"
#include "Entity/Npc.h"
#include "Entity/NpcKind.h"
#include "Manager/BuffManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Util/ActionFactory.h"
#include "Util/ConstValue.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Sprite.h"

#include <cmath>

namespace {

// Made with the program, so that no send of them during play allocates.
const std::string ComboAddEvent = "combo_add";
const std::string ComboHideEvent = "combo_hide";
const std::string ValkanBeAttackedEvent = "valkan_be_attacked";
const std::string GameOverEvent = "game_over";

void sendEvent(const std::string& name)
{
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name);
}

constexpr float SlashTime = 0.2f;
constexpr float FadeTime = 0.2f;

} // namespace

// Logs the place passed in and returns false, so that a caller can leave before it touches a null
// Npc.
bool Rule::checkNpc(const char* file, const char* function, int line) const
{
    if (m_Npc == nullptr) {
        engine::logAssertion(file, function, line);
        return false;
    }
    return true;
}

// Tolerates a null Npc, and prefers the Npc's own frame name over the kind's default. The result
// is a reference, so the fallback must outlive the call.
const std::string& Rule::standFrameOr(const std::string& fallback) const
{
    if (m_Npc != nullptr && !m_Npc->getStandFrameName().empty()) {
        return m_Npc->getStandFrameName();
    }
    return fallback;
}

// The hero was reached: a shield or a heart pays and the combo ends, but no kill is counted and no
// coins fall. Each event follows the status change it reports, so its listeners can read the new
// values.
void Rule::act()
{
    RULE_REQUIRE_NPC();
    m_Npc->setAlive(false);
    StatusManager* status = StatusManager::getInstance();
    status->attackValkan();
    sendEvent(ValkanBeAttackedEvent);
    status->clearCombo();
    sendEvent(ComboHideEvent);
}

bool Rule::isMapCannonFiring()
{
    const BuffManager* buffs = BuffManager::getInstance();
    return buffs->isActive(Buff::TypeMapCannon) && buffs->isBuffUsable(Buff::TypeMapCannon);
}

// Leaves the hit points at 0 or more and does not itself kill; the callers test the result and
// choose the death. Reverser relies on the exact 0.
void Rule::handleHp()
{
    RULE_REQUIRE_NPC();
    if (m_Npc->getHp() <= 0) {
        return;
    }
    const BuffManager* buffs = BuffManager::getInstance();
    // With an attack of 1 and a power-up of 2 the damage is 3, which takes an opponent with 2 hit
    // points to 0, not -1.
    int attack = StatusManager::getInstance()->getAttack();
    if (buffs->isPowerUpActive()) {
        attack += buffs->getBuffValueByType(Buff::TypePowerUp).asInt();
    }
    int damage = attack;
    // Pushable kinds lose one point per strike whatever the buffs. For the others a firing cannon
    // replaces the sword's damage, power-up included, instead of adding to it.
    if (isPushableKind(m_Npc->getKind())) {
        damage = 1;
    } else if (isMapCannonFiring()) {
        damage = buffs->getBuffValueByType(Buff::TypeMapCannon).asInt();
    }
    m_Npc->setHp(std::max(0, m_Npc->getHp() - damage));
    m_Npc->refreshHpLabel();
}

void Rule::playHitEffect(bool twinkle)
{
    RULE_REQUIRE_NPC();
    engine::Sprite* body = m_Npc->getBody();
    // The callback captures this copy because naming m_Npc there would capture the rule, which may
    // be gone before the delay ends.
    Npc* npc = m_Npc;
    body->runAction(ActionFactory::createShake());
    if (twinkle) {
        body->runAction(ActionFactory::createTwinkle());
    }
    body->runAction(engine::Sequence::create({
        engine::DelayTime::create(SlashTime),
        engine::CallFunc::create([npc] { npc->hideSlashAndSplash(); }),
    }));
}

void Rule::beAttacked()
{
    RULE_REQUIRE_NPC();
    handleHp();
    m_Npc->getSlash()->setVisible(true);
    if (m_Npc->getHp() >= 1) {
        playHitEffect(true);
        return;
    }
    // The Npc stays alive for another 0.4 s, the slash and then the fade. Callers must leave a
    // dying opponent alone: a further strike at 0 hit points would come here again and count a
    // second kill and combo.
    m_Npc->stopMove();
    m_Npc->setIsDying(true);
    StatusManager* status = StatusManager::getInstance();
    status->incrementPermanentKill();
    StageManager::getInstance()->addMobKillCount();
    status->addCombo();
    sendEvent(ComboAddEvent);
    // In special areas the kill and the combo still count, but no coins are sprayed.
    if (!StageManager::getInstance()->isSpecialArea()) {
        m_Npc->sprayCoin();
    }
    Npc* npc = m_Npc;
    m_Npc->getBody()->runAction(engine::Sequence::create({
        engine::DelayTime::create(SlashTime),
        engine::CallFunc::create([npc] { npc->hideSlashAndSplash(); }),
        engine::FadeOut::create(FadeTime),
        engine::CallFunc::create([npc] { npc->setAlive(false); }),
    }));
}

// Death by a blow that should not have been struck. Unlike beAttacked() it adds nothing to the
// stage's kill count, sprays no coins and clears the combo; a villager is also left out of the
// lifetime kills.
void Rule::dieHurtingHero(bool villager)
{
    RULE_REQUIRE_NPC();
    m_Npc->stopMove();
    m_Npc->setIsDying(true);
    StatusManager* status = StatusManager::getInstance();
    if (!villager) {
        status->incrementPermanentKill();
    }
    status->clearCombo();
    if (villager) {
        status->killedVillager();
    }
    sendEvent(ComboHideEvent);
    // This goes out about 0.4 s before attackValkan() runs, so a listener still reads the old
    // heart count.
    sendEvent(ValkanBeAttackedEvent);
    Npc* npc = m_Npc;
    // The heart goes when the fade ends, not with the blow.
    m_Npc->getBody()->runAction(engine::Sequence::create({
        engine::DelayTime::create(SlashTime),
        engine::CallFunc::create([npc] { npc->hideSlashAndSplash(); }),
        engine::FadeOut::create(FadeTime),
        engine::CallFunc::create([npc] {
            npc->setAlive(false);
            // The status is fetched again because a pointer taken at the blow could be stale by
            // now if the instance was destroyed meanwhile.
            StatusManager::getInstance()->attackValkan();
        }),
    }));
}

// A villager who survives the blow costs nothing, and the combo stays as it was.
void Rule::beAttackedAsVillager()
{
    RULE_REQUIRE_NPC();
    handleHp();
    m_Npc->getSlash()->setVisible(true);
    if (m_Npc->getHp() < 1) {
        dieHurtingHero(true);
        return;
    }
    playHitEffect(true);
}

void Rule::bePushed(bool toLeft)
{
    RULE_REQUIRE_NPC();
    m_Npc->getBody()->runAction(ActionFactory::createShake());
}

// throwX carries its own sign and sets the movement, while toLeft sets only the spin, so the two
// must agree: negative goes with left.
void Rule::throwOffRoad(bool toLeft, int throwX, bool countsAsKill)
{
    RULE_REQUIRE_NPC();
    // Earlier actions on the Npc must stop before the throw starts; stopping them afterwards would
    // cancel the throw too.
    m_Npc->stopAllActions();
    m_Npc->stopMove();
    m_Npc->setIsDying(true);
    m_Npc->getShadow()->setVisible(false);
    if (countsAsKill) {
        StatusManager::getInstance()->incrementPermanentKill();
    }

    const float direction = toLeft ? -1.0f : 1.0f;
    // The time depends on throwX before scaling: -300 takes 0.75 s at any depth. Halfway between
    // horizon and full scale the depth is 2.7, giving a distance of -810 and a height of 540.
    const float duration = static_cast<float>(std::abs(throwX)) / 400.0f;
    // Nearer opponents fly further and higher: 1 on the horizon, 4.4 at the hero.
    const float depth =
        ((m_Npc->getScale() - ConstValue::HorizonScale) / (1.0f - ConstValue::HorizonScale)) * 3.4f + 1.0f;
    const float distance = static_cast<float>(throwX) * depth;
    const float height = 200.0f * depth;
    engine::log("rotate time:%f distance:%f height:%f", duration, distance, height);

    // The flight rises for one half and falls by the same height in the other, with a full turn in
    // each, so it ends level with its start.
    const float half = duration / 2.0f;
    Npc* npc = m_Npc;
    m_Npc->runAction(engine::Sequence::create({
        engine::Spawn::create({
            engine::MoveBy::create(half, engine::Vec2(distance / 2.0f, height)),
            engine::RotateBy::create(half, direction * 360.0f),
        }),
        engine::Spawn::create({
            engine::MoveBy::create(half, engine::Vec2(distance / 2.0f, -height)),
            engine::RotateBy::create(half, direction * 360.0f),
        }),
        engine::CallFunc::create([npc] {
            engine::log("rotation:%f", npc->getRotation());
            npc->setAlive(false);
        }),
    }));
}

// The caller must make sure that m_Npc is not null, as Bomber's destructor does.
void Rule::restoreAfterThrow()
{
    m_Npc->getShadow()->setVisible(true);
    m_Npc->setRotation(0.0f);
}

// Ends the game directly, without asking shields or hearts, and leaves the boss alive.
void Rule::bossArrives()
{
    RULE_REQUIRE_NPC();
    if (ConstValue::IsInvincible) {
        return;
    }
    sendEvent(GameOverEvent);
}

void Rule::init()
{
    RULE_REQUIRE_NPC();
    m_Npc->setCoinMultiplier(1);
}

void Rule::update(float dt)
{
    RULE_REQUIRE_NPC();
}

// Positions pass through the rule so that a kind can alter them, as Reverser does by mirroring.
void Rule::setPosition(const engine::Vec2& position)
{
    RULE_REQUIRE_NPC();
    m_Npc->setPosition(position);
}

void Rule::setHeadOutPosition(const engine::Vec2& position)
{
    RULE_REQUIRE_NPC();
    m_Npc->setPosition(position);
}

void Rule::walk()
{
    RULE_REQUIRE_NPC();
    if (m_Npc->getWalkingAnimation() == nullptr) {
        return;
    }
    engine::Action* loop = m_Npc->getWalkLoop();
    // A loop that is already recorded is not started twice, so walk() can be called repeatedly
    // without restarting the animation.
    if (loop != nullptr && loop != m_Npc->getWalkAction()) {
        m_Npc->getBody()->runAction(loop);
        m_Npc->setWalkAction(loop);
    }
}
