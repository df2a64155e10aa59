// The base of every pick-up: a character takes it on trigger entry or on contact begin.
#pragma once

#include "platform/core/component.hpp"

namespace platform {
class Animator;
class Collider2D;
class Collision2D;
class SpriteRenderer;
}  // namespace platform

namespace Tolvane {
namespace Characters {
class Character;
}

namespace Collectables {

/// Its object also carries a sprite renderer, a 2D collider and an animation controller.
class Collectable : public platform::Component {
public:
    /// The animation trigger fired when a pick-up is taken.
    static constexpr const char* COLLECT_TRIGGER = "Collect";

    virtual platform::SpriteRenderer* SpriteRenderer() const = 0;
    /// The collider the pick-up is taken through.
    virtual platform::Collider2D* Collider2D() const = 0;
    virtual platform::Animator* Animator() const = 0;
    /// True: taken on trigger entry; false: on contact begin.
    virtual bool UseTriggerEntry() const = 0;
    virtual void SetUseTriggerEntry(bool useTriggerEntry) = 0;

    // Only a character takes a pick-up, and only at the moment the pick-up listens for; whether the
    // character is dead does not matter.
    void OnTriggerEnter2D(platform::Collider2D& other) override;
    void OnCollisionEnter2D(const platform::Collision2D& collision) override;

    /// Performs the pick-up.
    virtual void Collect() = 0;

protected:
    /// A character touched the pick-up at its pick-up moment.
    virtual void TouchedBy(Characters::Character& character);
};

}  // namespace Collectables
}  // namespace Tolvane
