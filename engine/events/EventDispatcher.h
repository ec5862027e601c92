#pragma once

#include "engine/base/RefPtr.h"
#include "engine/events/EventListener.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;
class Touch;

// Delivers custom events, touches and keys to listeners.
//
// Custom events go synchronously to every listener of that name in
// registration order. Touch and key listeners bound to nodes are asked
// front-most node first (reverse drawing order); listeners with a fixed
// priority come after them, lower values first. Listeners may be added,
// removed or have their node destroyed while an event is being delivered:
// removed ones hear nothing more, added ones hear the next event.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Binds the listener to a node: heard only while the node is running,
    // ordered by the node's place in the scene graph.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Not bound to a node; priority must not be 0.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Shorthand for a fixed-priority custom listener; returns it so it can be removed.
    EventListenerCustom* addCustomEventListener(const std::string& eventName, std::function<void()> callback);
    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();

    void dispatchCustomEvent(const std::string& eventName);

    // Touch phases. The Director calls these with the running scene's root.
    void dispatchTouchBegan(Touch* touch, Node* sceneRoot);
    void dispatchTouchMoved(Touch* touch);
    void dispatchTouchEnded(Touch* touch);
    void dispatchTouchCancelled(Touch* touch);
    void dispatchKeyPressed(KeyCode key, Node* sceneRoot);
    void dispatchKeyReleased(KeyCode key, Node* sceneRoot);

    // While disabled nothing is delivered (during a scene transition).
    void setEnabled(bool enabled) { m_Enabled = enabled; }
    bool isEnabled() const { return m_Enabled; }
    size_t getListenerCount() const;

private:
    struct Claim {
        int touchId;
        RefPtr<EventListenerTouchOneByOne> listener;
    };

    // Lists a dispatch works with. One set per level of nested dispatch, kept
    // between dispatches, so that delivering an event allocates nothing once
    // the lists have their size.
    struct Scratch {
        std::vector<RefPtr<EventListener>> targets;
        std::vector<RefPtr<EventListener>> high;
        std::vector<EventListener*> byNode;
        std::vector<Node*> drawOrder;
    };
    // The lists of the dispatch about to run at the current depth, cleared.
    Scratch& scratch();

    // Listeners of a type in delivery order into `out`: negative fixed
    // priorities, then nodes front-most first, then positive fixed priorities.
    void orderedListeners(EventListenerType type, Node* sceneRoot, Scratch& out);
    static bool isDeliverable(const EventListener* listener);
    void endTouch(Touch* touch, bool cancelled);
    void dispatchKey(KeyCode key, Node* sceneRoot, bool released);
    void track(EventListener* listener);
    void markRemoved(EventListener* listener);
    void purge();

    std::vector<RefPtr<EventListener>> m_Listeners;
    std::vector<Claim> m_Claims;
    uint64_t m_NextOrder = 0;
    bool m_Enabled = true;
    int m_DispatchDepth = 0;
    bool m_NeedsPurge = false;
    // A deque: a nested dispatch adding a level leaves the outer ones in place.
    std::deque<Scratch> m_Scratch;
};

} // namespace engine
