/*
 * Keeps one list of listeners and delivers custom events, touches and keys from it. Each dispatch
 * copies its receivers into the scratch lists of the current nesting depth, raises the depth,
 * calls them, lowers the depth and then purges. Because callbacks may change the listener list,
 * removal only marks a listener, and purge() erases the marked ones once no delivery is under way.
 * A touch listener that accepts the begin phase gets a claim on that touch id, and the later
 * phases go to claim holders alone.
 */
#include "engine/events/EventDispatcher.h"

#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

namespace {

// Counts nested deliveries so removals during one are deferred.
class DispatchScope {
public:
    explicit DispatchScope(int& depth) : m_Depth(depth) { ++m_Depth; }
    // Lowers the depth however the block is left, so the purge() that follows it sees the outer
    // depth; at 0 it may erase.
    ~DispatchScope() { --m_Depth; }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    int& m_Depth;
};

} // namespace

EventDispatcher::EventDispatcher()
{
    // The depths a game reaches (an event sent from a touch's answer, and one
    // sent from that), with room for a busy scene, made ahead: the first
    // dispatch of each during play takes nothing from the heap.
    constexpr size_t Depths = 4;
    constexpr size_t Listeners = 64;
    constexpr size_t Nodes = 1024;
    // Deeper nesting still works: scratch() appends further levels when they are needed.
    for (size_t i = 0; i < Depths; ++i) {
        Scratch& lists = m_Scratch.emplace_back();
        lists.targets.reserve(Listeners);
        lists.high.reserve(Listeners);
        lists.byNode.reserve(Listeners);
        lists.drawOrder.reserve(Nodes);
    }
}

