#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <string>

namespace engine {

class Node;
class Touch;

enum class EventListenerType { TouchOneByOne, Keyboard, Custom };

// Key codes the game listens for.
enum class KeyCode : int { None = 0, Back = 6, Escape = 6, Enter = 35, Space = 59 };

// Base of the listeners. A listener bound to a node (scene-graph priority)
// only hears events while that node is running, and is removed when the
// node is destroyed.
class EventListener : public Ref {
public:
    EventListenerType getType() const { return m_Type; }
    void setEnabled(bool enabled) { m_Enabled = enabled; }
    bool isEnabled() const { return m_Enabled; }
    Node* getAssociatedNode() const { return m_Node; }
    bool isRegistered() const { return m_Registered; }

protected:
    explicit EventListener(EventListenerType type) : m_Type(type) {}

private:
    friend class EventDispatcher;
    EventListenerType m_Type;
    bool m_Enabled = true;
    bool m_Registered = false;
    bool m_Removed = false;
    Node* m_Node = nullptr;
    int m_FixedPriority = 0;
    uint64_t m_Order = 0;
};

// Takes one touch at a time. onTouchBegan answers whether the listener
// claims the touch; only claimed touches get moved/ended/cancelled. With
// swallowing on, a claimed touch reaches no listener behind this one.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { m_Swallow = swallow; }
    bool isSwallowTouches() const { return m_Swallow; }

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

private:
    EventListenerTouchOneByOne() : EventListener(EventListenerType::TouchOneByOne) {}
    bool m_Swallow = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(EventListenerType::Keyboard) {}
};

// Hears custom events of one name.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, std::function<void()> callback);

    const std::string& getEventName() const { return m_EventName; }
    void invoke() const;

private:
    EventListenerCustom() : EventListener(EventListenerType::Custom) {}
    std::string m_EventName;
    std::function<void()> m_Callback;
};

} // namespace engine
