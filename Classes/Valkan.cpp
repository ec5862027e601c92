/*
 * Shows the hero as sprites stacked on one spot, switched by visibility. A gesture hides the
 * standing picture, shows its own and starts a timed return; a second gesture in that time cuts
 * the pose short and is replayed after a brief delay. The return, the replay and the hurt effect
 * each have a member that is non-null while pending, and their callbacks clear it. These three run
 * on the hero node but the standing animation runs on its own sprite, so stopping one does not
 * stop the other.
 */
#include "Valkan.h"

#include "UiBuilder.h"
#include "Util/ActionFactory.h"

#include "engine/actions/Delay.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/render/Animate.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

namespace {

// Every pose sprite sits at the node's origin, so these fractions of the picture decide which
// point stays in place when the pose changes.
constexpr float LeftAnchorX = 0.4875f;
constexpr float RightAnchorX = 0.50625f;
constexpr float FeetAnchorY = 0.11904762f;
constexpr int PoseOrder = 200;
constexpr int DialogOrder = 500;

} // namespace

Valkan* Valkan::create()
{
    auto* valkan = new Valkan();
    if (!valkan->init()) {
        delete valkan;
        return nullptr;
    }
    valkan->autorelease();
    return valkan;
}

Valkan::~Valkan() = default;

engine::Sprite* Valkan::addPoseSprite(const char* frame, float anchorX, bool visible)
{
    engine::Sprite* sprite = UiBuilder::frameSprite(frame);
    sprite->setAnchorPoint({anchorX, FeetAnchorY});
    sprite->setPosition(0.0f, 0.0f);
    sprite->setVisible(visible);
    addChild(sprite, PoseOrder);
    return sprite;
}

bool Valkan::init()
{
    if (!Node::init()) {
        return false;
    }
    // The hurt effect runs on the hero node, not on the pictures; cascading passes the node's
    // opacity on to them.
    setCascadeOpacityEnabled(true);

    m_StandSprite = addPoseSprite("valkan_stand_0.png", LeftAnchorX, true);
    m_StandAnimation =
        engine::Animation::createWithSpriteFrameNames({"valkan_stand_0.png", "valkan_stand_1.png"}, 0.1f);
    m_AttackRightSprite = addPoseSprite("valkan_attack_right.png", RightAnchorX, false);
    m_AttackLeftSprite = addPoseSprite("valkan_attack_left.png", LeftAnchorX, false);
    m_PushRightSprite = addPoseSprite("valkan_push_right.png", RightAnchorX, false);
    m_PushLeftSprite = addPoseSprite("valkan_push_left.png", LeftAnchorX, false);

    m_DialogBox = UiBuilder::frameSprite("dialog_box.png");
    m_DialogBox->setPosition(115.0f, 387.0f);
    m_DialogBox->setVisible(false);
    addChild(m_DialogBox, DialogOrder);
    m_ExclamationMark = UiBuilder::frameSprite("exclamation_mark.png");
    m_ExclamationMark->setPosition(75.0f, 80.0f);
    // As a child of the box, the mark is placed relative to it and appears and disappears with it.
    m_DialogBox->addChild(m_ExclamationMark);

    m_VictorySprite = addPoseSprite("valkan_victory.png", LeftAnchorX, false);
    m_GameOverSprite = addPoseSprite("valkan_game_over.png", LeftAnchorX, false);

    standAnim();
    return true;
}

bool Valkan::attack(bool left)
{
    return showGesture(left, false);
}

bool Valkan::push(bool left)
{
    return showGesture(left, true);
}

