#pragma once

#include "engine/base/Types.h"

namespace engine {

// How the design area maps onto the window: a uniform scale and the
// viewport it fills, centred, with bars on the other axis.
struct ViewMapping {
    Size frameSize{640.0f, 1136.0f};
    Size designSize{640.0f, 1136.0f};
    float scale = 1.0f;
    Rect viewport{0.0f, 0.0f, 640.0f, 1136.0f}; // in frame pixels, origin bottom-left

    void update();
    // A point in frame pixels (origin top-left, as windows report them) to design units.
    Vec2 frameToDesign(const Vec2& framePoint) const;
};

} // namespace engine
