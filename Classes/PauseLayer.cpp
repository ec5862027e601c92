#include "PauseLayer.h"

#include "PauseDelegate.h"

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

PauseLayer* PauseLayer::create(PauseDelegate* delegate)
{
    auto* layer = new PauseLayer();
    if (!layer->initWithDelegate(delegate)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool PauseLayer::initWithDelegate(PauseDelegate* delegate)
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    if (!initWithColor({0, 0, 0, 204}, size.width, size.height)) {
        return false;
    }
    m_Delegate = delegate;
    const float w = size.width;

    m_Title = engine::Sprite::createWithSpriteFrameName("pause.png");
    if (m_Title == nullptr) {
        m_Title = engine::Sprite::create();
    }
    m_Title->setPosition(w / 2.0f, 856.0f);
    addChild(m_Title);

    m_ResumeButton = frameButton("btn_recovery.png", "btn_recovery_press.png", w / 2.0f, 701.0f);
    m_ResumeButton->addClickEventListener([this](engine::Ref* sender) { resumeGame(sender); });
    addChild(m_ResumeButton);

    m_GiveUpButton = frameButton("btn_exit.png", "btn_exit_press.png", w / 2.0f, 565.0f);
    m_GiveUpButton->addClickEventListener([this](engine::Ref* sender) { giveUp(sender); });
    addChild(m_GiveUpButton);

    // Claims every touch, so nothing under the overlay hears it; the buttons
    // are in front of the layer and still get theirs.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

bool PauseLayer::answerOnce()
{
    if (m_Delegate == nullptr || m_Answered) {
        return false;
    }
    m_Answered = true;
    return true;
}

void PauseLayer::resumeGame(engine::Ref* sender)
{
    if (!answerOnce()) {
        return;
    }
    // The delegate removes this overlay; keep it alive until the call returns.
    const engine::RefPtr<PauseLayer> keepAlive(this);
    m_Delegate->resumeGame();
}

void PauseLayer::giveUp(engine::Ref* sender)
{
    if (!answerOnce()) {
        return;
    }
    const engine::RefPtr<PauseLayer> keepAlive(this);
    m_Delegate->giveUp();
}
