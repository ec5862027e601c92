/*
 * Fits the design area into the window at one uniform scale and maps window points back; run
 * update() after changing either size, since frameToDesign() only reads its stored results.
 */
#include "engine/base/ViewMapping.h"

#include <algorithm>

namespace engine {

void ViewMapping::update()
{
    if (frameSize.width <= 0.0f || frameSize.height <= 0.0f || designSize.width <= 0.0f || designSize.height <= 0.0f) {
        scale = 1.0f;
        viewport = {0.0f, 0.0f, frameSize.width, frameSize.height};
        return;
    }
    // Show all: the smaller ratio fits the whole design area, bars fill the rest.
    scale = std::min(frameSize.width / designSize.width, frameSize.height / designSize.height);
    const float w = designSize.width * scale;
    const float h = designSize.height * scale;
    viewport = {(frameSize.width - w) * 0.5f, (frameSize.height - h) * 0.5f, w, h};
}

Vec2 ViewMapping::frameToDesign(const Vec2& framePoint) const
{
    // Frame y runs down and viewport y runs up, so y is flipped before the bar offset is
    // subtracted.
    const float fromBottom = frameSize.height - framePoint.y;
    return {(framePoint.x - viewport.origin.x) / scale, (fromBottom - viewport.origin.y) / scale};
}

} // namespace engine
