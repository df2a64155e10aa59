// What every playable character offers; the rest of the game knows characters only through it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"

namespace platform {
class Animator;
class AudioSource;
class Collider2D;
class ParticleSystem;
class Rigidbody2D;
}  // namespace platform

namespace Tolvane {
class Skeleton;
namespace Utilities {
class GroundCheck;
}

namespace Characters {

class Character : public platform::Component {
public:
    using DeadHandler = platform::Handler<>;

    virtual float MaxRunSpeed() const = 0;
    virtual float RunSmoothTime() const = 0;
    virtual float RunSpeed() const = 0;
    virtual float WalkSpeed() const = 0;
    virtual float JumpStrength() const = 0;
    /// Absolute horizontal and vertical speed measured in the last frame.
    virtual platform::Vector2 Speed() const = 0;
    virtual const std::vector<std::string>& Actions() const = 0;
    virtual std::string CurrentAction() const = 0;
    virtual int CurrentActionIndex() const = 0;
    virtual Utilities::GroundCheck* GroundCheck() const = 0;
    virtual platform::Rigidbody2D* Rigidbody2D() const = 0;
    virtual platform::Collider2D* Collider2D() const = 0;
    virtual platform::Animator* Animator() const = 0;
    virtual platform::ParticleSystem* RunParticleSystem() const = 0;
    virtual platform::ParticleSystem* JumpParticleSystem() const = 0;
    /// Templates that callers copy: the water splash and the blood burst.
    virtual platform::ParticleSystem* WaterParticleSystem() const = 0;
    virtual platform::ParticleSystem* BloodParticleSystem() const = 0;
    virtual Tolvane::Skeleton* Skeleton() const = 0;
    /// True from the moment of death until the next reset.
    virtual bool IsDead() const = 0;
    virtual bool ClosingEye() const = 0;
    virtual bool Guard() const = 0;
    virtual bool Block() const = 0;
    virtual platform::AudioSource* Audio() const = 0;

    /// Listeners of the death, called in subscription order before anything else of the death happens.
    void SubscribeOnDead(DeadHandler handler) { m_OnDead.Subscribe(std::move(handler)); }
    void UnsubscribeOnDead(const DeadHandler& handler) { m_OnDead.Unsubscribe(handler); }

    /// Sets the horizontal motion for this frame.
    virtual void Move(float horizontalAxis) = 0;
    /// Takes off if allowed.
    virtual void Jump() = 0;
    /// Dies without blood; a second call while dead does nothing.
    virtual void Die() = 0;
    virtual void Die(bool blood) = 0;
    virtual void EmitRunParticle() = 0;
    /// Back to the living state where the character stands.
    virtual void Reset() = 0;

    void Describe(platform::Fields& fields) override;

protected:
    /// `traceName` names the death in the headless trace ("ArdoCharacter.OnDead").
    explicit Character(const char* traceName = nullptr) : m_OnDead(traceName, this) {}

    /// Raised by each character's death, before anything else of the death happens.
    platform::Event<> m_OnDead;
};

}  // namespace Characters
}  // namespace Tolvane