EventDispatcher::~EventDispatcher()
{
    // Listeners can outlive the dispatcher through other references, so each is marked
    // unregistered and loses its node pointer.
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    ENGINE_ASSERT(listener != nullptr && node != nullptr);
    ENGINE_ASSERT(listener == nullptr || !listener->m_Registered);
    // A listener can be registered once at a time; a repeated add changes neither its node nor its
    // order.
    if (listener == nullptr || node == nullptr || listener->m_Registered) {
        return;
    }
    listener->m_Node = node;
    listener->m_FixedPriority = 0;
    listener->m_Registered = true;
    // Clearing the mark also rescues a listener removed earlier in the same delivery: the pending
    // purge then leaves it in the list.
    listener->m_Removed = false;
    listener->m_Order = m_NextOrder++;
    track(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    ENGINE_ASSERT(listener != nullptr && fixedPriority != 0);
    ENGINE_ASSERT(listener == nullptr || !listener->m_Registered);
    // Zero is the value node-bound listeners store, so it is refused as a fixed priority.
    if (listener == nullptr || fixedPriority == 0 || listener->m_Registered) {
        return;
    }
    listener->m_Node = nullptr;
    listener->m_FixedPriority = fixedPriority;
    listener->m_Registered = true;
    listener->m_Removed = false;
    listener->m_Order = m_NextOrder++;
    track(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void()> callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    // The listener list holds a reference, so the returned pointer stays valid while the listener
    // is registered.
    return listener;
}

void EventDispatcher::track(EventListener* listener)
{
    // A listener removed and added again within one delivery is still listed.
    const bool listed = std::any_of(m_Listeners.begin(), m_Listeners.end(),
                                    [listener](const RefPtr<EventListener>& l) { return l.get() == listener; });
    if (!listed) {
        m_Listeners.emplace_back(listener);
    }
}

void EventDispatcher::markRemoved(EventListener* listener)
{
    listener->m_Removed = true;
    listener->m_Registered = false;
    listener->m_Node = nullptr;
    // The entry stays in m_Listeners, which lets callers mark while iterating over it. Each of
    // them calls purge() after its loop.
    m_NeedsPurge = true;
}

void EventDispatcher::purge()
{
    // Inside a delivery this does nothing and leaves m_NeedsPurge set, so the purge() after the
    // outermost dispatch does the erasing.
    if (m_DispatchDepth > 0 || !m_NeedsPurge) {
        return;
    }
    std::erase_if(m_Listeners, [](const RefPtr<EventListener>& l) { return l->m_Removed; });
    // A claim holds its own reference, so a removed listener would live on here if only the main
    // list were cleaned.
    std::erase_if(m_Claims, [](const Claim& c) { return c.listener->m_Removed; });
    m_NeedsPurge = false;
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    for (const auto& l : m_Listeners) {
        // Only the pointer is compared until a match is found, so a listener that is not in the
        // list is left untouched.
        if (l.get() == listener && !l->m_Removed) {
            markRemoved(listener);
        }
    }
    purge();
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName)
{
    for (const auto& l : m_Listeners) {
        if (!l->m_Removed && l->m_Type == EventListenerType::Custom &&
            static_cast<EventListenerCustom*>(l.get())->getEventName() == eventName) {
            markRemoved(l.get());
        }
    }
    purge();
}

void EventDispatcher::removeEventListenersForTarget(Node* node)
{
    for (const auto& l : m_Listeners) {
        if (!l->m_Removed && l->m_Node == node) {
            markRemoved(l.get());
        }
    }
    purge();
}

void EventDispatcher::removeAllEventListeners()
{
    for (const auto& l : m_Listeners) {
        if (!l->m_Removed) {
            markRemoved(l.get());
        }
    }
    purge();
}

size_t EventDispatcher::getListenerCount() const
{
    // Listeners marked during a delivery are already left out, although they are still stored.
    return static_cast<size_t>(
        std::count_if(m_Listeners.begin(), m_Listeners.end(), [](const auto& l) { return !l->m_Removed; }));
}

bool EventDispatcher::isDeliverable(const EventListener* listener)
{
    // Checked right before each call, not just when the receivers are gathered, because an earlier
    // callback may have removed or disabled this listener or stopped its node.
    if (listener->m_Removed || !listener->m_Enabled) {
        return false;
    }
    return listener->m_Node == nullptr || listener->m_Node->isRunning();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName)
{
    if (!m_Enabled) {
        return;
    }
    // Fetched before the depth is raised: an outer event uses level 0, and one sent from its
    // callbacks finds depth 1 and uses level 1, leaving this list intact.
    std::vector<RefPtr<EventListener>>& targets = scratch().targets;
    for (const auto& l : m_Listeners) {
        if (l->m_Type == EventListenerType::Custom &&
            static_cast<EventListenerCustom*>(l.get())->getEventName() == eventName) {
            // Copied because a callback may add listeners, and growing m_Listeners would
            // invalidate an iteration over it. The references also keep the receivers alive.
            targets.push_back(l);
        }
    }
    {
        DispatchScope scope(m_DispatchDepth);
        for (const auto& l : targets) {
            if (isDeliverable(l.get())) {
                static_cast<EventListenerCustom*>(l.get())->invoke();
            }
        }
    }
    purge();
}

EventDispatcher::Scratch& EventDispatcher::scratch()
{
    const auto depth = static_cast<size_t>(m_DispatchDepth);
    while (m_Scratch.size() <= depth) {
        m_Scratch.emplace_back();
    }
    Scratch& lists = m_Scratch[depth];
    // Clearing a vector keeps its capacity, which is why later dispatches at this depth need no
    // new memory.
    lists.targets.clear();
    lists.high.clear();
    lists.byNode.clear();
    lists.drawOrder.clear();
    return lists;
}

void EventDispatcher::orderedListeners(EventListenerType type, Node* sceneRoot, Scratch& out)
{
    for (const auto& l : m_Listeners) {
        if (l->m_Type != type || !isDeliverable(l.get())) {
            continue;
        }
        if (l->m_Node != nullptr) {
            out.byNode.push_back(l.get());
        } else if (l->m_FixedPriority < 0) {
            out.targets.push_back(l);
        } else {
            // Positive priorities wait in their own list, since the node-bound listeners must be
            // placed before them.
            out.high.push_back(l);
        }
    }
    // Registration order breaks ties, so the order is total and a plain sort keeps it stable.
    auto byPriority = [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
        return a->m_FixedPriority != b->m_FixedPriority ? a->m_FixedPriority < b->m_FixedPriority
                                                        : a->m_Order < b->m_Order;
    };
    std::sort(out.targets.begin(), out.targets.end(), byPriority);
    std::sort(out.high.begin(), out.high.end(), byPriority);

    // Without a root, node-bound listeners are left out. With one, only those whose node the walk
    // visits are added, so listeners in another scene hear nothing.
    if (sceneRoot != nullptr && !out.byNode.empty()) {
        sceneRoot->walkDrawOrder([&out](Node* n) { out.drawOrder.push_back(n); });
        // If node P is drawn before Q, P has listeners A then B, and Q has C, the order is C, B,
        // A. With fixed priorities -2, -1 and 5 as well, it is -2, -1, C, B, A, 5.
        for (auto it = out.drawOrder.rbegin(); it != out.drawOrder.rend(); ++it) {
            // The newest listener of a node is asked first, like a node added on top.
            for (auto l = out.byNode.rbegin(); l != out.byNode.rend(); ++l) {
                if ((*l)->m_Node == *it) {
                    out.targets.emplace_back(*l);
                }
            }
        }
    }
    out.targets.insert(out.targets.end(), out.high.begin(), out.high.end());
}

void EventDispatcher::dispatchTouchBegan(Touch* touch, Node* sceneRoot)
{
    if (!m_Enabled || touch == nullptr) {
        return;
    }
    const RefPtr<Touch> keep(touch);
    Scratch& lists = scratch();
    orderedListeners(EventListenerType::TouchOneByOne, sceneRoot, lists);
    const std::vector<RefPtr<EventListener>>& targets = lists.targets;
    {
        DispatchScope scope(m_DispatchDepth);
        for (const auto& l : targets) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
            // A listener without a begin callback cannot claim a touch, so its other touch
            // callbacks are not reached either.
            if (!isDeliverable(listener) || !listener->onTouchBegan) {
                continue;
            }
            if (!listener->onTouchBegan(touch)) {
                continue;
            }
            // The callback may have removed or disabled its own listener; then no claim is made
            // for it.
            if (isDeliverable(listener)) {
                m_Claims.push_back({touch->getId(), RefPtr<EventListenerTouchOneByOne>(listener)});
            }
            // Ends the search for this touch only. Listeners asked earlier keep their claims, and
            // those further back never learn of the touch.
            if (listener->isSwallowTouches()) {
                break;
            }
        }
    }
    purge();
}

void EventDispatcher::dispatchTouchMoved(Touch* touch)
{
    if (!m_Enabled || touch == nullptr) {
        return;
    }
    const RefPtr<Touch> keep(touch);
    // With claims (0, A), (1, B) and (0, C), a move of touch 0 reaches A and then C. The copy lets
    // callbacks add or drop claims meanwhile.
    std::vector<RefPtr<EventListener>>& claimed = scratch().targets;
    for (const Claim& c : m_Claims) {
        if (c.touchId == touch->getId()) {
            claimed.emplace_back(c.listener.get());
        }
    }
    {
        DispatchScope scope(m_DispatchDepth);
        for (const auto& l : claimed) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
            if (isDeliverable(listener) && listener->onTouchMoved) {
                listener->onTouchMoved(touch);
            }
        }
    }
    purge();
}