bool Valkan::showGesture(bool left, bool push)
{
    // A pose is still showing. For example, a push 0.05 s after an attack cancels the attack's
    // return, shows the standing picture and replays the push RepeatDelay later.
    if (m_BackToStandAction) {
        // The new pose follows one frame of the standing picture.
        stopWaitingBackAction();
        switchToStandSprite();
        // The member is cleared before the replay, because showGesture would drop a gesture that
        // finds it set.
        engine::Action* repeat = engine::Sequence::create({
            engine::DelayTime::create(RepeatDelay),
            engine::CallFunc::create([this] { m_QueuedAction = nullptr; }),
            engine::CallFunc::create([this, left, push] { showGesture(left, push); }),
        });
        m_QueuedAction = repeat;
        runAction(repeat);
        return false;
    }
    // Between the cut-off pose and its replay, further gestures are dropped; the one already
    // queued wins.
    if (m_QueuedAction) {
        return false;
    }
    // standAnim starts an endless action without stopping an earlier one, so the running one must
    // end here before the timed return starts it again.
    stopStandAnim();
    m_StandSprite->setVisible(false);
    if (push) {
        getPushSprite(left)->setVisible(true);
    } else {
        getAttackSprite(left)->setVisible(true);
    }
    waitAndBackToStand();
    return true;
}

void Valkan::switchToStandSprite()
{
    m_StandSprite->setVisible(true);
    m_AttackRightSprite->setVisible(false);
    m_AttackLeftSprite->setVisible(false);
    m_PushRightSprite->setVisible(false);
    m_PushLeftSprite->setVisible(false);
    m_VictorySprite->setVisible(false);
    m_GameOverSprite->setVisible(false);
}

void Valkan::waitAndBackToStand()
{
    engine::Action* back = engine::Sequence::create({
        engine::DelayTime::create(PoseDuration),
        engine::CallFunc::create([this] {
            switchToStandSprite();
            standAnim();
            m_BackToStandAction = nullptr;
        }),
    });
    // While this is set, showGesture takes the pose as still showing and defers the next gesture.
    m_BackToStandAction = back;
    runAction(back);
}

void Valkan::stopWaitingBackAction()
{
    if (m_BackToStandAction) {
        stopAction(m_BackToStandAction.get());
        m_BackToStandAction = nullptr;
    }
}

void Valkan::stopStandAnim()
{
    m_StandSprite->stopAllActions();
}

void Valkan::standAnim()
{
    if (!m_StandAnimation || m_StandAnimation->getFrames().empty()) {
        return;
    }
    m_StandSprite->runAction(engine::RepeatForever::create(engine::Animate::create(m_StandAnimation.get())));
}

void Valkan::stand()
{
    // The animation comes last, since stop() would end it along with everything else.
    switchToStandSprite();
    stop();
    standAnim();
}

void Valkan::beAttacked()
{
    if (m_VictorySprite->isVisible() || m_GameOverSprite->isVisible()) {
        return;
    }
    if (m_HurtAction) {
        // Restart from where the first hit began, so repeated hits never drift.
        stopAction(m_HurtAction.get());
        setPosition(m_SavedPosition);
        setOpacity(255);
    }
    m_DialogBox->setVisible(true);
    // Read after the restore above, so a repeated hit saves the resting place and not a shaken
    // one.
    m_SavedPosition = getPosition();
    engine::Action* hurt = engine::Sequence::create({
        engine::Spawn::create({ActionFactory::createShake(), ActionFactory::createTwinkle()}),
        engine::CallFunc::create([this] {
            m_DialogBox->setVisible(false);
            m_HurtAction = nullptr;
        }),
    });
    m_HurtAction = hurt;
    runAction(hurt);
}

void Valkan::stop()
{
    m_StandSprite->stopAllActions();
    stopAllActions();
    // A stopped hurt action never reaches its own callback, so the bubble is hidden here. The
    // saved position is used only during a hit; otherwise it may be out of date.
    if (m_HurtAction) {
        m_DialogBox->setVisible(false);
        setPosition(m_SavedPosition);
        setOpacity(255);
        m_HurtAction = nullptr;
    }
    // The callbacks that clear these were stopped too. Left set, m_QueuedAction would make
    // showGesture drop every later gesture.
    m_BackToStandAction = nullptr;
    m_QueuedAction = nullptr;
}

void Valkan::win()
{
    // Stopping first keeps a pending return or replay from covering the victory picture later.
    // switchToStandSprite then serves to hide all the other poses at once.
    stop();
    switchToStandSprite();
    m_StandSprite->setVisible(false);
    m_VictorySprite->setVisible(true);
}

void Valkan::lose()
{
    stop();
    switchToStandSprite();
    m_StandSprite->setVisible(false);
    m_GameOverSprite->setVisible(true);
}
