/*
 * Turns the physics of a character's seven body parts on or off together. SetActive sets its flag
 * and the parts first and raises the event last, so listeners find the switch complete. The eyes
 * take no part in it and are just handed out.
 */
#include "characters/skeleton.hpp"

#include "platform/core/game_object.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane {

void Skeleton::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Body", m_Body, platform::Required);
    f.Field("m_RightFoot", m_RightFoot, platform::Required);
    f.Field("m_LeftFoot", m_LeftFoot, platform::Required);
    f.Field("m_RightHand", m_RightHand, platform::Required);
    f.Field("m_LeftHand", m_LeftHand, platform::Required);
    f.Field("m_RightArm", m_RightArm, platform::Required);
    f.Field("m_LeftArm", m_LeftArm, platform::Required);
    f.Field("m_LeftEye", m_LeftEye, platform::Required);
    f.Field("m_RightEye", m_RightEye, platform::Required);
}

void Skeleton::SetActive(bool active, platform::Vector2 velocity) {
    // Resetting a character whose ragdoll is off ends here, with no velocity written and no event
    // raised.
    if (active == m_IsActive) return;
    if (!active) m_Body->SetVelocity(velocity);
    m_IsActive = active;
    for (auto* part : {&m_Body, &m_RightFoot, &m_LeftFoot, &m_RightHand, &m_LeftHand, &m_RightArm, &m_LeftArm}) {
        (*part)->SetSimulated(active);
        // The ragdoll carries on with the runner's momentum instead of dropping dead still.
        if (active) (*part)->SetVelocity(velocity);
    }
    OnActiveChanged.Raise(active);
}

}  // namespace Tolvane
