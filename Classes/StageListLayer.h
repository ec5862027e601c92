#pragma once

#include "CancelStageDelegate.h"
#include "Manager/SpeedMode.h"
#include "SelectStageDelegate.h"
#include "SettingPageDelegate.h"
#include "SpeedModeTipDelegate.h"
#include "engine/events/EventListener.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Layer.h"

#include <array>

struct Stage;
class AreaPage;
class BuyBuffPage;
class CoinInfo;
class SettingPage;
class SpeedModeTipLayer;

namespace engine {
class EventListenerCustom;
class Scene;
namespace ui {
class Button;
}
} // namespace engine

// The hub screen: one background, the coin display and three corner buttons
// over one of three pages (area, buff, settings), with the speed-mode tip
// laid over them when a new speed has opened. A layer in a scene of its own;
// the scene graph owns the pages and buttons, the members only point at them.
// The stage list's two sprite sheets are in the frame cache while it lives.
class StageListLayer : public engine::Layer,
                       public SelectStageDelegate,
                       public CancelStageDelegate,
                       public SettingPageDelegate,
                       public SpeedModeTipDelegate {
public:
    // With `showBuyBuff`, `stage` must not be null.
    static engine::Scene* createScene(bool adBuffGranted, bool showBuyBuff, Stage* stage, bool playMainBgm,
                                      bool noNetwork, bool showSpeedModeTip);
    // Null when `showBuyBuff` comes without a stage.
    static StageListLayer* create(bool adBuffGranted, bool showBuyBuff, Stage* stage, bool playMainBgm, bool noNetwork,
                                  bool showSpeedModeTip);
    bool init(bool adBuffGranted, bool showBuyBuff, Stage* stage, bool playMainBgm, bool noNetwork,
              bool showSpeedModeTip);
    ~StageListLayer() override;

    void selectStage(Stage* stage) override;
    void cancelStage() override;
    void settingOk() override;
    void speedModeTipCallback() override;

    void settingBtnHandle(engine::Ref* sender);
    void rankingBtnHandle(engine::Ref* sender);
    // The speed button: 1x, 2x, slow, 1x, skipping what is locked.
    void switchSpeedMode(engine::Ref* sender);
    // Shows the speed on the speed button and stores it; values outside 0..2 change nothing.
    void switchToSpeed(SpeedMode mode);
    // "coin_modify": the coin display follows the balance.
    void refreshCoin();

    void onKeyReleased(engine::KeyCode key);

    CoinInfo* getCoinInfo() const { return m_CoinInfo; }
    engine::ui::Button* getSettingButton() const { return m_SettingButton; }
    engine::ui::Button* getRankingButton() const { return m_RankingButton; }
    engine::ui::Button* getSpeedButton() const { return m_SpeedButton; }
    AreaPage* getAreaPage() const { return m_AreaPage; }
    BuyBuffPage* getBuyBuffPage() const { return m_BuyBuffPage; }
    SettingPage* getSettingPage() const { return m_SettingPage; }
    SpeedModeTipLayer* getSpeedModeTipLayer() const { return m_SpeedModeTipLayer; }
    bool isAreaPageShown() const { return m_AreaPageShown; }

protected:
    StageListLayer() = default;
    // Only the initialiser with arguments makes a usable StageListLayer.
    using engine::Layer::init;

private:
    bool isAnySpeedUnlocked() const;
    void addSpeedModeTip();
    void openSettingPage();
    void reportScreen();

    CoinInfo* m_CoinInfo = nullptr;
    engine::ui::Button* m_SettingButton = nullptr;
    engine::ui::Button* m_RankingButton = nullptr;
    AreaPage* m_AreaPage = nullptr;
    BuyBuffPage* m_BuyBuffPage = nullptr;
    SettingPage* m_SettingPage = nullptr;
    bool m_AreaPageShown = true;
    engine::ui::Button* m_SpeedButton = nullptr;
    SpeedModeTipLayer* m_SpeedModeTipLayer = nullptr;
    engine::EventListenerCustom* m_CoinListener = nullptr;
    // A stage list is built before the one it replaces is destroyed.
    std::array<engine::SpriteFrameCache::SheetLease, 2> m_Sheets;
    // The Back key has asked for the start screen; keys are ignored until the scene goes.
    bool m_Leaving = false;
};
