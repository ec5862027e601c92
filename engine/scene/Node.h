#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Action;
class Renderer;
class Touch;

// A scene-graph node: a transform (position of the anchor point in the
// parent, anchor, content size, scale, rotation), appearance (visibility,
// opacity and colour, optionally cascading to children), children ordered by
// local z-order with ties in insertion order, and hooks into the scheduler,
// the action manager and the drawing pass.
//
// A parent retains its children. A node that leaves a running scene is
// cleaned up: its actions stop and its scheduled callbacks end.
class Node : public Ref {
public:
    static constexpr int InvalidTag = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- Hierarchy ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const Vector<Node*>& getChildren() const { return m_Children; }
    size_t getChildrenCount() const { return m_Children.size(); }
    // Room for `count` children, for a node whose children come and go during play.
    void reserveChildren(size_t count) { m_Children.reserve(count); }
    Node* getParent() const { return m_Parent; }
    virtual void reorderChild(Node* child, int localZOrder);
    // Orders children by local z-order, ties by the order they were added.
    void sortAllChildren();

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_LocalZOrder; }
    void setTag(int tag) { m_Tag = tag; }
    int getTag() const { return m_Tag; }
    void setName(const std::string& name) { m_Name = name; }
    const std::string& getName() const { return m_Name; }

    // --- Transform ---
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_Position; }
    void setPositionX(float x) { setPosition(Vec2(x, m_Position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_Position.x, y)); }
    float getPositionX() const { return m_Position.x; }
    float getPositionY() const { return m_Position.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_AnchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_ContentSize; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The uniform scale; logs an assertion when x and y differ.
    float getScale() const;
    float getScaleX() const { return m_ScaleX; }
    float getScaleY() const { return m_ScaleY; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return m_Rotation; }
    // When set, the position places the bottom-left corner instead of the anchor (layers and scenes).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_IgnoreAnchorPointForPosition; }

    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's coordinates.
    Rect getBoundingBox() const;

    // --- Appearance ---
    virtual void setVisible(bool visible) { m_Visible = visible; }
    bool isVisible() const { return m_Visible; }
    // Visible, and so are all its ancestors.
    bool isVisibleInTree() const;
    // For an overlay over a scene that mostly stands still: what the frame
    // draws before this node is kept as a picture while it does not change
    // (Renderer::markBackdrop).
    void setCachesBackdrop(bool caches) { m_CachesBackdrop = caches; }
    bool cachesBackdrop() const { return m_CachesBackdrop; }
    // Set by the renderer's library, which the scene graph does not link.
    static void setBackdropMarker(void (*marker)(Renderer&)) { s_BackdropMarker = marker; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_RealOpacity; }
    uint8_t getDisplayedOpacity() const { return m_DisplayedOpacity; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_CascadeOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_RealColor; }
    const Color3B& getDisplayedColor() const { return m_DisplayedColor; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_CascadeColor; }
    // Recomputes displayed opacity/colour from the parent's, then down the tree.
    void updateDisplayedOpacity(uint8_t parentOpacity);
    void updateDisplayedColor(const Color3B& parentColor);

    // --- Life cycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and scheduled callbacks of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return m_Running; }

    // --- Actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- Scheduling ---
    virtual void update(float dt) {}
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    // Lower priorities run first.
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Pause or resume this node's actions and scheduled callbacks.
    virtual void pause();
    virtual void resume();

    // --- Drawing ---
    // Draws this subtree: children below z 0, itself, the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    virtual void draw(Renderer& renderer, const AffineTransform& transform) {}

    // Calls `visitor` in drawing order, hidden subtrees included: listeners of
    // hidden nodes still hear touches. Touch dispatch walks it backwards.
    void walkDrawOrder(const std::function<void(Node*)>& visitor);

    // Insertion counter used to keep z-order ties stable.
    uint64_t getOrderOfArrival() const { return m_OrderOfArrival; }

protected:
    Node();
    void markTransformDirty();
    void setParent(Node* parent) { m_Parent = parent; }

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, size_t index, bool cleanup);

    Vec2 m_Position;
    Vec2 m_AnchorPoint;
    Size m_ContentSize;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_Rotation = 0.0f;
    bool m_IgnoreAnchorPointForPosition = false;
    mutable AffineTransform m_Transform;
    mutable bool m_TransformDirty = true;

    bool m_Visible = true;
    bool m_CachesBackdrop = false;
    static void (*s_BackdropMarker)(Renderer&);
    uint8_t m_RealOpacity = 255;
    uint8_t m_DisplayedOpacity = 255;
    bool m_CascadeOpacity = false;
    Color3B m_RealColor;
    Color3B m_DisplayedColor;
    bool m_CascadeColor = false;

    int m_LocalZOrder = 0;
    uint64_t m_OrderOfArrival = 0;
    int m_Tag = InvalidTag;
    std::string m_Name;
    Node* m_Parent = nullptr;
    Vector<Node*> m_Children;
    bool m_ReorderChildDirty = false;
    bool m_Running = false;
};

} // namespace engine
