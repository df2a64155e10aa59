#include "world/enemies/eye.hpp"

#include "characters/character.hpp"
#include "platform/core/layers.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::Enemies {

void Eye::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Radius", m_Radius);
    f.Field("m_Pupil", m_Pupil, platform::Required);
    f.Field("m_Eyelid", m_Eyelid);
    f.Field("m_MaximumDistance", m_MaximumDistance);
    f.Field("m_LatestCharacter", m_LatestCharacter);
    f.Field("m_InitialPosition", m_InitialPosition);
    f.Field("m_Speed", m_Speed);
    f.Field("m_DeadSpeed", m_DeadSpeed);
    f.Field("m_DeadPosition", m_DeadPosition);
}

void Eye::Awake() {
    m_characterMask = platform::Layers::GetMask({CHARACTERS_LAYER});
    // Room for both characters and more, made with the copy rather than the first time a character
    // comes near it.
    m_found.reserve(kExpectedFinds);
}

platform::Vector3 Eye::DetectionCentre() const {
    const platform::Transform* body = transform().Parent();
    return body ? body->Position() : transform().Position();
}

void Eye::Update() {
    const platform::Vector3 centre = DetectionCentre();
    // The query only ever names a character for the eye to keep. When every collider it could list is
    // the kept one's, or carries none, it would name no other: the kept one stands without asking.
    if (m_near.MayShowOtherCircle(gameObject().scene(), {centre.x, centre.y}, m_MaximumDistance, m_characterMask,
                                   m_LatestCharacter.Get())) {
        platform::Physics2D::OverlapCircle({centre.x, centre.y}, m_MaximumDistance, m_found, m_characterMask);
        // The last character the query returns wins; with none, the one seen before stays.
        for (const platform::Collider2D* c : m_found) {
            if (auto* character = c->gameObject().GetComponent<Characters::Character>()) m_LatestCharacter = character;
        }
    }
    SetupPupil();
}

void Eye::SetupPupil() {
    const Characters::Character* character = m_LatestCharacter.Get();
    platform::Transform* pupil = m_Pupil.Get();
    if (!character || !pupil) return;
    const platform::Vector3 target = character->transform().Position();
    platform::Vector3 offset = target - pupil->Position();
    float step = m_Speed;
    if (character->IsDead()) {
        offset = m_DeadPosition;
        step = m_DeadSpeed;
    } else if (platform::Distance(target, DetectionCentre()) > m_MaximumDistance) {
        offset = m_InitialPosition;  // exactly at the limit still follows
    }
    offset = platform::ClampMagnitude(offset, m_Radius);
    m_PupilDestination = transform().Position() + offset;
    pupil->SetPosition(platform::MoveTowards(pupil->Position(), m_PupilDestination, step));
}

}  // namespace Tolvane::Enemies
