// Where interface rectangles land: a canvas scaled from a reference resolution, and rectangles anchored
// to their parent's edges or centre. Canvas units have y up from the bottom-left corner.
#pragma once

#include "platform/core/math.hpp"

namespace platform {

/// A rectangle in canvas units: its bottom-left corner and its size.
struct UiBox {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vector2 Centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    friend bool operator==(const UiBox&, const UiBox&) = default;
};

/// How a rectangle sits in its parent. Anchors are fractions of the parent (0, 0 bottom-left; 1, 1
/// top-right). Where the two anchors of an axis meet, `size` is the rectangle's extent on it; where they
/// differ, the rectangle stretches between them and `size` is added to that span (a negative value
/// insets it). The pivot (a fraction of the rectangle) sits `offset` away from the anchors' point.
struct UiAnchoring {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 size{100, 100};
    Vector2 offset{0, 0};
};

UiBox PlaceInParent(const UiBox& parent, const UiAnchoring& anchoring);

/// Screen pixels per canvas unit for a drawing area of `pixels` and a reference resolution: the width's
/// ratio, the height's, or between them geometrically (`matchHeight` 0: width, 1: height), so that a
/// page keeps its look as the shape of the screen changes. Never 0 for a non-empty area.
float CanvasScale(Vector2 pixels, Vector2 reference, float matchHeight);

}  // namespace platform
