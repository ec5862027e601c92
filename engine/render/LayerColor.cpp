/*
 * Builds layers of one colour and draws them as a single solid rectangle in the node's local
 * space. The overloads without a size read the director's visible size at the time of the call,
 * and both end in the three-argument one, which returns an autoreleased layer, or null when init
 * fails.
 */
#include "engine/render/LayerColor.h"

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

LayerColor* LayerColor::create()
{
    const Size size = Director::getInstance()->getVisibleSize();
    return create(Color4B{0, 0, 0, 0}, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color)
{
    const Size size = Director::getInstance()->getVisibleSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init()) {
        return false;
    }
    setContentSize({width, height});
    setColor({color.r, color.g, color.b});
    // Alpha is kept as the node's opacity, which draw reads back as the displayed opacity.
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform)
{
    const Color3B& rgb = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    // A transparent layer still has to reach the stencil, where at threshold 1 its whole quad
    // counts.
    if (opacity == 0 && !renderer.isWritingStencil()) {
        return;
    }
    renderer.drawSolidRect(transform, Rect(0.0f, 0.0f, getContentSize().width, getContentSize().height),
                           Color4B{rgb.r, rgb.g, rgb.b, opacity});
}

} // namespace engine
