#include "world/enemies/saw.hpp"

#include <cmath>

#include "characters/character.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::Enemies {

void Saw::Describe(platform::Fields& f) {
    Enemy::Describe(f);
    f.Field("m_Collider2D", m_Collider2D);
    f.Field("targetRotation", targetRotation);
    f.Field("m_Speed", m_Speed);
    f.Field("m_RotateClockwise", m_RotateClockwise);
    f.Field("m_DefaultSound", m_DefaultSound);
    f.Field("m_SawingSound", m_SawingSound);
    f.Field("m_AudioSource", m_AudioSource, platform::Required);
}

void Saw::Start() {
    if (!targetRotation) targetRotation = &transform();
}

void Saw::Update() {
    platform::Transform* target = targetRotation.Get();
    if (!target) return;  // the spun object was destroyed
    // The world angle is summed here as the transform sums it, so that the spun object's world pose is
    // not worked out every frame just to be read back: only drawing needs it, and only on screen.
    const platform::Transform* parent = target->Parent();
    const float up = parent ? parent->Rotation() : 0.0f;
    const float world = parent ? target->LocalRotation() + up : target->LocalRotation();
    // Read back as an angle within one turn, so that a saw spinning for hours keeps its step exact.
    // An angle already within it is its own remainder: fmod is exact, so only the others need the call.
    float angle = world >= 0.0f && world < 360.0f ? world : std::fmod(world, 360.0f);
    if (angle < 0) angle += 360.0f;
    const float turned = m_RotateClockwise ? angle - m_Speed : angle + m_Speed;
    target->SetLocalRotation(parent ? turned - up : turned);
}

void Saw::Kill(Characters::Character& target) {
    TraceKill(target);
    target.Die(true);
}

void Saw::OnCollisionEnter2D(const platform::Collision2D& collision) {
    if (Characters::Character* victim = FindVictim(collision.collider())) Kill(*victim);
}

void Saw::OnCollisionStay2D(const platform::Collision2D& collision) {
    if (!IsPlayer(collision.collider())) return;
    platform::AudioSource& audio = *m_AudioSource;
    // The clip switches in one step and starts in the next.
    if (audio.Clip() != m_SawingSound.Get()) {
        audio.SetClip(m_SawingSound.Get());
        return;
    }
    if (!audio.IsPlaying()) audio.Play();
}

void Saw::OnCollisionExit2D(const platform::Collision2D& collision) {
    if (!IsPlayer(collision.collider())) return;
    platform::AudioSource& audio = *m_AudioSource;
    if (audio.Clip() != m_DefaultSound.Get()) audio.SetClip(m_DefaultSound.Get());
    audio.Play();
}

}  // namespace Tolvane::Enemies
