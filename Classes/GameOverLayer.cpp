#include "GameOverLayer.h"

#include "CoinInfo.h"
#include "GameOverDelegate.h"

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

engine::ui::Button* frameButton(const char* normal, const char* pressed, float x, float y)
{
    engine::ui::Button* button = engine::ui::Button::create(normal, pressed, "", engine::ui::TextureResType::Plist);
    button->setPosition(x, y);
    return button;
}

} // namespace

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
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    if (!initWithColor({0, 0, 0, 204}, size.width, size.height)) {
        return false;
    }
    m_Delegate = delegate;
    const float w = size.width;

    m_Title = engine::Sprite::create("res/game/game_over.png");
    if (m_Title == nullptr) {
        m_Title = engine::Sprite::create();
    }
    m_Title->setPosition(w / 2.0f, 896.0f);
    addChild(m_Title);

    m_RetryButton = frameButton("btn_again.png", "btn_again_press_.png", w / 2.0f, 720.0f);
    m_RetryButton->addClickEventListener([this](engine::Ref* sender) { retry(sender); });
    addChild(m_RetryButton);

    if (!isAdOutStage) {
        m_WatchAdButton = frameButton("btn_watchad_getbuff.png", "btn_watchad_getbuff_press.png", w / 2.0f, 584.0f);
        m_WatchAdButton->addClickEventListener([this](engine::Ref* sender) { watchAdThenRechallenge(sender); });
        addChild(m_WatchAdButton);

        m_Separator = engine::Sprite::createWithSpriteFrameName("line.png");
        if (m_Separator == nullptr) {
            m_Separator = engine::Sprite::create();
        }
        m_Separator->setPosition(w / 2.0f, 354.0f);
        addChild(m_Separator);

        m_CoinInfo = CoinInfo::create();
        if (m_CoinInfo != nullptr) {
            m_CoinInfo->setAnchorPoint({0.5f, 0.5f});
            m_CoinInfo->setPosition(w / 2.0f, 281.0f);
            m_CoinInfo->refresh(coin);
            addChild(m_CoinInfo);
        }
    }

    // Without the advertisement button the exit takes its place.
    m_ExitButton = frameButton("btn_exit.png", "btn_exit_press.png", w / 2.0f, isAdOutStage ? 584.0f : 450.0f);
    m_ExitButton->addClickEventListener([this](engine::Ref* sender) { returnToStageListLayer(sender); });
    addChild(m_ExitButton);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

bool GameOverLayer::answerOnce()
{
    if (m_Delegate == nullptr || m_Answered) {
        return false;
    }
    m_Answered = true;
    return true;
}

void GameOverLayer::watchAdThenRechallenge(engine::Ref* sender)
{
    if (!answerOnce()) {
        return;
    }
    const engine::RefPtr<GameOverLayer> keepAlive(this);
    m_Delegate->watchAdThenRechallenge();
}

void GameOverLayer::returnToStageListLayer(engine::Ref* sender)
{
    if (!answerOnce()) {
        return;
    }
    const engine::RefPtr<GameOverLayer> keepAlive(this);
    m_Delegate->returnToStageListLayer();
}

void GameOverLayer::retry(engine::Ref* sender)
{
    if (!answerOnce()) {
        return;
    }
    // The delegate's reload removes this overlay.
    const engine::RefPtr<GameOverLayer> keepAlive(this);
    m_Delegate->retry();
}
