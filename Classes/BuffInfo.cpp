/*
 * Draws one buff's slot in the shop and handles buying it. refresh decides whether the slot is
 * locked, waiting for an advertisement or open, and a tap on an open slot buys the buff or gives
 * the coins back. The visible sprites are themselves the state: a shown icon means unlocked and a
 * shown check means selected. Coins move at the tap, and activeBuff later puts a selected buff in
 * force for the stage.
 */
#include "BuffInfo.h"

#include "SelectBuffDelegate.h"

#include "Buff/Buff.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Platform/AnalyticsEvents.h"
#include "Platform/Native.h"
#include "UiBuilder.h"
#include "Util/ConstValue.h"

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

#include <string>

namespace {

std::string buffTitleFont()
{
    return "res/font/" + StatusManager::getInstance()->getLanguageCode() + "/font_buff_title.fnt";
}

std::string iconFrame(const Buff* buff)
{
    return buff->getIconName() + ".png";
}

} // namespace

BuffInfo* BuffInfo::create(Buff* buff)
{
    auto* info = new BuffInfo();
    if (!info->initWithBuff(buff)) {
        delete info;
        return nullptr;
    }
    info->autorelease();
    return info;
}

bool BuffInfo::initWithBuff(Buff* buff)
{
    if (!Node::init() || buff == nullptr) {
        return false;
    }
    m_Buff = buff;
    // The callback holds a bare pointer to this slot, so the destructor has to take the listener
    // out of the dispatcher.
    m_CoinListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "coin_modify", [this] { refreshCoin(); });

    m_SlotButton = engine::ui::Button::create("box_bufficon.png", "", "", engine::ui::TextureResType::Plist);
    m_SlotButton->addClickEventListener([this](engine::Ref* sender) { setSelect(sender); });
    addChild(m_SlotButton);

    const engine::Size size = m_SlotButton->getContentSize();
    const float s = size.width;
    const float t = size.height;

    m_Icon = UiBuilder::frameSprite(iconFrame(buff));
    m_Icon->setPosition(s / 2.0f, t / 2.0f);
    m_SlotButton->addChild(m_Icon);

    m_Cost = engine::Label::createWithBMFont(buffTitleFont(), "");
    // Anchored by its top edge 2 units above the slot's bottom, so the price hangs below the box.
    m_Cost->setAnchorPoint({0.5f, 1.0f});
    m_Cost->setPosition(s / 2.0f, 2.0f);
    m_SlotButton->addChild(m_Cost);

    m_Check = UiBuilder::frameSprite("check.png");
    m_Check->setPosition(s / 2.0f, t / 2.0f);
    m_SlotButton->addChild(m_Check);

    m_Lock = UiBuilder::frameSprite("lock.png");
    m_Lock->setPosition(s / 2.0f, t / 2.0f + 5.0f);
    m_Lock->setVisible(false);
    m_SlotButton->addChild(m_Lock);

    m_AdLock = UiBuilder::frameSprite("lock_ad.png");
    m_AdLock->setPosition(s / 2.0f, t / 2.0f + 4.0f);
    m_SlotButton->addChild(m_AdLock);

    m_Cost->setString(std::to_string(shownCost()));
    refreshCoin();
    // The check and the advertisement lock were created visible; this hides them and opens the
    // slot until refresh works out the real state.
    unlock();
    return true;
}

BuffInfo::~BuffInfo()
{
    // The dispatcher goes first when the whole director is torn down.
    engine::Director* director = engine::Director::getInstanceIfAlive();
    if (m_CoinListener != nullptr && director != nullptr) {
        director->getEventDispatcher()->removeEventListener(m_CoinListener);
    }
}

void BuffInfo::setEnabled(bool enabled)
{
    m_SlotButton->setEnabled(enabled);
}

// The order of the tests matters. Too few stars locks the slot before anything else is asked, so a
// granted advertisement buff also stays locked until the stars suffice.
void BuffInfo::refresh(bool adBuffGranted)
{
    const int totalStars = StageManager::getInstance()->getTotalStarCount(false);
    if (m_Buff->isLocked(totalStars)) {
        normalLock();
    } else if (!m_Buff->isAdLocked()) {
        // The slow-down is not offered at 2x speed: its slot shows the ordinary lock even when the
        // player has the stars for it.
        const bool speedDownAt2x =
            m_Buff->getType() == Buff::TypeSpeedDown && StatusManager::getInstance()->getSpeedMode() == Speed2x;
        if (speedDownAt2x) {
            normalLock();
        } else {
            unlock();
        }
    } else if (adBuffGranted) {
        Native::googleUnlockAchievement(Native::getAchievementId(Native::AchievementFamily::AdBuff));
        adUnlock();
    } else if (m_AdUnlocked) {
        // A grant seen earlier by this slot still holds, so a later refresh without one does not
        // bring the lock back.
        adUnlock();
    } else {
        adLock();
    }
    m_Cost->setString(std::to_string(shownCost()));
    refreshCoin();
}

