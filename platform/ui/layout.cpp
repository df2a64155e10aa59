/*
 * Stateless arithmetic for laying out the interface: one function resolves anchors, pivot, size
 * and offset into a box, the other turns a drawing area into pixels per canvas unit.
 */
#include "platform/ui/layout.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

UiBox PlaceInParent(const UiBox& parent, const UiAnchoring& a) {
    const auto axis = [](float start, float extent, float aMin, float aMax, float pivot, float size,
                         float offset, float& outStart, float& outExtent) {
        const float lo = start + extent * aMin, hi = start + extent * aMax;
        // Size adds to the anchored span: in a parent 100 wide, anchors 0 and 1 with size -20 give
        // 80.
        outExtent = std::max(0.0f, (hi - lo) + size);
        const float anchorPoint = lo + (hi - lo) * pivot;
        outStart = anchorPoint + offset - outExtent * pivot;
    };
    UiBox box;
    axis(parent.x, parent.w, a.anchorMin.x, a.anchorMax.x, a.pivot.x, a.size.x, a.offset.x, box.x, box.w);
    axis(parent.y, parent.h, a.anchorMin.y, a.anchorMax.y, a.pivot.y, a.size.y, a.offset.y, box.y, box.h);
    return box;
}

float CanvasScale(Vector2 pixels, Vector2 reference, float matchHeight) {
    if (pixels.x <= 0 || pixels.y <= 0) return 1;
    if (reference.x <= 0 || reference.y <= 0) return 1;
    const float t = std::clamp(matchHeight, 0.0f, 1.0f);
    // Blending the logarithms keeps a 2x wider and 2x shorter screen at the same scale.
    const float logScale = std::log2(pixels.x / reference.x) * (1 - t) + std::log2(pixels.y / reference.y) * t;
    const float scale = std::exp2(logScale);
    // Extreme ratios can overflow to infinity or underflow to zero, and Canvas divides by this
    // scale, so 1 replaces them.
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

}  // namespace platform
