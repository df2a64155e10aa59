// A chest: touched by a character it opens, and as its lid opens it spills a burst of physical coins.
#pragma once

#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"
#include "world/collectables/collectable.hpp"

namespace platform {
class ParticleSystem;
class Transform;
}  // namespace platform

namespace Tolvane::Collectables {

class CoinRigidbody2D;

class Chest : public Collectable {
public:
    /// How long a spilled coin cannot touch the character that opened the chest, in seconds of game time.
    static constexpr float IGNORE_COLLISION_TIME = 0.3f;
    static constexpr const char* OPEN_PARAMETER = "Open";

    /// Raised as the lid opens, with the number of coins drawn; the trace reads it as "Chest.Open".
    platform::Event<int> OnOpen{"Chest.Open", this};

    platform::SpriteRenderer* SpriteRenderer() const override { return m_SpriteRenderer.Get(); }
    platform::Collider2D* Collider2D() const override { return m_Collider2D.Get(); }
    platform::Animator* Animator() const override { return m_Animator.Get(); }
    bool UseTriggerEntry() const override { return m_UseTriggerEntry; }
    void SetUseTriggerEntry(bool useTriggerEntry) override { m_UseTriggerEntry = useTriggerEntry; }

    virtual int MinimumCoins() const { return m_MinimumCoins; }
    virtual int MaximumCoins() const { return m_MaximumCoins; }
    virtual Collectables::CoinRigidbody2D* CoinRigidbody2D() const { return m_CoinRigidbody2D.Get(); }
    virtual platform::Transform* SpawnPoint() const { return m_SpawnPoint.Get(); }
    virtual platform::ParticleSystem* ParticleSystem() const { return m_ParticleSystem.Get(); }
    virtual float RandomForceYMinimum() const { return m_RandomForceYMinimum; }
    virtual void SetRandomForceYMinimum(float value) { m_RandomForceYMinimum = value; }
    virtual float RandomForceYMaximum() const { return m_RandomForceYMaximum; }
    virtual void SetRandomForceYMaximum(float value) { m_RandomForceYMaximum = value; }
    virtual float RandomForceXMinimum() const { return m_RandomForceXMinimum; }
    virtual void SetRandomForceXMinimum(float value) { m_RandomForceXMinimum = value; }
    virtual float RandomForceXMaximum() const { return m_RandomForceXMaximum; }
    virtual void SetRandomForceXMaximum(float value) { m_RandomForceXMaximum = value; }
    /// The character that last touched the chest, or none.
    Characters::Character* CurrentCharacter() const { return m_CurrentCharacter.Get(); }

    /// Opens the lid; the coins come when the opening animation reaches OnChestOpened.
    void Collect() override;
    /// Called by the opening animation as the lid opens: sound, burst, and the spilled coins.
    virtual void OnChestOpened();

    void Describe(platform::Fields& fields) override;

protected:
    void Awake() override;
    void TouchedBy(Characters::Character& character) override;
    /// Keeps the two colliders from touching for IGNORE_COLLISION_TIME, then lets them again.
    virtual platform::Routine IgnoreAndEnableCollision(platform::Collider2D* collider2D1,
                                                       platform::Collider2D* collider2D2);

    platform::Ref<platform::Animator> m_Animator;
    platform::Ref<platform::Collider2D> m_Collider2D;
    platform::Ref<platform::SpriteRenderer> m_SpriteRenderer;
    bool m_UseTriggerEntry = true;
    int m_MinimumCoins = 5;   // inclusive
    int m_MaximumCoins = 10;  // exclusive
    platform::Ref<Collectables::CoinRigidbody2D> m_CoinRigidbody2D;
    platform::Ref<platform::Transform> m_SpawnPoint;
    platform::Ref<platform::ParticleSystem> m_ParticleSystem;
    float m_RandomForceYMinimum = -10;
    float m_RandomForceYMaximum = 10;
    float m_RandomForceXMinimum = -10;
    float m_RandomForceXMaximum = 10;
    platform::Ref<Characters::Character> m_CurrentCharacter;
};

}  // namespace Tolvane::Collectables
