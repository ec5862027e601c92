/*
 * Runs one opponent on a road track: it takes on a timeline entry, is placed and scaled anew each
 * frame, and leaves what differs by kind to its rule. setData chooses the rule, hit points, look
 * and walking time; update then advances a single elapsed time, from which move derives place and
 * scale. When that time runs out, update queues a call to act, which goes to the rule as hits and
 * pushes do. Objects are reused: setAlive(false) takes one off its layer and setAlive(true) resets
 * it. init has to build the sprites before the rest can work.
 */
#include "Entity/Npc.h"

#include "Buff/Buff.h"
#include "Entity/NpcKind.h"
#include "Entity/NpcWalk.h"
#include "Manager/AnimManager.h"
#include "Manager/BuffManager.h"
#include "Manager/NpcManager.h"
#include "Manager/StageData.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "NpcRule/Rule.h"
#include "Util/ConstValue.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/base/Trig.h"
#include "engine/director/Director.h"
#include "engine/label/LabelAtlas.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Made with the program: a first use during play takes nothing from the heap.
const std::string ShadowFrame = "shadow.png";
const std::string SlashFrame = "slash.png";
const std::string CoinFrame = "coin.png";
// getStandFrameName returns this by reference when there is no look, so it has to outlive the
// call.
const std::string NoFrame;

// Drawing order inside one opponent: shadow, body, hit-point number, slash, and the coins in
// front.
constexpr int BodyZ = 200;
constexpr int ShadowZ = 100;
constexpr int SlashZ = 500;
constexpr int HpLabelZ = 300;
constexpr int CoinZ = 600;
constexpr float CoinFlightTime = 0.4f;
constexpr int StandAnimSn = 33;
// A stand is a villager, which loses one point per hit, so it takes two hits.
constexpr int StandHp = 2;

// A sprite of the frame; an empty one when no loaded sheet has it (the
// cache has logged the name), so the opponent still works without pictures.
engine::Sprite* spriteOfFrame(const std::string& name)
{
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        return engine::Sprite::createWithSpriteFrame(frame);
    }
    return engine::Sprite::create();
}

} // namespace

// The rule for the default kind is built here because init already asks it for the stand frame and
// anchor. The head-out starts at 0.4 of the scale used at the horizon.
Npc::Npc() : m_HeadOutStartScale(ConstValue::HorizonScale * 0.4f)
{
    m_Rule = RuleFactory::create(m_Kind, this, m_RuleStorage);
}

// The rule lives inside m_RuleStorage, so it is ended through the factory; a plain delete would
// try to free memory inside this object.
Npc::~Npc()
{
    RuleFactory::destroy(m_Rule);
}

// Returns an autoreleased opponent, or null when init fails. Whoever keeps it must retain it.
Npc* Npc::create()
{
    Npc* npc = new Npc();
    if (npc->init()) {
        npc->autorelease();
        return npc;
    }
    delete npc;
    return nullptr;
}

Npc* Npc::createSpare()
{
    Npc* npc = create();
    if (npc != nullptr) {
        // A new opponent starts out alive. The flags are cleared directly because setAlive(false)
        // would also take one off the stage's monster count, in which a spare was never included.
        npc->m_Alive = false;
        npc->m_Moving = false;
    }
    return npc;
}

