/*
 * Declares a layer that fills its content rectangle with one colour, sized explicitly or, when no
 * size is given, by the director's visible size.
 */
#pragma once

#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    LayerColor() = default;
};

} // namespace engine
