/*
 * Kills a living character in contact with the spike and ties its ragdoll's left hand to the
 * spike's joint. Awake saves the body the joint began with, Kill swaps in the hand, and Release
 * puts the saved body back once the ragdoll goes inactive or another takes its place.
 */
#include "world/enemies/spike.hpp"

#include "audio/audio_manager.hpp"
#include "characters/character.hpp"
#include "characters/skeleton.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/physics/fixed_joint_2d.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::Enemies {

void Spike::Describe(platform::Fields& f) {
    Enemy::Describe(f);
    f.Field("m_Collider2D", m_Collider2D);
    f.Field("m_FixedJoint2D", m_FixedJoint2D, platform::Required);
}

void Spike::Awake() { m_authoredBody = m_FixedJoint2D->ConnectedBody(); }

void Spike::OnDestroy() {
    if (Skeleton* pinned = m_pinned.Get()) pinned->OnActiveChanged.Unsubscribe({this, &Spike::Skeleton_OnActiveChanged});
}

void Spike::OnCollisionStay2D(const platform::Collision2D& collision) {
    Characters::Character* victim = FindVictim(collision.collider());
    // Stay callbacks repeat while the contact lasts, so the dead check keeps one death from being
    // killed again and again.
    if (victim && !victim->IsDead()) Kill(*victim);
}

void Spike::Kill(Characters::Character& target) {
    TraceKill(target);
    target.Die(true);
    Skeleton* skeleton = target.GetComponent<Skeleton>();
    if (platform::Rigidbody2D* hand = skeleton ? skeleton->LeftHand() : nullptr) {
        // A skeleton already pinned keeps its one subscription. For a different one the old is let
        // go first, so the handler is subscribed only to the skeleton in m_pinned.
        if (m_pinned.Get() != skeleton) {
            Release();
            skeleton->OnActiveChanged.Subscribe({this, &Spike::Skeleton_OnActiveChanged});
            m_pinned = skeleton;
        }
        m_FixedJoint2D->SetConnectedBody(hand);
    }
    if (AudioManager* audio = AudioManager::Singleton()) audio->PlaySpikeSound(transform().Position());
}

void Spike::Skeleton_OnActiveChanged(bool active) {
    if (!active) Release();
}

void Spike::Release() {
    Skeleton* pinned = m_pinned.Get();
    if (!pinned) return;
    pinned->OnActiveChanged.Unsubscribe({this, &Spike::Skeleton_OnActiveChanged});
    m_pinned = nullptr;
    m_FixedJoint2D->SetConnectedBody(m_authoredBody.Get());
}

}  // namespace Tolvane::Enemies