bool Npc::init()
{
    if (!Node::init()) {
        return false;
    }
    m_Body = spriteOfFrame(m_Rule->getStandFilename());
    m_Body->setAnchorPoint(m_Rule->getStandAnchor());
    addChild(m_Body, BodyZ);

    m_Shadow = spriteOfFrame(ShadowFrame);
    addChild(m_Shadow, ShadowZ);

    // The slash sits at half the body's height and the number on top of it, so both depend on the
    // body picture being set first.
    const float bodyHeight = m_Body->getContentSize().height;
    m_Slash = spriteOfFrame(SlashFrame);
    m_Slash->setPosition(0.0f, bodyHeight / 2.0f);
    m_Slash->setVisible(false);
    addChild(m_Slash, SlashZ);

    // Sixteen characters hold any 32-bit number: the longest, -2147483648, takes 11 and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", calcHpLabelNum());
    m_HpLabel = engine::LabelAtlas::create(text, "res/npc/mob_blood_num.png", 48, 67, '0');
    if (m_HpLabel == nullptr) {
        return false;
    }
    m_HpLabel->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_HpLabel->setPosition(0.0f, bodyHeight);
    m_HpLabel->setVisible(false);
    addChild(m_HpLabel, HpLabelZ);

    for (engine::Sprite*& coin : m_Coins) {
        coin = spriteOfFrame(CoinFrame);
        coin->setPosition(m_HpLabel->getPosition());
        coin->setVisible(false);
        addChild(coin, CoinZ);
    }

    // Both actions are held by RefPtr, so they survive the end of a run and can be run again
    // without a new allocation.
    m_ActCall = engine::CallFunc::create([this] { act(); });
    m_Walk = NpcWalk::create(this);
    // Comes last so that the rule finds the sprites, label and actions already made.
    m_Rule->init();
    return true;
}

void Npc::replaceRule(int kind)
{
    // Old and new rule share the same storage, so the old one must be destroyed before the new one
    // is built over it.
    RuleFactory::destroy(m_Rule);
    m_Rule = nullptr;
    m_Rule = RuleFactory::create(kind, this, m_RuleStorage);
}

// Stops the running walk before the look changes under it, and does not start a new one; setData
// leaves that to the rule's walk().
void Npc::loadAnimation(int animSn)
{
    if (m_WalkAction != nullptr) {
        m_Body->stopAction(m_WalkAction);
        m_WalkAction = nullptr;
    }
    m_AnimSn = animSn;
    m_Look = NpcManager::getInstance()->getLook(animSn);
}

const std::string& Npc::getStandFrameName() const
{
    return m_Look != nullptr ? m_Look->standFrameName : NoFrame;
}

engine::Animation* Npc::getWalkingAnimation() const
{
    return m_Look != nullptr ? m_Look->animation.get() : nullptr;
}

// Returns the same action object each time, so it must not be started again while it still runs.
// Without frames there is nothing to loop and the result is null.
engine::Action* Npc::getWalkLoop()
{
    engine::Animation* animation = getWalkingAnimation();
    if (animation == nullptr || animation->getFrames().empty()) {
        return nullptr;
    }
    return m_Walk.get();
}

