/*
 * Draws a node's children through the shape of a separate stencil node. The stencil is not a
 * child, so the life-cycle calls that Node passes to children are forwarded to it by hand, and one
 * shared flag records whether this node entered it and so owes it an exit. Drawing takes the
 * cheapest route that fits: nothing at all, a scissor rectangle, or a full stencil pass whose
 * three renderer calls must come in order.
 */
#include "engine/render/ClippingNode.h"

#include "engine/render/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

ClippingNode* ClippingNode::create()
{
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    auto* node = new ClippingNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

bool ClippingNode::init()
{
    return Node::init();
}

ClippingNode::~ClippingNode()
{
    // A node destroyed while still entered balances its own onEnter here; after a normal onExit
    // the flag is already false.
    if (m_Stencil && m_StencilEnteredHere) {
        m_Stencil->onExit();
    }
}

void ClippingNode::setStencil(Node* stencil)
{
    if (stencil == m_Stencil.get()) {
        return;
    }
    if (m_Stencil && m_StencilEnteredHere) {
        m_Stencil->onExit();
        m_StencilEnteredHere = false;
    }
    m_Stencil = stencil;
    // Before the node runs, the stencil is only retained, and onEnter starts it later. One already
    // running elsewhere is left to whoever entered it.
    if (m_Stencil && isRunning() && !m_Stencil->isRunning()) {
        m_Stencil->onEnter();
        m_StencilEnteredHere = true;
    }
}

void ClippingNode::onEnter()
{
    Node::onEnter();
    if (m_Stencil && !m_Stencil->isRunning()) {
        m_Stencil->onEnter();
        m_StencilEnteredHere = true;
    }
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (m_Stencil && m_StencilEnteredHere) {
        m_Stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onExitTransitionDidStart()
{
    if (m_Stencil && m_StencilEnteredHere) {
        m_Stencil->onExitTransitionDidStart();
    }
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    // The stencil leaves before the node itself, the reverse of onEnter. Clearing the flag keeps
    // the destructor from exiting it twice.
    if (m_Stencil && m_StencilEnteredHere) {
        m_Stencil->onExit();
        m_StencilEnteredHere = false;
    }
    Node::onExit();
}

bool ClippingNode::findScissorRect(const AffineTransform& world, Rect& out) const
{
    // A scissor keeps only the inside of a rectangle, so it cannot show the outside, nor test
    // alpha pixel by pixel.
    if (m_Inverted || m_AlphaThreshold < 1.0f) {
        return false;
    }
    const Node* stencil = m_Stencil.get();
    // A visible child could draw beyond the stencil's own rectangle.
    for (const Node* child : stencil->getChildren()) {
        if (child->isVisible()) {
            return false;
        }
    }
    Rect local;
    if (const auto* sprite = dynamic_cast<const Sprite*>(stencil)) {
        if (!sprite->getTexture()) {
            return false;
        }
        local = sprite->getQuadRect();
    } else if (dynamic_cast<const LayerColor*>(stencil)) {
        local = Rect(0.0f, 0.0f, stencil->getContentSize().width, stencil->getContentSize().height);
    } else {
        return false;
    }
    // A quarter turn is refused too: its off-diagonal terms are 1 and -1, although the result is
    // still a rectangle.
    const AffineTransform t = stencil->getNodeToParentTransform().then(world);
    // Only a transform without rotation or shear keeps a rectangle a rectangle on screen.
    if (std::fabs(t.b) > 1e-6f || std::fabs(t.c) > 1e-6f) {
        return false;
    }
    out = t.applyToRect(local);
    return true;
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform)
{
    if (!isVisible()) {
        return;
    }
    Node* stencil = m_Stencil.get();
    if (!stencil || !stencil->isVisible()) {
        // Nothing to clip against: the stencil covers no pixel.
        if (m_Inverted) {
            Node::visit(renderer, parentTransform);
        }
        return;
    }
    // The stencil itself never shows: with no content there is nothing to
    // draw, and on a surface without a stencil the clip costs two copies of it.
    const bool hasContent =
        std::any_of(getChildren().begin(), getChildren().end(), [](const Node* child) { return child->isVisible(); });
    if (!hasContent) {
        return;
    }
    if (cachesBackdrop()) {
        renderer.markBackdrop();
    }
    const AffineTransform world = getNodeToParentTransform().then(parentTransform);
    Rect scissor;
    if (!renderer.isWritingStencil() && findScissorRect(world, scissor)) {
        renderer.pushScissor(scissor);
        Node::visit(renderer, parentTransform);
        renderer.popScissor();
        return;
    }
    // On refusal the children are drawn without this clip, and endStencilClip is skipped because
    // nothing was begun.
    if (!renderer.beginStencil(m_Inverted, m_AlphaThreshold)) {
        Node::visit(renderer, parentTransform);
        return;
    }
    // The stencil takes world as its parent transform, while Node::visit takes parentTransform, to
    // which this node's own transform is still to be added.
    stencil->visit(renderer, world);
    renderer.beginClippedContent();
    Node::visit(renderer, parentTransform);
    renderer.endStencilClip();
}

} // namespace engine
