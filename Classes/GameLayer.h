#pragma once

#include "GameOverDelegate.h"
#include "Manager/RoadLayer.h"
#include "PauseDelegate.h"
#include "Platform/UnityAdsAdapter.h"
#include "TipPageDelegate.h"
#include "engine/base/Vector.h"
#include "engine/events/EventListener.h"
#include "engine/render/LayerColor.h"
#include "engine/render/SpriteFrameCache.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Stage;
class Combo;
class GameOverLayer;
class PauseLayer;
class TipLayer;
class Valkan;
class VictoryLayer;

namespace engine {
class ClippingNode;
class EventListenerCustom;
class Label;
class Scene;
class Sprite;
class Touch;
namespace ui {
class Button;
}
} // namespace engine

// The play scene: the road in false perspective with the hero, the
// opponents and the scenery the managers put on it, the HUD, the frame step
// and the gestures, and the end of a stage with its overlays and exits.
// A retry reuses the layer in place; every other exit replaces the scene.
//
// The scene graph owns the layer and every node it points at. While it lives
// the layer is the managers' drawing target and the host's advertisement
// listener; its destructor withdraws both, its event listeners and the
// sprite sheets it loaded.
//
// GameLayer.cpp holds the set-up and the HUD, GameLayerPlay.cpp the play
// loop and the input, GameLayerEnd.cpp the stage end and the exits.
class GameLayer : public engine::Layer,
                  public GameOverDelegate,
                  public PauseDelegate,
                  public TipPageDelegate,
                  public UnityAdsAdapterDelegate,
                  public RoadLayer {
public:
    enum ExitType : int32_t {
        AfterVictory = 1,
        WatchAdRetry = 2,
        ReturnToStageList = 3,
        GiveUp = 4,
        Retry = 5,
    };

    // The application finds the play layer in its scene by this tag.
    static constexpr int Tag = 1001;
    static constexpr float SwipeThreshold = 20.0f;
    static constexpr float ZoomRate = 0.003f;
    static constexpr float ZoomCap = 1.27f;
    static constexpr float HeartSpacing = 60.0f;
    static constexpr int64_t VictoryExitDelay = 2000;
    static constexpr float OpeningFade = 3.0f;
    static constexpr float BlackOutFade = 0.4f;

    static engine::Scene* createScene(Stage* stage);
    // Null when `stage` is null.
    static GameLayer* create(Stage* stage);
    bool init(Stage* stage);
    ~GameLayer() override;

    // --- Set-up and start (before play) ---
    void afterFadeIn();
    void goBackFromTip() override;
    // The argument is ignored.
    void ready(float dt);
    void playBgm();
    // Resets the scene for the next attempt or for leaving.
    void clean();
    void addRoadClippingChild(engine::Node* node, int z) override;

    // --- Play loop and input ---
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onKeyReleased(engine::KeyCode key);
    void mapCannonFire(engine::Ref* sender);
    void pause(engine::Ref* sender);
    // Node's pause of actions and timers stays callable beside the button's.
    using engine::Layer::pause;
    // The pause without its click sound and analytics, for the app going to the background.
    void showPauseLayer();
    void resumeGame() override;
    void updateHeart();
    void comboMiss();
    void comboAdd();
    void comboHide();
    void valkanBeAttacked();

    // --- Stage end and exits ---
    void gameOver();
    void gameWin();
    void stopGame();
    // Takes back the coins of the attempt.
    void resetCoinWhenFail();
    void watchAdThenRechallenge() override;
    void returnToStageListLayer() override;
    void retry() override;
    void giveUp() override;
    void handleExit(ExitType type);
    void showAd(ExitType type);
    void beforeShowAd(UnityAdsAdapterType type);
    // True while a fade to black for an advertisement or a reload is under way.
    bool isBlackOut() const { return m_BlackOut != nullptr; }
    void exitWithoutAd(ExitType type);
    void exitAfterAd(ExitType type);
    void beforeReload();
    void reload();
    // From the host, on the main thread; the exit itself runs in the next frame.
    void didUnityAdsFinish(UnityAdsAdapterResult result) override;

    // --- What the game asks of it (the tests read more through GameLayerTestView) ---
    Stage* getStage() const { return m_Stage; }
    Combo* getCombo() const { return m_Combo; }
    engine::Sprite* getRoad() const { return m_Road; }
    engine::ui::Button* getPauseButton() const { return m_PauseButton; }
    GameOverLayer* getGameOverLayer() const { return m_GameOverLayer; }
    VictoryLayer* getVictoryLayer() const { return m_VictoryLayer; }
    PauseLayer* getPauseLayer() const { return m_PauseLayer; }
    TipLayer* getTipLayer() const { return m_TipLayer; }
    bool isPlaying() const { return m_IsPlaying; }
    bool isPaused() const { return m_IsPaused; }
    float getElapsedTime() const { return m_ElapsedTime; }
    // "mm:ss.mmm" of whole milliseconds; minutes keep counting past 99.
    static std::string formatClock(int64_t ms);

protected:
    GameLayer() = default;
    // Only the initialiser with arguments makes a usable GameLayer.
    using engine::Layer::init;

private:
    void loadSheets();
    void placeScenery();
    void buildPicture();
    void buildHud();
    void registerListeners();
    void walkInHero();
    // The stage's music, once the opening sting has sounded.
    void startMusicAfterSting();
    // The black layer at the front, fully transparent, for an advertisement or a reload.
    engine::LayerColor* addBlackOut();
    // The next screen is built after half the fade, once this one and its
    // pages are gone.
    void leaveFor(std::function<engine::Scene*()> makeNext, float fade);
    std::function<engine::Scene*()> stageListFor(ExitType type, bool adBuffGranted) const;
    void unlockAfterStop();
    void unlockAfterWin(int stars);
    void halt(bool withSound);
    // The shot's picture over the road; it removes itself within 0.6 s.
    void showCannonBlast();
    // Whether the tips or a black fade are in front of where the pause overlay goes.
    bool isCovered() const;
    // Whether the victory overlay may be left now (2000 ms after play stopped); logs the wait.
    bool victoryExitDue() const;
    int coinsOfAttempt() const;
    static uint32_t millisOf(float seconds);

    Valkan* m_Valkan = nullptr;
    bool m_IsPlaying = false;
    engine::Label* m_CountLabel = nullptr;
    GameOverLayer* m_GameOverLayer = nullptr;
    VictoryLayer* m_VictoryLayer = nullptr;
    PauseLayer* m_PauseLayer = nullptr;
    engine::Vector<engine::Sprite*> m_Hearts;
    int64_t m_GaveOverTime = 0;
    Combo* m_Combo = nullptr;
    engine::ui::Button* m_LeftCannonButton = nullptr;
    engine::ui::Button* m_RightCannonButton = nullptr;
    // Made with the stage, shown while the cannon's shot is seen.
    engine::Sprite* m_CannonBlast = nullptr;
    engine::ui::Button* m_PauseButton = nullptr;
    TipLayer* m_TipLayer = nullptr;
    int32_t m_StartCoin = 0;
    Stage* m_Stage = nullptr;
    Stage* m_NextStage = nullptr;
    int32_t m_ExitType = 0;
    engine::ClippingNode* m_RoadClipper = nullptr;
    engine::Node* m_HeartNode = nullptr;
    engine::Sprite* m_CountIcon = nullptr;
    float m_UnlimitTime = 0.0f;
    bool m_IsPaused = false;
    // The stage's track is playing for this attempt (it starts under the opening fade).
    bool m_StageMusicOn = false;
    engine::Sprite* m_Sky = nullptr;
    float m_ElapsedTime = 0.0f;
    int64_t m_TipShowTime = 0;
    engine::ClippingNode* m_HudClipper = nullptr;
    engine::LayerColor* m_BlackOut = nullptr;
    engine::Sprite* m_LifeLine = nullptr;

    engine::Sprite* m_Road = nullptr;
    engine::Sprite* m_UpperRoad = nullptr;
    engine::Node* m_HudCountGroup = nullptr;
    std::vector<engine::EventListenerCustom*> m_CustomListeners;
    // Play layers of two areas overlap while one scene replaces the other.
    std::vector<engine::SpriteFrameCache::SheetLease> m_Sheets;
    // Set once a scene change has been asked for: no second exit.
    bool m_Leaving = false;

    friend class GameLayerTestView;
};