// Null leaves the opponent as it was. The order matters: kind and rule first, since the label,
// walking time and stand picture depend on them, then the look, then the picture, and the walk
// last.
void Npc::setData(const StageData* data)
{
    if (data == nullptr) {
        return;
    }
    BuffManager* buffs = BuffManager::getInstance();
    // Declared outside the branch because data may point to it until the end of the method.
    StageData stand;
    if (buffs->isActive(Buff::TypeSummonStand) && isPushableKind(data->npcType)) {
        stand.npcType = NpcKindVillager;
        stand.enterTime = data->enterTime;
        stand.track = data->track;
        stand.hp = StandHp;
        stand.animSn = StandAnimSn;
        stand.displayTime = data->displayTime;
        data = &stand;
    }

    m_Kind = data->npcType;
    replaceRule(m_Kind);

    m_Hp = data->hp;
    m_MaxHp = data->hp;
    refreshHpLabel();
    m_Track = data->track;

    if (data->animSn != m_AnimSn) {
        loadAnimation(data->animSn);
    }

    // An entry time of 0 means none was given, so the default of 3 seconds applies.
    // m_EntryWalkingTime keeps the raw value, so the rule can tell the two cases apart.
    m_WalkingTime = data->displayTime != 0.0f ? data->displayTime : DefaultWalkingTime;
    m_EntryWalkingTime = data->displayTime;
    m_Rule->init();

    // The buffs multiply after the rule's init, so they also scale a walking time the rule has set
    // there. They stack: factors of 1.5 and 0.5 turn 3 s into 2.25 s.
    if (buffs->isActive(Buff::TypeSpeedDown)) {
        m_WalkingTime *= buffs->getBuffValueByType(Buff::TypeSpeedDown).asFloat();
    }
    if (buffs->isActive(Buff::TypeSpeedUp)) {
        m_WalkingTime *= buffs->getBuffValueByType(Buff::TypeSpeedUp).asFloat();
    }
    if (buffs->isActive(Buff::TypeFriendly)) {
        m_WalkingTime *= buffs->getBuffValueByType(Buff::TypeFriendly).asFloat();
    }
    StageManager* stages = StageManager::getInstance();
    if (stages->isUnlimitStage()) {
        // Each reduction cuts a tenth of what is left: after three, 3 s has become 3 * 0.729 =
        // 2.187 s.
        for (int i = 0; i < stages->getDisplayTimeReduceCount(); ++i) {
            m_WalkingTime *= 0.9f;
        }
    }

    // The new picture may differ in height, so slash and number are placed again after it is set.
    m_Body->setSpriteFrame(m_Rule->getStandFilename());
    m_Body->setAnchorPoint(m_Rule->getStandAnchor());
    const float bodyHeight = m_Body->getContentSize().height;
    m_Slash->setPosition(0.0f, bodyHeight / 2.0f);
    m_HpLabel->setPosition(0.0f, bodyHeight);

    m_Rule->walk();
}

// Revival gives only a placeholder of one hit point; setData brings the real values. Call it with
// false once per life, since each such call for a kind other than the two villagers lowers the
// stage's monster count.
void Npc::setAlive(bool alive)
{
    if (alive) {
        m_Rule->init();
        // spray leaves the coins visible at the end of their flight, so they are hidden here
        // before the next life.
        hideCoin();
        m_Slash->setVisible(false);
        m_Alive = true;
        m_Dying = false;
        m_ElapsedTime = 0.0f;
        m_Moving = true;
        m_Hp = 1;
        refreshHpLabel();
        m_Body->setSpriteFrame(m_Rule->getStandFilename());
        m_Body->setOpacity(255);
        m_Body->setPosition(0.0f, 0.0f);
        setFlipX(false);
        return;
    }
    m_Alive = false;
    m_Moving = false;
    m_HpLabel->setVisible(false);
    m_Body->stopAllActions();
    // stopAllActions has ended the walk too, so the pointer must not go on naming it as running.
    m_WalkAction = nullptr;
    removeFromParent();
    if (!isVillagerLikeKind(m_Kind)) {
        StageManager::getInstance()->subNpcCountWithoutVillager();
    }
}

void Npc::stopMove()
{
    m_Moving = false;
    if (m_WalkAction != nullptr) {
        m_Body->stopAction(m_WalkAction);
        m_WalkAction = nullptr;
    }
}

// Queues act as an action instead of calling it, so that update can still finish its move and rule
// update for this frame before the rule reacts to the arrival.
void Npc::requestAct()
{
    // One pending call at a time: an arrival that leaves the opponent in play
    // (an invincible hero's boss) asks again on the next frame.
    if (m_ActCall->getTarget() == nullptr) {
        runAction(m_ActCall.get());
    }
}

void Npc::update(float dt)
{
    if (!m_Alive || !m_Moving || getParent() == nullptr) {
        return;
    }
    m_ElapsedTime += dt;
    // With the default times the walk ends at 1.5 + 3 = 4.5 s. Clamping to that keeps the opponent
    // exactly on the end point however long the last frame was.
    const float end = m_HeadOutTime + m_WalkingTime;
    if (m_ElapsedTime >= end) {
        m_ElapsedTime = end;
        requestAct();
    }
    move(m_ElapsedTime);
    m_Rule->update(dt);
}

