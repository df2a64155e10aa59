// A chain or rope drawn from a moving object to a fixed anchor: turned towards the anchor and
// stretched to reach it every frame, so a swinging or dropping mace always hangs from its beam.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace platform {
class Transform;
}

namespace Tolvane::Utilities {

/// On a child of the moving object, whose picture runs from its origin up its local y by m_Length.
/// After every Update (the follower has moved), its local y is turned to the anchor and its y scale
/// set to the distance over m_Length. An anchor at the object's own place leaves it as it is.
class Tether : public platform::Component {
public:
    float Length() const { return m_Length; }

    void Describe(platform::Fields& fields) override;
    void Start() override;
    void LateUpdate() override;

private:
    void Reach();

    platform::Ref<platform::Transform> m_Anchor;
    float m_Length = 1;

    // The ends last reached between, and what they made.
    bool m_reached = false;
    platform::Vector2 m_from, m_to;
    float m_reachedLength = 0;
    float m_distance = 0;
    float m_angle = 0;
    float m_stretch = 1;
};

}  // namespace Tolvane::Utilities
