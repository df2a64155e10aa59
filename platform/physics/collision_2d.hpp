// The record of a contact between two colliders, as handed to OnCollisionEnter2D/Stay2D/Exit2D for the
// call alone: nothing is destroyed while messages go out (destruction waits for the end of the frame),
// so it names its colliders and bodies by plain pointers, taken as it is handed over.
//
// Normals point FROM the other collider TOWARDS the receiver: a box landing on the ground reads (0, 1),
// the ground reads (0, -1) for the same contact.
#pragma once

#include <array>
#include <span>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace platform {

class Collider2D;
class GameObject;
class Rigidbody2D;

namespace physics_detail {
class World;
}

struct ContactPoint2D {
    Vector2 point;
    /// From the other collider towards the receiver.
    Vector2 normal;
    /// Negative while the shapes overlap.
    float separation = 0;
};

class Collision2D {
public:
    Collision2D() = default;
    // Read within the handler only: a copy kept past it could name what is gone.
    Collision2D(const Collision2D&) = delete;
    Collision2D& operator=(const Collision2D&) = delete;

    /// The other collider. On an exit caused by its destruction it reads none, and so does gameObject().
    Collider2D* collider() const { return m_collider; }
    /// The receiver's own collider (a child's collider when the message goes to its body's object).
    Collider2D* otherCollider() const { return m_otherCollider; }
    /// The other collider's body; none for a static collider.
    Rigidbody2D* rigidbody() const { return m_rigidbody; }
    Rigidbody2D* otherRigidbody() const { return m_otherRigidbody; }
    /// The other collider's object.
    GameObject* gameObject() const;

    /// At most two points. An exit carries none.
    std::span<const ContactPoint2D> Contacts() const { return {m_contacts.data(), m_contactCount}; }
    std::size_t ContactCount() const { return m_contactCount; }
    const ContactPoint2D& GetContact(std::size_t i) const { return m_contacts.at(i); }
    /// The other body's velocity minus the receiver's: (0, 5) for a box landing at 5 units/s.
    Vector2 RelativeVelocity() const { return m_relativeVelocity; }

private:
    friend class physics_detail::World;

    Collider2D* m_collider = nullptr;
    Collider2D* m_otherCollider = nullptr;
    Rigidbody2D* m_rigidbody = nullptr;
    Rigidbody2D* m_otherRigidbody = nullptr;
    std::array<ContactPoint2D, 2> m_contacts{};
    std::size_t m_contactCount = 0;
    Vector2 m_relativeVelocity;
};

}  // namespace platform