void Npc::move(float t)
{
    engine::Vec2 begin = ConstValue::RightTrackBegin;
    engine::Vec2 end = ConstValue::RightTrackEnd;
    if (m_Track == 1) {
        begin = ConstValue::LeftTrackBegin;
        end = ConstValue::LeftTrackEnd;
    } else if (m_Track == 2) {
        begin = ConstValue::MiddleTrackBegin;
        end = ConstValue::MiddleTrackEnd;
    }
    if (t < m_HeadOutTime) {
        const float rise = getBeginHeight();
        // The rise is linear: at 0 s the opponent is a full rise below the begin point, at 0.75 s
        // half of it, and at 1.5 s it has arrived.
        setHeadOutLocation(engine::Vec2(begin.x, begin.y - rise + (rise / m_HeadOutTime) * t), t);
        return;
    }
    showHp();
    const float u = t - m_HeadOutTime;
    // The share of the track covered grows with the square of the time: after 1.5 s of a 3 s walk
    // it is 0.25, at the end 1.
    const float k = (u * u) / (m_WalkingTime * m_WalkingTime);
    setLocation(begin + (end - begin) * k);
}

void Npc::act()
{
    m_Rule->act();
}

void Npc::beAttacked()
{
    m_Rule->beAttacked();
}

void Npc::bePushed(bool toLeft)
{
    m_Rule->bePushed(toLeft);
}

void Npc::showHp()
{
    m_HpLabel->setVisible(true);
}

void Npc::hideSlashAndSplash()
{
    m_Slash->setVisible(false);
}

// Hits needed, rounded up: 10 hit points against an attack of 4 give (10 + 3) / 4 = 3. An attack
// of zero or less would break the division, so the hit points themselves are shown.
int Npc::calcHpLabelNum() const
{
    if (isPushableKind(m_Kind)) {
        return m_Hp;
    }
    // Wide, so that no hit points and attack the data allow can overflow.
    long long attack = StatusManager::getInstance()->getAttack();
    const BuffManager* buffs = BuffManager::getInstance();
    if (buffs->isPowerUpActive()) {
        attack += buffs->getBuffValueByType(Buff::TypePowerUp).asInt();
    }
    if (attack <= 0) {
        return m_Hp;
    }
    return static_cast<int>((static_cast<long long>(m_Hp) + attack - 1) / attack);
}

