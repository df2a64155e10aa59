#include "world/paths/tether.hpp"

#include <cmath>

#include "platform/core/transform.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::Utilities {

void Tether::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Anchor", m_Anchor, platform::Required);
    f.Field("m_Length", m_Length, platform::Limits{0.01, 1e4});
}

void Tether::Start() { Reach(); }

void Tether::LateUpdate() { Reach(); }

void Tether::Reach() {
    const platform::Transform* anchor = m_Anchor.Get();
    if (!anchor) return;
    platform::Transform& self = transform();
    const platform::Vector3 from = self.Position();
    const platform::Vector3 to = anchor->Position();
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance <= 0) return;
    // The angle that turns local +y onto the anchor's direction, counter-clockwise positive.
    constexpr float kDegrees = 57.29577951308232f;
    const float angle = std::atan2(-dx, dy) * kDegrees;
    if (self.Rotation() != angle) self.SetRotation(angle);
    const platform::Vector3 scale = self.LocalScale();
    const float stretch = distance / m_Length;
    if (scale.y != stretch) self.SetLocalScale({scale.x, stretch, scale.z});
}

}  // namespace Tolvane::Utilities
