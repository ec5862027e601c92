#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

// Shows its children only where its stencil node draws (or, inverted, only
// where it does not). The stencil is drawn with this node's transform as its
// parent's. With an alpha threshold below 1 only stencil pixels whose alpha
// is above it count; at 1 (the default) the stencil's whole quads count.
//
// Retains the stencil, which is not a child: it may also be a child
// elsewhere in the scene (then it is drawn there as well).
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    ~ClippingNode() override;

    void setStencil(Node* stencil);
    Node* getStencil() const { return m_Stencil.get(); }
    void setInverted(bool inverted) { m_Inverted = inverted; }
    bool isInverted() const { return m_Inverted; }
    void setAlphaThreshold(float threshold) { m_AlphaThreshold = threshold; }
    float getAlphaThreshold() const { return m_AlphaThreshold; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

protected:
    ClippingNode() = default;

private:
    // The stencil's clip as one axis-aligned world rectangle, when a scissor can stand in for the stencil.
    bool findScissorRect(const AffineTransform& world, Rect& out) const;

    RefPtr<Node> m_Stencil;
    bool m_Inverted = false;
    float m_AlphaThreshold = 1.0f;
    // Whether this node started the stencil's life cycle (it was not running elsewhere).
    bool m_StencilEnteredHere = false;
};

} // namespace engine
