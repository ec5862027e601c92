/*
 * Builds the pause overlay and passes a button click on to the delegate. Both buttons go through
 * the base class's latch, so whichever is clicked first with a delegate set silences the other
 * too.
 */
#include "PauseLayer.h"

#include "PauseDelegate.h"

#include "UiBuilder.h"

#include "engine/base/RefPtr.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

PauseLayer* PauseLayer::create(PauseDelegate* delegate)
{
    auto* layer = new PauseLayer();
    if (!layer->initWithDelegate(delegate)) {
        // Not yet autoreleased at this point, so the failed layer is deleted directly and the
        // caller gets null.
        delete layer;
        return nullptr;
    }
    // The pool will drop this reference, so the caller has to add the layer to a parent or retain
    // it.
    layer->autorelease();
    return layer;
}

bool PauseLayer::initWithDelegate(PauseDelegate* delegate)
{
    if (!initOverlay()) {
        return false;
    }
    m_Delegate = delegate;
    const float w = getContentSize().width;

    m_Title = UiBuilder::frameSprite("pause.png");
    m_Title->setPosition(w / 2.0f, 856.0f);
    addChild(m_Title);

    m_ResumeButton = addFrameButton("btn_recovery.png", "btn_recovery_press.png", w / 2.0f, 701.0f);
    // The callback holds a plain pointer to the layer, which works because the button is the
    // layer's child.
    m_ResumeButton->addClickEventListener([this](engine::Ref* sender) { resumeGame(sender); });

    m_GiveUpButton = addFrameButton("btn_exit.png", "btn_exit_press.png", w / 2.0f, 565.0f);
    m_GiveUpButton->addClickEventListener([this](engine::Ref* sender) { giveUp(sender); });

    claimTouches();
    return true;
}

void PauseLayer::resumeGame(engine::Ref* sender)
{
    if (!answerOnce(m_Delegate != nullptr)) {
        return;
    }
    // The delegate removes this overlay; keep it alive until the call returns.
    const engine::RefPtr<PauseLayer> keepAlive(this);
    m_Delegate->resumeGame();
}

void PauseLayer::giveUp(engine::Ref* sender)
{
    if (!answerOnce(m_Delegate != nullptr)) {
        return;
    }
    const engine::RefPtr<PauseLayer> keepAlive(this);
    m_Delegate->giveUp();
}