void EventDispatcher::dispatchTouchEnded(Touch* touch)
{
    endTouch(touch, false);
}

void EventDispatcher::dispatchTouchCancelled(Touch* touch)
{
    endTouch(touch, true);
}

void EventDispatcher::endTouch(Touch* touch, bool cancelled)
{
    if (touch == nullptr) {
        return;
    }
    const RefPtr<Touch> keep(touch);
    // The claims end with the touch, delivered or not.
    std::vector<RefPtr<EventListener>>& claimed = scratch().targets;
    for (const Claim& c : m_Claims) {
        if (c.touchId == touch->getId()) {
            claimed.emplace_back(c.listener.get());
        }
    }
    // Done before the callbacks and before the enabled check, so a later touch with the same id
    // does not inherit these receivers. The copied references keep the listeners alive.
    std::erase_if(m_Claims, [touch](const Claim& c) { return c.touchId == touch->getId(); });
    if (!m_Enabled) {
        return;
    }
    {
        DispatchScope scope(m_DispatchDepth);
        for (const auto& l : claimed) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
            if (!isDeliverable(listener)) {
                continue;
            }
            // The listener's state is tested now, not when the claim was made: one disabled since
            // then gets neither an end nor a cancel.
            const auto& callback = cancelled ? listener->onTouchCancelled : listener->onTouchEnded;
            if (callback) {
                callback(touch);
            }
        }
    }
    purge();
}

void EventDispatcher::dispatchKeyPressed(KeyCode key, Node* sceneRoot)
{
    dispatchKey(key, sceneRoot, false);
}

void EventDispatcher::dispatchKeyReleased(KeyCode key, Node* sceneRoot)
{
    dispatchKey(key, sceneRoot, true);
}

void EventDispatcher::dispatchKey(KeyCode key, Node* sceneRoot, bool released)
{
    if (!m_Enabled) {
        return;
    }
    Scratch& lists = scratch();
    orderedListeners(EventListenerType::Keyboard, sceneRoot, lists);
    const std::vector<RefPtr<EventListener>>& targets = lists.targets;
    {
        DispatchScope scope(m_DispatchDepth);
        // Keys have no claims and no swallowing: each deliverable listener with the callback is
        // called, and a release goes to those listening now, whether or not they heard the press.
        for (const auto& l : targets) {
            auto* listener = static_cast<EventListenerKeyboard*>(l.get());
            const auto& callback = released ? listener->onKeyReleased : listener->onKeyPressed;
            if (isDeliverable(listener) && callback) {
                callback(key);
            }
        }
    }
    purge();
}

} // namespace engine
