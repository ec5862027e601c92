#pragma once

#include "engine/scene/Node.h"

class Buff;
class SelectBuffDelegate;

namespace engine {
class EventListenerCustom;
class Label;
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

// One slot of the buff board: the buff's icon and price, a check while it is
// bought for the coming attempt, and a lock while it is out of reach (by
// stars, or until an advertisement is watched). A tap buys or sells the buff
// and tells the board. A slot granted through an advertisement is free,
// always selected and cannot be sold.
//
// The board owns the slot; the buff is BuffManager's and the delegate
// outlives the slot. The slot follows "coin_modify" while it lives.
class BuffInfo : public engine::Node {
public:
    static BuffInfo* create(Buff* buff);
    bool initWithBuff(Buff* buff);
    ~BuffInfo() override;

    Buff* getBuff() const { return m_Buff; }
    bool isAdUnlocked() const { return m_AdUnlocked; }
    void setDelegate(SelectBuffDelegate* delegate) { m_Delegate = delegate; }
    // Enables or disables the slot button only.
    void setEnabled(bool enabled);

    // Chooses the look from the total stars, the speed and the grant.
    void refresh(bool adBuffGranted);
    // Shows another buff in this slot (the advertisement slot's reward).
    void switchBuff(Buff* buff);
    void normalLock();
    void adLock();
    // Clears a selection without giving the price back.
    void unlock();
    void adUnlock();

    // The slot button: buys or sells, then tells the delegate.
    void setSelect(engine::Ref* sender);
    // Sells a bought buff (not a granted one) and gives the price back.
    void unselect();
    // Switches the buff on for the stage if it is selected, and reports it.
    void activeBuff(int stageSn);
    // "coin_modify": a price the player cannot pay is dimmed.
    void refreshCoin();

    bool isSelected() const;
    // The icon is shown only while the slot is unlocked.
    bool isUnlocked() const;

    engine::ui::Button* getSlotButton() const { return m_SlotButton; }
    engine::Sprite* getIcon() const { return m_Icon; }
    engine::Label* getCostLabel() const { return m_Cost; }
    engine::Sprite* getCheck() const { return m_Check; }
    engine::Sprite* getLock() const { return m_Lock; }
    engine::Sprite* getAdLock() const { return m_AdLock; }

    static constexpr unsigned char AffordableOpacity = 255;
    static constexpr unsigned char UnaffordableOpacity = 89;

protected:
    BuffInfo() = default;

private:
    int shownCost() const;
    void setLook(bool icon, bool check, bool lock, bool adLock);

    engine::ui::Button* m_SlotButton = nullptr;
    engine::Sprite* m_Icon = nullptr;
    engine::Label* m_Cost = nullptr;
    engine::Sprite* m_Check = nullptr;
    engine::Sprite* m_Lock = nullptr;
    engine::Sprite* m_AdLock = nullptr;
    Buff* m_Buff = nullptr;
    SelectBuffDelegate* m_Delegate = nullptr;
    bool m_AdUnlocked = false;
    engine::EventListenerCustom* m_CoinListener = nullptr;
};