// Changes the icon and price but leaves the check, the locks and the advertisement flag as they
// are; refresh is what fits the locks to the new buff. Null is ignored.
void BuffInfo::switchBuff(Buff* buff)
{
    if (buff == nullptr) {
        return;
    }
    m_Buff = buff;
    m_Icon->setSpriteFrame(iconFrame(buff));
    m_Cost->setString(std::to_string(shownCost()));
    refreshCoin();
}

// isSelected and isUnlocked read these visibilities, so a change here changes what the slot may do
// as well as how it looks. The price shows and hides with the icon.
void BuffInfo::setLook(bool icon, bool check, bool lock, bool adLock)
{
    m_Icon->setVisible(icon);
    m_Cost->setVisible(icon);
    m_Check->setVisible(check);
    m_Lock->setVisible(lock);
    m_AdLock->setVisible(adLock);
    refreshCoin();
}

void BuffInfo::normalLock()
{
    setLook(false, false, true, false);
}

void BuffInfo::adLock()
{
    setLook(false, false, false, true);
}

void BuffInfo::unlock()
{
    setLook(true, false, false, false);
}

// Selected from the start and paid for with no coins. The flag therefore keeps setSelect from
// toggling it and unselect from refunding its cost.
void BuffInfo::adUnlock()
{
    setLook(true, true, false, false);
    m_AdUnlocked = true;
}

bool BuffInfo::isSelected() const
{
    return m_Check->isVisible();
}

bool BuffInfo::isUnlocked() const
{
    return m_Icon->isVisible();
}

// With 500 coins and a cost of 300, the first tap selects and leaves 200, and the second clears
// the check and restores 500. With 200 coins the tap buys nothing. Debug builds toggle the check
// and move no coins.
void BuffInfo::setSelect(engine::Ref* /*sender*/)
{
    if (isUnlocked() && !m_AdUnlocked) {
        StatusManager* status = StatusManager::getInstance();
        const int cost = m_Buff->getCost();
        if (ConstValue::IsDebug) {
            m_Check->setVisible(!m_Check->isVisible());
        } else if (m_Check->isVisible()) {
            m_Check->setVisible(false);
            status->addCoin(cost);
        } else if (status->getCoin() >= cost) {
            m_Check->setVisible(true);
            status->addCoin(-cost);
        }
        refreshCoin();
    }
    // Called after every tap, including one on a locked slot or a buff the player can't afford, so
    // the delegate can't take the call as proof of a purchase.
    if (m_Delegate != nullptr) {
        m_Delegate->selectBuff(this);
    }
}

// Clears a bought selection and returns its cost. A slot that is not selected returns early, so
// calling this twice refunds once; an advertisement buff stays selected.
void BuffInfo::unselect()
{
    if (!m_Check->isVisible() || m_AdUnlocked) {
        return;
    }
    m_Check->setVisible(false);
    if (!ConstValue::IsDebug) {
        StatusManager::getInstance()->addCoin(m_Buff->getCost());
    }
    refreshCoin();
}

void BuffInfo::activeBuff(int stageSn)
{
    if (!m_Check->isVisible()) {
        return;
    }
    // No coins are taken here, since setSelect took them at the tap. The buff object outlives the
    // attempt, so reset is needed to refill charges spent earlier: a shield used down to zero
    // starts full again.
    m_Buff->activate();
    m_Buff->reset();
    AnalyticsEvents::stageBuff(stageSn, StatusManager::getInstance()->getSpeedMode(), m_Buff->getType(),
                               m_Buff->getCost());
}

void BuffInfo::refreshCoin()
{
    // Selected or not: a bought price dims too once the coins left are below it.
    const bool affordable = ConstValue::IsDebug || StatusManager::getInstance()->getCoin() >= m_Buff->getCost();
    m_Cost->setOpacity(affordable ? AffordableOpacity : UnaffordableOpacity);
}

// Debug builds show a price of 0, in line with setSelect, which charges nothing there.
int BuffInfo::shownCost() const
{
    return ConstValue::IsDebug ? 0 : m_Buff->getCost();
}
