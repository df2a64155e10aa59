// The bookkeeping that ties a scene object to its Box2D body; components embed it, the world reads it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/math.hpp"
#include "platform/core/transform_watcher.hpp"

class b2Body;
class b2Fixture;
class b2Joint;

namespace platform {

class Collider2D;
class Rigidbody2D;
class Transform;

namespace physics_detail {

class World;

inline constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

/// One Box2D body: a Rigidbody2D's, or the static body of a collider with no Rigidbody2D above it. It
/// watches its transform, so that a step looks only at the bodies whose transforms were written to.
struct BodySlot final : TransformWatcher {
    void TransformChanged() override;

    b2Body* body = nullptr;            // owned by the world
    Transform* transform = nullptr;    // the pose is read from and written to it
    Rigidbody2D* rigidbody = nullptr;  // none for a collider's own static body
    Collider2D* collider = nullptr;    // the owner of an own static body
    std::uint64_t version = 0;         // the transform's version when we last read or wrote it
    Vector3 scale{1, 1, 1};            // the lossy scale the shapes were built with
    Transform* parent = nullptr;       // the parent when the bodies were last put in order
    int depth = 0;
    std::uint64_t serial = 0;          // creation order, so that ordering is stable
    std::size_t index = kNoIndex;      // in the world's list of bodies
    std::size_t moverIndex = kNoIndex; // in the world's list of Rigidbody2Ds' bodies, when it is one
    bool enabled = false;              // the body's own flag, kept here so a step's checks need not visit it
    World* world = nullptr;            // while in a world's list of bodies
    bool queued = false;               // in the world's list of bodies to look at before the next step
};

/// Watches the transform of a collider on a child of its body's object: a change there may move the
/// collider on its body, or to another body.
struct ColliderMoves final : TransformWatcher {
    void TransformChanged() override;
    Collider2D* collider = nullptr;
    World* world = nullptr;  // while the collider is attached
    bool queued = false;
};

}  // namespace physics_detail
}  // namespace platform
