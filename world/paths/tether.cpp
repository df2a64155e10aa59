#include "world/paths/tether.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/core/transform.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::Utilities {
namespace {
// To the bit: the sums below tell a negative zero from a positive one.
bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool Same(platform::Vector2 a, platform::Vector2 b) { return Same(a.x, b.x) && Same(a.y, b.y); }
}  // namespace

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
    // A mace waiting at a point, or hanging still, gives the same ends frame after frame: the angle and
    // the stretch they make are kept rather than worked out again.
    if (!m_reached || !Same(from.XY(), m_from) || !Same(to.XY(), m_to) || !Same(m_Length, m_reachedLength)) {
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        m_reached = true;
        m_from = from.XY();
        m_to = to.XY();
        m_reachedLength = m_Length;
        m_distance = distance;
        if (!(distance <= 0)) {
            // The angle that turns local +y onto the anchor's direction, counter-clockwise positive.
            constexpr float kDegrees = 57.29577951308232f;
            m_angle = std::atan2(-dx, dy) * kDegrees;
            m_stretch = distance / m_Length;
        }
    }
    if (m_distance <= 0) return;
    const float angle = m_angle;
    if (self.Rotation() != angle) self.SetRotation(angle);
    const platform::Vector3 scale = self.LocalScale();
    const float stretch = m_stretch;
    if (scale.y != stretch) self.SetLocalScale({scale.x, stretch, scale.z});
}

}  // namespace Tolvane::Utilities
