/*
 * Implements the scene tree: a node holds children, draws them in z order and passes its
 * transform, opacity, colour and life-cycle calls down to them. Changes to z order and geometry
 * only set dirty flags; sorting happens at the next walk and the matrix is rebuilt at the next
 * read. Opacity and colour are pushed down to the children at once. Actions and timers live in the
 * Director's managers with the node as their target, paused while the node is not running, and
 * must be removed there before the node dies.
 */
#include "engine/scene/Node.h"

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/InsertionSort.h"
#include "engine/base/Log.h"
#include "engine/base/Trig.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Shared by all nodes and only ever counted up, so a larger number means a later addition or
// reordering.
uint64_t g_NextOrderOfArrival = 1;

// Lower z first, then earlier arrival. No two siblings share an arrival number, so the order has
// no ties left.
bool drawsBefore(const Node* a, const Node* b)
{
    if (a->getLocalZOrder() != b->getLocalZOrder()) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    }
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

} // namespace

Node::Node() = default;

Node::~Node()
{
    // Children outlive their parent only if someone else retains them.
    for (Node* child : m_Children) {
        child->m_Parent = nullptr;
    }
    // Asks only for an existing Director, since a node may be destroyed after it. The managers
    // know this node by its address, and the callback from scheduleUpdateWithPriority() captures
    // it, so entries left behind would reach a dead object.
    if (Director* director = Director::getInstanceIfAlive()) {
        director->getActionManager()->removeAllActionsFromTarget(this);
        director->getScheduler()->unscheduleAllForTarget(this);
        director->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

// init() runs before autorelease(), so a node that fails can simply be deleted.
Node* Node::create()
{
    auto* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool Node::init()
{
    return true;
}

// --- Hierarchy ---

void Node::addChild(Node* child)
{
    // A null child is passed on with a stand-by z of 0, so the overload that takes a tag is the
    // one place that rejects it.
    addChild(child, child ? child->m_LocalZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child ? child->m_Tag : InvalidTag);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    ENGINE_ASSERT(child != nullptr);
    ENGINE_ASSERT(child == nullptr || child->m_Parent == nullptr);
    // Repeats the asserted conditions so the call does nothing where the assertion does not stop
    // the program. Adding a node to itself is ignored as well. A child must leave its old parent
    // before it can be added here.
    if (child == nullptr || child->m_Parent != nullptr || child == this) {
        return;
    }
    child->m_Tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    ENGINE_ASSERT(child != nullptr);
    ENGINE_ASSERT(child == nullptr || child->m_Parent == nullptr);
    if (child == nullptr || child->m_Parent != nullptr || child == this) {
        return;
    }
    // Sets the name only; the child's tag keeps its value.
    child->m_Name = name;
    insertChild(child, localZOrder);
}

// Both full addChild() overloads end here after their checks. The parent link, opacity and colour
// are set before onEnter(), so the child's callbacks already see its place in the tree and its
// inherited look.
void Node::insertChild(Node* child, int localZOrder)
{
    m_Children.pushBack(child);
    child->m_LocalZOrder = localZOrder;
    child->m_OrderOfArrival = g_NextOrderOfArrival++;
    child->m_Parent = this;
    child->markTransformDirty();
    // The child is simply appended; the sort waits for the next walk, so adding many children
    // costs one sort.
    m_ReorderChildDirty = true;
    // 255 and white are the neutral values: multiplied by them and divided by 255, the child's own
    // value comes out unchanged.
    child->updateDisplayedOpacity(m_CascadeOpacity ? m_DisplayedOpacity : 255);
    child->updateDisplayedColor(m_CascadeColor ? m_DisplayedColor : Color3B::White);
    // The parent's own onEnter() has already passed, so a late child gets both entry calls here.
    // Without them its actions and timers would stay paused.
    if (m_Running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Does nothing for null or for a node that is not a direct child.
void Node::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr) {
        return;
    }
    const auto& items = m_Children.raw();
    auto it = std::find(items.begin(), items.end(), child);
    if (it != items.end()) {
        detachChild(child, static_cast<size_t>(it - items.begin()), cleanup);
    }
}

// Runs exit, then cleanup, then clears the parent link, so the callbacks can still reach the
// parent. `index` is where the child stood at the time of the call. Without cleanup, actions and
// timers stay registered but paused, ready for the child to be added again.
void Node::detachChild(Node* child, size_t index, bool cleanup)
{
    // Keep the child alive through its exit callbacks.
    child->retain();
    if (child->m_Running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    child->m_Parent = nullptr;
    // onExit may have reordered the list; find the child again.
    const auto& items = m_Children.raw();
    // If a callback has already taken the child out of the list, the index becomes the list size
    // and the erase below is skipped.
    if (index >= items.size() || items[index] != child) {
        auto it = std::find(items.begin(), items.end(), child);
        index = it == items.end() ? items.size() : static_cast<size_t>(it - items.begin());
    }
    if (index < items.size()) {
        m_Children.erase(index);
    }
    // May destroy the child, so nothing may use it after this.
    child->release();
}

// Removes the first match only, even if several children share the tag.
void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Working from the back spares shifting the rest of the list. The list is read afresh each
    // time round, so children added by an exit callback are removed too.
    while (!m_Children.empty()) {
        detachChild(m_Children.back(), m_Children.size() - 1, cleanup);
    }
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    // This may drop the last reference to the node, so no member is touched after the call.
    if (m_Parent) {
        m_Parent->removeChild(this, cleanup);
    }
}

// Looks at direct children only. With duplicate tags the first in the current list order wins, and
// sorting can change which one that is.
Node* Node::getChildByTag(int tag) const
{
    for (Node* child : m_Children) {
        if (child->m_Tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : m_Children) {
        if (child->m_Name == name) {
            return child;
        }
    }
    return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder)
{
    // Only a child of this node is accepted, since its z order matters just to the list that holds
    // it.
    if (child == nullptr || child->m_Parent != this) {
        return;
    }
    // A new order of arrival keeps ties in the order of the last change.
    child->m_OrderOfArrival = g_NextOrderOfArrival++;
    child->m_LocalZOrder = localZOrder;
    m_ReorderChildDirty = true;
}

// Goes through the parent so that its list is marked for sorting. Without a parent the value is
// only stored, and addChild(child) uses it later.
void Node::setLocalZOrder(int z)
{
    if (m_Parent) {
        m_Parent->reorderChild(this, z);
    } else {
        m_LocalZOrder = z;
    }
}

// Reorders the list in place, so a child's index does not hold across a walk. After a few changes
// the list is still nearly in order, a case insertion sort handles in few moves.
void Node::sortAllChildren()
{
    if (!m_ReorderChildDirty) {
        return;
    }
    engine::insertionSort(m_Children.raw(), drawsBefore);
    m_ReorderChildDirty = false;
}

// --- Transform ---

void Node::markTransformDirty()
{
    // Only this node's matrix goes stale. Each child's matrix is relative to its parent, and world
    // transforms are multiplied afresh on every request, so the children need no mark.
    m_TransformDirty = true;
}

void Node::setPosition(const Vec2& position)
{
    m_Position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    m_AnchorPoint = anchor;
    markTransformDirty();
}

// The anchor is a fraction of the content size: 0.5 of a width of 200 is 100.
Vec2 Node::getAnchorPointInPoints() const
{
    return {m_AnchorPoint.x * m_ContentSize.width, m_AnchorPoint.y * m_ContentSize.height};
}

void Node::setContentSize(const Size& size)
{
    m_ContentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale)
{
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY)
{
    m_ScaleX = scaleX;
    m_ScaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX)
{
    m_ScaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY)
{
    m_ScaleY = scaleY;
    markTransformDirty();
}

float Node::getScale() const
{
    // One number can describe the scale only while both axes agree; if they differ, the x scale is
    // what comes back.
    ENGINE_ASSERT(m_ScaleX == m_ScaleY);
    return m_ScaleX;
}

void Node::setRotation(float degrees)
{
    m_Rotation = degrees;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    m_IgnoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// Rebuilds the cached matrix if a setter has marked it stale. The reference points at that cache,
// so its contents change with a later rebuild; copy it to keep a snapshot.
const AffineTransform& Node::getNodeToParentTransform() const
{
    if (!m_TransformDirty) {
        return m_Transform;
    }
    // Scale and rotate about the anchor, then put the anchor at the position.
    const Vec2 anchor = getAnchorPointInPoints();
    // The minus sign makes positive degrees turn clockwise with y pointing up: at 90 the x axis
    // maps to (0, -1).
    const float radians = -m_Rotation * std::numbers::pi_v<float> / 180.0f;
    // Unrotated nodes skip the trigonometry and get exactly 1 and 0, so no rounding error creeps
    // into their matrix.
    const float cosR = m_Rotation == 0.0f ? 1.0f : cosRadians(radians);
    const float sinR = m_Rotation == 0.0f ? 0.0f : sinRadians(radians);
    AffineTransform t;
    t.a = cosR * m_ScaleX;
    t.b = sinR * m_ScaleX;
    t.c = -sinR * m_ScaleY;
    t.d = cosR * m_ScaleY;
    Vec2 origin = m_Position;
    if (m_IgnoreAnchorPointForPosition) {
        // The position now places the unscaled bottom-left corner, but scaling and rotation still
        // turn about the anchor. With position 0, anchor 50 and scale 2, tx is 50 - 100 = -50.
        origin += anchor;
    }
    // Chosen so that the anchor lands on `origin`. At position 100 with a width of 40, anchor 0.5
    // and scale 2, tx is 100 - 2 * 20 = 60; the node spans 60 to 140 with its middle at 100.
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    m_Transform = t;
    m_TransformDirty = false;
    return m_Transform;
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    // Applies the node's own transform first and the root's last. The product is not cached, so
    // each call costs one step per ancestor.
    for (const Node* p = m_Parent; p != nullptr; p = p->m_Parent) {
        t = t.then(p->getNodeToParentTransform());
    }
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    return convertToNodeSpace(touch->getLocation());
}

// The result is in the parent's coordinates and covers the content size only; children that stick
// out are not counted.
Rect Node::getBoundingBox() const
{
    return getNodeToParentTransform().applyToRect({0.0f, 0.0f, m_ContentSize.width, m_ContentSize.height});
}

// --- Appearance ---

bool Node::isVisibleInTree() const
{
    // One hidden ancestor is enough to hide the node, as visit() skips whole subtrees.
    for (const Node* n = this; n != nullptr; n = n->m_Parent) {
        if (!n->m_Visible) {
            return false;
        }
    }
    return true;
}

// Starts again from the parent's displayed value, because the node's displayed opacity already has
// the parent's share multiplied in.
void Node::setOpacity(uint8_t opacity)
{
    m_RealOpacity = opacity;
    const bool parentCascades = m_Parent && m_Parent->m_CascadeOpacity;
    updateDisplayedOpacity(parentCascades ? m_Parent->m_DisplayedOpacity : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Own 128 under a parent's 128 shows as 16384 / 255 = 64, rounded down. The own value is kept
    // apart, so the node regains it when the parent becomes opaque again.
    m_DisplayedOpacity = static_cast<uint8_t>(m_RealOpacity * parentOpacity / 255);
    const uint8_t passed = m_CascadeOpacity ? m_DisplayedOpacity : 255;
    for (Node* child : m_Children) {
        child->updateDisplayedOpacity(passed);
    }
}

// Switching it off hands the children 255, which gives them back their own opacity at once.
void Node::setCascadeOpacityEnabled(bool enabled)
{
    m_CascadeOpacity = enabled;
    const uint8_t passed = m_CascadeOpacity ? m_DisplayedOpacity : 255;
    for (Node* child : m_Children) {
        child->updateDisplayedOpacity(passed);
    }
}

void Node::setColor(const Color3B& color)
{
    m_RealColor = color;
    const bool parentCascades = m_Parent && m_Parent->m_CascadeColor;
    updateDisplayedColor(parentCascades ? m_Parent->m_DisplayedColor : Color3B::White);
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    // Each channel is scaled like opacity: 200 under a parent's 100 gives 20000 / 255 = 78. A
    // white parent changes nothing.
    m_DisplayedColor = {static_cast<uint8_t>(m_RealColor.r * parentColor.r / 255),
                        static_cast<uint8_t>(m_RealColor.g * parentColor.g / 255),
                        static_cast<uint8_t>(m_RealColor.b * parentColor.b / 255)};
    const Color3B passed = m_CascadeColor ? m_DisplayedColor : Color3B::White;
    for (Node* child : m_Children) {
        child->updateDisplayedColor(passed);
    }
}

void Node::setCascadeColorEnabled(bool enabled)
{
    m_CascadeColor = enabled;
    const Color3B passed = m_CascadeColor ? m_DisplayedColor : Color3B::White;
    for (Node* child : m_Children) {
        child->updateDisplayedColor(passed);
    }
}

// --- Life cycle ---

void Node::onEnter()
{
    // Set before the children enter, so an action or timer their callbacks start on this node is
    // not added paused.
    m_Running = true;
    // Wakes the actions and timers that were added, or paused by onExit(), while the node was off
    // stage.
    resume();
    // Index loop: a child's onEnter may add siblings.
    for (size_t i = 0; i < m_Children.size(); ++i) {
        m_Children[i]->onEnter();
    }
}

void Node::onEnterTransitionDidFinish()
{
    for (size_t i = 0; i < m_Children.size(); ++i) {
        m_Children[i]->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart()
{
    for (size_t i = 0; i < m_Children.size(); ++i) {
        m_Children[i]->onExitTransitionDidStart();
    }
}

// Pauses actions and timers but does not remove them, so a node that enters again carries on where
// it stopped. Removing them is the task of cleanup().
void Node::onExit()
{
    pause();
    m_Running = false;
    for (size_t i = 0; i < m_Children.size(); ++i) {
        m_Children[i]->onExit();
    }
}

// Drops actions and timers for the whole subtree. Event listeners are not touched here; the
// destructor removes those.
void Node::cleanup()
{
    stopAllActions();
    unscheduleAllCallbacks();
    for (size_t i = 0; i < m_Children.size(); ++i) {
        m_Children[i]->cleanup();
    }
}

// --- Actions ---

Action* Node::runAction(Action* action)
{
    ENGINE_ASSERT(action != nullptr);
    if (action == nullptr) {
        return nullptr;
    }
    // On a node that is not running the action is added paused, and resume() in onEnter() starts
    // it.
    Director::getInstance()->getActionManager()->addAction(action, this, !m_Running);
    return action;
}

void Node::stopAllActions()
{
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    // Passes only the action, without this node as its target, unlike the calls by tag below.
    Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const
{
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- Scheduling ---

void Node::scheduleUpdateWithPriority(int priority)
{
    // The lambda calls the virtual update(), so a subclass's override runs. It holds a plain
    // pointer to the node, which is why the destructor must unschedule it.
    Director::getInstance()->getScheduler()->scheduleUpdate(
        this, priority, [this](float dt) { update(dt); }, !m_Running);
}

void Node::unscheduleUpdate()
{
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key)
{
    // The key is the name under which unschedule() and isScheduled() find this callback again on
    // the same node.
    Director::getInstance()->getScheduler()->schedule(this, key, std::move(callback), interval, UINT32_MAX, 0.0f,
                                                      !m_Running);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key)
{
    Director::getInstance()->getScheduler()->scheduleOnce(this, key, std::move(callback), delay, !m_Running);
}

void Node::unschedule(const std::string& key)
{
    Director::getInstance()->getScheduler()->unschedule(this, key);
}

void Node::unscheduleAllCallbacks()
{
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const
{
    return Director::getInstance()->getScheduler()->isScheduled(this, key);
}

// Affects this node alone, not its children, and leaves m_Running as it is. An action added to a
// running node after pause() is therefore still handed over as not paused.
void Node::pause()
{
    Director* director = Director::getInstance();
    director->getScheduler()->pauseTarget(this);
    director->getActionManager()->pauseTarget(this);
}

void Node::resume()
{
    Director* director = Director::getInstance();
    director->getScheduler()->resumeTarget(this);
    director->getActionManager()->resumeTarget(this);
}

// --- Drawing ---

void (*Node::s_BackdropMarker)(Renderer&) = nullptr;

// Draws the children with negative z, then the node, then the rest: for z of -1, 0 and 2 the order
// is -1, the node, 0, 2. A hidden node ends the walk for its whole subtree.
void Node::visit(Renderer& renderer, const AffineTransform& parentTransform)
{
    if (!m_Visible) {
        return;
    }
    // Called before this node or its children draw anything, so at this point the renderer has
    // been given only what lies beneath them.
    if (m_CachesBackdrop && s_BackdropMarker) {
        s_BackdropMarker(renderer);
    }
    const AffineTransform world = getNodeToParentTransform().then(parentTransform);
    // Must come before the loops: the first one stops at the first child whose z is not negative,
    // which splits the list correctly only when it is sorted.
    sortAllChildren();
    size_t i = 0;
    const size_t count = m_Children.size();
    for (; i < count && m_Children[i]->m_LocalZOrder < 0; ++i) {
        m_Children[i]->visit(renderer, world);
    }
    draw(renderer, world);
    for (; i < m_Children.size(); ++i) {
        m_Children[i]->visit(renderer, world);
    }
}

// Follows the same order as visit(), and the two must be changed together. It does not test
// visibility, so hidden nodes reach the visitor as well.
void Node::walkDrawOrder(const std::function<void(Node*)>& visitor)
{
    sortAllChildren();
    size_t i = 0;
    for (; i < m_Children.size() && m_Children[i]->m_LocalZOrder < 0; ++i) {
        m_Children[i]->walkDrawOrder(visitor);
    }
    visitor(this);
    for (; i < m_Children.size(); ++i) {
        m_Children[i]->walkDrawOrder(visitor);
    }
}

} // namespace engine
