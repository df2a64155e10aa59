/*
 * Casts three rays straight down each frame, from the right edge, centre and left edge of the
 * collider's box, so a character half over a ledge still counts as standing. A hit counts when its
 * collider carries the ground tag. Awake has to look up the layer mask before the first cast.
 */
#include "characters/ground_check.hpp"

#include <iterator>

#include "platform/core/game_object.hpp"
#include "platform/core/layers.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::Utilities {

void GroundCheck::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Collider2D", m_Collider2D, platform::Required);
    f.Field("m_RayDistance", m_RayDistance);
}

void GroundCheck::Awake() {
    m_IsGrounded = false;
    m_groundMask = platform::Layers::GetMask({GROUND_LAYER_NAME});
}

void GroundCheck::Update() {
    // Runs whatever the state of the run, also while the world is frozen.
    const platform::Bounds2D box = m_Collider2D->Bounds();
    const platform::Vector2 centre = box.Center();
    // The rays start at mid-height, so m_RayDistance must exceed half the box: 0.5 under a box 0.8
    // tall reaches 0.1 below the feet.
    const platform::Vector2 origins[] = {{box.max.x, centre.y}, {centre.x, centre.y}, {box.min.x, centre.y}};
    // Read here and dropped: no reference to count.
    platform::RaycastHitNow2D hits[std::size(origins)];
    platform::Physics2D::Raycasts(origins, platform::Vector2::Down(), m_RayDistance, hits, m_groundMask, m_near);
    bool grounded = false;
    for (const platform::RaycastHitNow2D& hit : hits)
        if (hit && hit.collider->gameObject().CompareTag(GROUND_TAG)) grounded = true;
    if (grounded && !m_IsGrounded) OnGrounded.Raise();
    m_IsGrounded = grounded;
}

}  // namespace Tolvane::Utilities
