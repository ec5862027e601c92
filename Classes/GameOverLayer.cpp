/*
 * Builds the defeat overlay and passes the player's choice on to the delegate. create() hands over
 * a fully built layer or null. Each of the three button handlers first asks answerOnce() for
 * leave, then holds a reference to the overlay while the delegate acts. A timer set during the
 * build watches the music for as long as the overlay's schedule runs.
 */
#include "GameOverLayer.h"

#include "CoinInfo.h"
#include "GameOverDelegate.h"

#include "UiBuilder.h"

#include "engine/audio/Audio.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

const std::string AfterTrackMusic = "res/music/bgm_main.mp3";

} // namespace

// A failed build is deleted here, as nobody else holds it yet. A successful one is autoreleased,
// so the caller must add it to a parent or retain it to keep it.
GameOverLayer* GameOverLayer::create(GameOverDelegate* delegate, bool isAdOutStage, int coin)
{
    auto* layer = new GameOverLayer();
    if (!layer->initWithDelegate(delegate, isAdOutStage, coin)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GameOverLayer::initWithDelegate(GameOverDelegate* delegate, bool isAdOutStage, int coin)
{
    if (!initOverlay()) {
        return false;
    }
    m_Delegate = delegate;
    const float w = getContentSize().width;

    m_Title = UiBuilder::fileSprite("res/game/game_over.png");
    m_Title->setPosition(w / 2.0f, 896.0f);
    addChild(m_Title);

    m_RetryButton = addFrameButton("btn_again.png", "btn_again_press_.png", w / 2.0f, 720.0f);
    m_RetryButton->addClickEventListener([this](engine::Ref* sender) { retry(sender); });

    // In the ad-out stage these members stay null, so code using their getters has to test for
    // that.
    if (!isAdOutStage) {
        m_WatchAdButton = addFrameButton("btn_watchad_getbuff.png", "btn_watchad_getbuff_press.png", w / 2.0f, 584.0f);
        m_WatchAdButton->addClickEventListener([this](engine::Ref* sender) { watchAdThenRechallenge(sender); });

        m_Separator = UiBuilder::frameSprite("line.png");
        m_Separator->setPosition(w / 2.0f, 354.0f);
        addChild(m_Separator);

        m_CoinInfo = CoinInfo::create();
        // The coin display is optional: if it cannot be made, the overlay is still built without
        // it.
        if (m_CoinInfo != nullptr) {
            m_CoinInfo->setAnchorPoint({0.5f, 0.5f});
            m_CoinInfo->setPosition(w / 2.0f, 281.0f);
            m_CoinInfo->refresh(coin);
            addChild(m_CoinInfo);
        }
    }

    // Without the advertisement button the exit takes its place.
    m_ExitButton = addFrameButton("btn_exit.png", "btn_exit_press.png", w / 2.0f, isAdOutStage ? 584.0f : 450.0f);
    m_ExitButton->addClickEventListener([this](engine::Ref* sender) { returnToStageListLayer(sender); });

    claimTouches();
    // The lost stage's track plays once; when it is over the stage list's music takes up.
    schedule(
        [](float) {
            engine::Audio& audio = engine::Audio::getInstance();
            // Asked once a second, so the new track may start up to about a second late. It loops,
            // so later checks find music playing and do not start it again.
            if (!audio.isBackgroundMusicPlaying()) {
                audio.playBackgroundMusic(AfterTrackMusic, true);
            }
        },
        1.0f, "music_after_fail");
    return true;
}

void GameOverLayer::watchAdThenRechallenge(engine::Ref* sender)
{
    // A missing delegate is reported to answerOnce() as false, which keeps the call below from
    // reaching a null pointer.
    if (!answerOnce(m_Delegate != nullptr)) {
        return;
    }
    // The delegate may drop the overlay during the call. This reference puts off its destruction
    // until the handler has returned.
    const engine::RefPtr<GameOverLayer> keepAlive(this);
    m_Delegate->watchAdThenRechallenge();
}

void GameOverLayer::returnToStageListLayer(engine::Ref* sender)
{
    if (!answerOnce(m_Delegate != nullptr)) {
        return;
    }
    const engine::RefPtr<GameOverLayer> keepAlive(this);
    m_Delegate->returnToStageListLayer();
}

void GameOverLayer::retry(engine::Ref* sender)
{
    if (!answerOnce(m_Delegate != nullptr)) {
        return;
    }
    // The delegate's reload removes this overlay.
    const engine::RefPtr<GameOverLayer> keepAlive(this);
    m_Delegate->retry();
}
