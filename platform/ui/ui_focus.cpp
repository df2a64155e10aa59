/*
 * Picks the next box for moving focus by comparing centres: distance along the direction plus
 * twice the distance across it, lowest score first.
 */
#include "platform/ui/ui_focus.hpp"

#include <cmath>
#include <limits>

namespace platform {

int NearestInDirection(std::span<const UiBox> boxes, int from, Vector2 direction) {
    if (from < 0 || from >= static_cast<int>(boxes.size())) return -1;
    const Vector2 origin = boxes[static_cast<std::size_t>(from)].Centre();
    int best = -1;
    float bestScore = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (static_cast<int>(i) == from) continue;
        const Vector2 c = boxes[i].Centre();
        const float dx = c.x - origin.x, dy = c.y - origin.y;
        const float along = dx * direction.x + dy * direction.y;
        if (along <= 0.5f) continue;
        const float across = std::abs(dx * direction.y - dy * direction.x);
        // Going right, a box 100 straight ahead scores 100 and beats one 60 ahead and 30 aside, at
        // 120. Equal scores keep the lower index.
        const float score = along + 2 * across;
        if (score < bestScore) bestScore = score, best = static_cast<int>(i);
    }
    return best;
}

}  // namespace platform
