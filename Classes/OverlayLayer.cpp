/*
 * Shared steps for a modal overlay: a derived layer darkens the screen, adds its buttons and
 * claims touches, then passes each click through a one-shot latch.
 */
#include "OverlayLayer.h"

#include "UiBuilder.h"

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/ui/Button.h"

bool OverlayLayer::initOverlay()
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    // The stage under it stands still while it shows.
    setCachesBackdrop(true);
    // Alpha 204 of 255 gives the 80 % black.
    return initWithColor({0, 0, 0, 204}, size.width, size.height);
}

engine::ui::Button* OverlayLayer::addFrameButton(const char* normal, const char* pressed, float x, float y)
{
    engine::ui::Button* button = UiBuilder::frameButton(normal, pressed);
    button->setPosition(x, y);
    addChild(button);
    return button;
}

void OverlayLayer::claimTouches()
{
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch; swallowing acts only on claimed touches.
    listener->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

bool OverlayLayer::answerOnce(bool hasDelegate)
{
    // A click without a delegate returns before the latch is set, so it doesn't use up the single
    // answer.
    if (!hasDelegate || m_Answered) {
        return false;
    }
    m_Answered = true;
    return true;
}