// setHp does not call this, so code that changes the hit points must refresh the number itself.
void Npc::refreshHpLabel()
{
    if (m_HpLabel == nullptr) {
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", calcHpLabelNum());
    m_HpLabel->setString(text);
}

void Npc::setHeadOutLocation(const engine::Vec2& position, float t)
{
    m_Rule->setHeadOutPosition(position);
    updateHeadOutScale(t);
}

// The position goes through the rule, which may place its kind differently. It has to be set
// before updateScale, which reads the resulting height.
void Npc::setLocation(const engine::Vec2& position)
{
    m_Rule->setPosition(position);
    updateScale();
}

void Npc::updateHeadOutScale(float t)
{
    // Grows linearly from 0.4 of the horizon scale to the full one: at half the head-out time it
    // is 0.7 of it.
    setScale(m_HeadOutStartScale + ((ConstValue::HorizonScale - m_HeadOutStartScale) / m_HeadOutTime) * t);
}

void Npc::updateScale()
{
    const float trackHeight = std::abs(ConstValue::LeftTrackEnd.y - ConstValue::LeftTrackBegin.y);
    const float covered = std::abs(getPositionY() - ConstValue::LeftTrackBegin.y);
    // The scale depends on height alone, measured on the left track for all three tracks: the
    // horizon scale at its begin, 1 at its end.
    setScale(ConstValue::HorizonScale + ((1.0f - ConstValue::HorizonScale) / trackHeight) * covered);
}

float Npc::getBeginHeight() const
{
    // The body's height at horizon scale, so the rise starts one body height below the begin
    // point.
    return m_Body->getContentSize().height * ConstValue::HorizonScale;
}

engine::Vec2 Npc::getOppositeVec(const engine::Vec2& position) const
{
    if (m_Track == 2) {
        return position;
    }
    const float half = engine::Director::getInstance()->getVisibleSize().width / 2.0f;
    engine::Vec2 from[2] = {ConstValue::LeftTrackBegin, ConstValue::LeftTrackEnd};
    engine::Vec2 to[2] = {ConstValue::RightTrackBegin, ConstValue::RightTrackEnd};
    if (position.x >= half) {
        std::swap(from, to);
    }
    // Keeps the share of the way covered across: a point a quarter along one side track in x lands
    // a quarter along the other. The height is unchanged.
    const float x = (position.x - from[0].x) / (from[1].x - from[0].x) * (to[1].x - to[0].x) + to[0].x;
    return {x, position.y};
}

engine::Vec2 Npc::getHeadOutOppositeVec(const engine::Vec2& position) const
{
    if (m_Track == 2) {
        return position;
    }
    const float half = engine::Director::getInstance()->getVisibleSize().width / 2.0f;
    if (position.x < half) {
        return {ConstValue::RightTrackBegin.x, position.y};
    }
    return {ConstValue::LeftTrackBegin.x, position.y};
}

void Npc::setFlipX(bool flip)
{
    // The size comes from the vertical scale, which a flip never makes negative, so repeated calls
    // cannot change the proportions.
    const float scale = std::abs(m_Body->getScaleY());
    m_Body->setScaleX(flip ? -scale : scale);
}

void Npc::sprayCoin()
{
    StatusManager* status = StatusManager::getInstance();
    // Each step truncates, as the rule says; kept wide and within the
    // balance's cap so that no product can overflow.
    const auto truncated = [](double value) {
        return std::trunc(std::clamp(value, 0.0, static_cast<double>(StatusManager::MaxCoin)));
    };
    // Ten coins per point of full health and multiplier: 3 points with multiplier 2 give 60, and a
    // combo addition of 0.25 makes that 75.
    double coins = truncated(static_cast<double>(m_MaxHp) * m_CoinMultiplier * 10.0);
    coins = truncated(coins * static_cast<double>(status->getComboAddition() + 1.0f));
    const BuffManager* buffs = BuffManager::getInstance();
    if (buffs->isSpeedUpActive()) {
        coins =
            truncated(coins * static_cast<double>(buffs->getBuffByType(Buff::TypeSpeedUp)->getSecondValue().asFloat()));
    }
    status->addCoin(static_cast<int>(coins));

    const float scale = getScaleY();
    for (engine::Sprite* coin : m_Coins) {
        // Each coin gets a random whole degree on an ellipse three times as wide as it is high.
        const float radians = static_cast<float>(engine::random32() % 360) * 3.14159265f / 180.0f;
        spray(coin,
              engine::Vec2(engine::cosRadians(radians) * scale * 150.0f, engine::sinRadians(radians) * scale * 50.0f));
    }
}

// BezierBy takes points relative to the start, hence the offset. The coin climbs 200 to 400 units
// straight up, passes over the target and drops onto it.
void Npc::spray(engine::Sprite* coin, const engine::Vec2& target)
{
    const engine::Vec2 start = m_HpLabel->getPosition();
    coin->setPosition(start);
    coin->setVisible(true);
    const float height = static_cast<float>(200 + engine::random32() % 201);
    const engine::Vec2 offset = target - start;
    engine::BezierConfig curve;
    curve.controlPoint1 = engine::Vec2(0.0f, height);
    curve.controlPoint2 = offset + engine::Vec2(0.0f, height);
    curve.endPosition = offset;
    coin->runAction(engine::BezierBy::create(CoinFlightTime, curve));
}

void Npc::hideCoin()
{
    for (engine::Sprite* coin : m_Coins) {
        coin->setVisible(false);
    }
}

bool Npc::isMapCannonTarget() const
{
    return isMapCannonTargetKind(m_Kind);
}
