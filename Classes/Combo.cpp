/*
 * Shows either a number with its caption or a miss sign, and lets the whole node hop. The children
 * are built up front and hidden; refresh picks which to show, fits the node's size to them, gives
 * them a timed hide and then starts the hop. The timed hides run on the children and the hop on
 * the node itself, so stopping one kind leaves the other alone. The number is read from
 * StatusManager during refresh, so the count must be updated before the call.
 */
#include "Combo.h"

#include "Manager/StatusManager.h"
#include "UiBuilder.h"

#include "engine/actions/Delay.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Jump.h"
#include "engine/actions/Sequence.h"
#include "engine/label/LabelAtlas.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <string>

namespace {

engine::FiniteTimeAction* hideLater()
{
    return engine::Sequence::create({engine::DelayTime::create(Combo::ShowDuration), engine::Hide::create()});
}

} // namespace

Combo* Combo::create()
{
    auto* combo = new Combo();
    if (!combo->init()) {
        delete combo;
        return nullptr;
    }
    combo->autorelease();
    return combo;
}

bool Combo::init()
{
    if (!Node::init()) {
        return false;
    }
    m_ComboNum = engine::LabelAtlas::create(std::to_string(StatusManager::getInstance()->getCombo()),
                                            "res/valkan/combo_num.png", 48, 67, '0');
    if (m_ComboNum == nullptr) {
        return false;
    }
    m_ComboNum->setAnchorPoint({0.0f, 0.0f});
    m_ComboNum->setPosition(0.0f, 0.0f);
    m_ComboNum->setVisible(false);

    m_ComboWord = UiBuilder::frameSprite("combo.png");
    m_ComboWord->setAnchorPoint({0.0f, 0.0f});
    const engine::Rect numBox = m_ComboNum->getBoundingBox();
    m_ComboWord->setPosition(numBox.origin.x + numBox.size.width, numBox.origin.y);
    m_ComboWord->setVisible(false);

    m_Miss = UiBuilder::frameSprite("miss.png");
    m_Miss->setAnchorPoint({0.0f, 0.0f});
    m_Miss->setPosition(0.0f, 0.0f);
    m_Miss->setVisible(false);

    addChild(m_ComboNum, 0);
    addChild(m_ComboWord, 0);
    addChild(m_Miss, 0);
    setContentSize(m_Miss->getContentSize());
    return true;
}

void Combo::refresh(bool miss)
{
    // Drops the hides still pending from the last refresh. Otherwise a sign shown 0.9 s after
    // another would vanish 0.1 s later instead of staying its full second.
    m_Miss->stopAllActions();
    m_ComboNum->stopAllActions();
    m_ComboWord->stopAllActions();
    if (miss) {
        m_Miss->setVisible(true);
        m_ComboNum->setVisible(false);
        m_ComboWord->setVisible(false);
        setContentSize(m_Miss->getContentSize());
        m_Miss->runAction(hideLater());
    } else {
        m_Miss->setVisible(false);
        m_ComboNum->setVisible(true);
        m_ComboWord->setVisible(true);
        m_ComboNum->setString(std::to_string(StatusManager::getInstance()->getCombo()));
        // Measured again because the number's right edge moves with its digits: at 48 per digit,
        // going from 9 to 10 shifts the caption from 48 to 96.
        const engine::Rect numBox = m_ComboNum->getBoundingBox();
        m_ComboWord->setPosition(numBox.origin.x + numBox.size.width, numBox.origin.y);
        const engine::Size num = m_ComboNum->getContentSize();
        const engine::Size word = m_ComboWord->getContentSize();
        setContentSize({num.width + word.width, std::max(num.height, word.height)});
        m_ComboNum->runAction(hideLater());
        m_ComboWord->runAction(hideLater());
    }
    jump();
}

void Combo::hide()
{
    m_ComboNum->setVisible(false);
    m_ComboWord->setVisible(false);
    m_Miss->setVisible(false);
}

void Combo::jump()
{
    if (m_IsJumping) {
        stopAllActions();
        // An interrupted hop leaves the node in mid-air. Putting it back first keeps the position
        // saved below on the ground; without this, interrupted hops would carry it higher and
        // higher.
        setPosition(m_OriginPos);
    }
    m_IsJumping = true;
    m_OriginPos = getPosition();
    runAction(engine::Sequence::create({
        engine::JumpBy::create(JumpDuration, {0.0f, 0.0f}, JumpHeight, 1),
        engine::CallFunc::create([this] { m_IsJumping = false; }),
    }));
}
