#pragma once

#include "OverlayLayer.h"

class CoinInfo;
class GameOverDelegate;

namespace engine {
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

// The defeat overlay: 80 % black, claiming every touch, with retry,
// watch-advertisement and exit buttons forwarded to the delegate, and the
// coins of the attempt. The ad-out stage has neither the advertisement
// button nor the coins. After one button has fired the overlay answers no
// further click: the play layer fades to black before it acts, and the
// buttons are still under the finger meanwhile.
//
// The play layer owns the overlay (inside its HUD clipper) and outlives it;
// the delegate pointer does not own.
class GameOverLayer : public OverlayLayer {
public:
    static GameOverLayer* create(GameOverDelegate* delegate, bool isAdOutStage, int coin);
    bool initWithDelegate(GameOverDelegate* delegate, bool isAdOutStage, int coin);

    void watchAdThenRechallenge(engine::Ref* sender);
    void returnToStageListLayer(engine::Ref* sender);
    void retry(engine::Ref* sender);

    // Null stops the buttons from reaching anyone.
    void setDelegate(GameOverDelegate* delegate) { m_Delegate = delegate; }
    GameOverDelegate* getDelegate() const { return m_Delegate; }
    CoinInfo* getCoinInfo() const { return m_CoinInfo; }
    engine::Sprite* getTitle() const { return m_Title; }
    engine::ui::Button* getRetryButton() const { return m_RetryButton; }
    // Null in the ad-out stage.
    engine::ui::Button* getWatchAdButton() const { return m_WatchAdButton; }
    engine::ui::Button* getExitButton() const { return m_ExitButton; }
    // Null in the ad-out stage.
    engine::Sprite* getSeparator() const { return m_Separator; }

protected:
    GameOverLayer() = default;

private:
    GameOverDelegate* m_Delegate = nullptr;
    CoinInfo* m_CoinInfo = nullptr;
    engine::Sprite* m_Title = nullptr;
    engine::ui::Button* m_RetryButton = nullptr;
    engine::ui::Button* m_WatchAdButton = nullptr;
    engine::ui::Button* m_ExitButton = nullptr;
    engine::Sprite* m_Separator = nullptr;
};
