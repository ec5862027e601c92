#pragma once

#include "SelectBuffDelegate.h"

#include "Platform/UnityAdsAdapter.h"

#include "engine/base/Vector.h"
#include "engine/scene/Node.h"

#include <string>

class BuffInfo;

namespace engine {
class Label;
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

// The middle of the buff page: eight buff slots in two rows, an info box
// that describes the last slot tapped and holds the watch-ad button, and a
// text that replaces all of it for the special stages. It is the receiver of
// advertisement results from its creation until another screen registers,
// or until it is destroyed (the registration is withdrawn then). A granted
// advertisement buff that no fight used goes on the bag for the next board.
//
// The buff page owns the board; the board retains its slots. The reward of
// an advertisement is applied by an action on the board, on the main thread.
class BuffInfoBoard : public engine::Node, public SelectBuffDelegate, public UnityAdsAdapterDelegate {
public:
    static constexpr int SlotColumns = 4;

    static BuffInfoBoard* create(bool adBuffGranted, bool noNetwork);
    bool initWithFlags(bool adBuffGranted, bool noNetwork);
    ~BuffInfoBoard() override;

    void selectBuff(BuffInfo* info) override;
    void didUnityAdsFinish(UnityAdsAdapterResult result) override;

    // Empties the info text, sells every bought buff, hides the watch-ad button.
    void clear();
    // Every slot switches its buff on if selected.
    void activeBuffs(int stageSn);
    // The speed-down slot is locked at 2x.
    void switchSpeedMode();
    void hideAllBuff();
    void showAllBuff();
    void showSpecialStageInfo(const std::string& text);
    // The watch-ad button.
    void watchAd(engine::Ref* sender);
    // Grants one of the two advertisement buffs in the advertisement slot.
    void unlockBuffAfterAd();
    void disableAllBtn();
    void refresh();

    const engine::Vector<BuffInfo*>& getSlots() const { return m_Slots; }
    BuffInfo* getSlot(int index) const;
    engine::Sprite* getBoardBox() const { return m_BoardBox; }
    engine::Label* getTitle() const { return m_Title; }
    engine::Sprite* getInfoBox() const { return m_InfoBox; }
    engine::Label* getInfoText() const { return m_InfoText; }
    engine::ui::Button* getWatchAdButton() const { return m_WatchAdButton; }
    BuffInfo* getAdBuffInfo() const { return m_AdBuffInfo; }
    bool isAdShowing() const { return m_AdShowing; }
    engine::Label* getSpecialStageText() const { return m_SpecialStageText; }

protected:
    BuffInfoBoard() = default;

private:
    void buildSlots(bool adBuffGranted, bool noNetwork, bool noMoreAd);
    void buildInfoBox();
    void appendInfoText(const std::string& text);
    void setInfoText(const std::string& info);
    void showWatchAdButton(bool visible);
    void fitInfoText();
    void fitWatchAdTitle();
    void keepUnusedAdBuff();

    engine::Vector<BuffInfo*> m_Slots;
    engine::Sprite* m_BoardBox = nullptr;
    engine::Label* m_Title = nullptr;
    engine::Sprite* m_TitlePlate = nullptr;
    engine::Sprite* m_InfoBox = nullptr;
    engine::Label* m_InfoText = nullptr;
    engine::ui::Button* m_WatchAdButton = nullptr;
    BuffInfo* m_AdBuffInfo = nullptr;
    bool m_AdShowing = false;
    engine::Label* m_SpecialStageText = nullptr;
    // The fight has begun: the selection is spent, nothing is kept for later.
    bool m_BuffsActivated = false;
};
