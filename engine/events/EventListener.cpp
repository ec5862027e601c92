/*
 * Creates touch, keyboard and custom event listeners through static factories that mark each
 * object for autorelease before returning it, and runs a custom listener's callback.
 */
#include "engine/events/EventListener.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, std::function<void()> callback)
{
    auto* listener = new EventListenerCustom();
    listener->m_EventName = eventName;
    listener->m_Callback = std::move(callback);
    listener->autorelease();
    return listener;
}

void EventListenerCustom::invoke() const
{
    // Calling an empty std::function throws std::bad_function_call, so a listener created without
    // a callback does nothing here.
    if (m_Callback) {
        m_Callback();
    }
}

} // namespace engine
