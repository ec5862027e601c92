#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

namespace engine {

// The scene module keeps LayerColor free of GL; its fill is drawn here.
void LayerColor::draw(Renderer& renderer, const AffineTransform& transform)
{
    const Color3B& rgb = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0 && !renderer.isWritingStencil()) {
        return;
    }
    renderer.drawSolidRect(transform, Rect(0.0f, 0.0f, getContentSize().width, getContentSize().height), Color4B{rgb.r, rgb.g, rgb.b, opacity});
}

} // namespace engine
