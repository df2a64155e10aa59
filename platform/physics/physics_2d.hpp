// The 2D physics service: fixed steps over Box2D, contact messages, layer filtering and world queries.
//
// Messages go out after each step, once the world is unlocked, so handlers may create, destroy, enable,
// disable and move bodies freely. A collider's messages go to every live component of the collider's
// object and, when the collider sits on a child of its body's object, also to the body's object.
// OnCollisionStay2D comes every step while two colliders touch, from the step after the enter, as long as
// one of the two bodies is awake. Exits caused outside a step (a collider disabled or destroyed) are
// delivered at the start of the next Simulate.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/physics/fixed_joint_2d.hpp"
#include "platform/physics/ray_neighbourhood.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace platform {

/// What a ray met; the collider is held as `Handle`.
template <class Handle>
struct BasicRaycastHit2D {
    Handle collider{};
    Vector2 point;
    /// The surface normal at the hit; the reverse of the ray for a ray that starts inside.
    Vector2 normal;
    float distance = 0;
    /// distance as a share of the ray's length.
    float fraction = 0;

    explicit operator bool() const { return static_cast<bool>(collider); }
};
/// A hit that may be kept: its collider reads none once destroyed.
using RaycastHit2D = BasicRaycastHit2D<Ref<Collider2D>>;
/// A hit with a plain pointer, for a caller that reads it at once, before anything is destroyed, and would
/// rather not count a reference to the collider (a ground check casting every frame).
using RaycastHitNow2D = BasicRaycastHit2D<Collider2D*>;

/// World queries and settings. Queries see triggers too, and only colliders that are in the world (enabled,
/// on a simulated body). Box2D keeps a 1 cm skin around polygons; overlaps count it as part of the shape.
class Physics2D {
public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    /// Rays longer than this are cut to it.
    static constexpr float kMaxRayDistance = 1.0e6f;

    /// The first collider along the ray on a layer of `layerMask`. A ray that starts inside a collider hits
    /// it at distance 0.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = INFINITY,
                                std::uint32_t layerMask = kAllLayers);
    /// Rays of one direction and length from several origins, hits[i] as Raycast from origins[i] finds
    /// it; short ones (a ground check's) share one pass over the world.
    static void Raycasts(std::span<const Vector2> origins, Vector2 direction, float distance,
                         std::span<RaycastHit2D> hits, std::uint32_t layerMask = kAllLayers);
    /// The same, for rays cast from about the same place every frame: what was found near them is kept in
    /// `near`, and looked at alone while it is sure to give the same hits as a search of the world.
    static void Raycasts(std::span<const Vector2> origins, Vector2 direction, float distance,
                         std::span<RaycastHit2D> hits, std::uint32_t layerMask, RayNeighbourhood& near);
    static void Raycasts(std::span<const Vector2> origins, Vector2 direction, float distance,
                         std::span<RaycastHitNow2D> hits, std::uint32_t layerMask, RayNeighbourhood& near);
    /// Every collider whose shape overlaps the circle, each once.
    static std::vector<Ref<Collider2D>> OverlapCircleAll(Vector2 centre, float radius,
                                                         std::uint32_t layerMask = kAllLayers);
    /// Every collider whose shape overlaps the box turned by `angle` degrees, each once.
    static std::vector<Ref<Collider2D>> OverlapBoxAll(Vector2 centre, Vector2 size, float angle,
                                                      std::uint32_t layerMask = kAllLayers);
    /// As above, into `results` (cleared first), so that a query made every frame does not allocate.
    static void OverlapCircle(Vector2 centre, float radius, std::vector<Ref<Collider2D>>& results,
                              std::uint32_t layerMask = kAllLayers);
    static void OverlapBox(Vector2 centre, Vector2 size, float angle, std::vector<Ref<Collider2D>>& results,
                           std::uint32_t layerMask = kAllLayers);
    /// As above, as plain pointers: for a caller that reads them at once, before anything is destroyed,
    /// and would rather not count references to every collider it is shown.
    static void OverlapCircle(Vector2 centre, float radius, std::vector<Collider2D*>& results,
                              std::uint32_t layerMask = kAllLayers);
    static void OverlapBox(Vector2 centre, Vector2 size, float angle, std::vector<Collider2D*>& results,
                           std::uint32_t layerMask = kAllLayers);

    /// Stops (or lets again) two colliders touching. Contacts they have end at the next step.
    static void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b);

    /// The layer collision matrix; every pair collides unless a scene's "physics" section or this says not.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static Vector2 Gravity();
    static void SetGravity(Vector2 gravity);
    /// Gravity (0, -9.81) and every layer colliding with every other. A scene's "physics" section replaces
    /// the settings whole; a scene without one keeps those it finds.
    static void ResetSettings();
};

namespace physics_detail {
class World;
}

/// Steps the world by Time::FixedDeltaTime() as often as the scaled frame time owes (never at time scale 0,
/// at most MaxStepsPerFrame() times a frame). Before each step, bodies whose transform game code moved are
/// teleported; after it, the bodies' poses are written to their transforms and the messages go out.
/// Add it before the scene loads: physics components look for it when they wake.
class Physics2DService final : public Service {
public:
    Physics2DService();
    ~Physics2DService() override;

    /// The physics service of the running engine, or none.
    static Physics2DService* Current();

    void Simulate() override;
    void Shutdown() override;

    /// Fixed steps taken so far.
    std::int64_t StepCount() const;
    /// Bodies in the physics world (each simulated rigidbody, and the static bodies of colliders).
    int BodyCount() const;
    /// Colliders in the physics world, switched-off ones included: more than any query can list.
    std::size_t ColliderCount() const;
    int MaxStepsPerFrame() const { return m_maxSteps; }
    /// Time owed beyond this many steps in one frame is dropped, so that a slow frame does not snowball.
    void SetMaxStepsPerFrame(int steps) { m_maxSteps = steps < 1 ? 1 : steps; }

    /// For the physics components.
    physics_detail::World* GetWorld() const { return m_world.get(); }

private:
    std::unique_ptr<physics_detail::World> m_world;
    double m_owed = 0;
    int m_maxSteps = 4;
};

/// Registers Rigidbody2D, the colliders, FixedJoint2D and the scene section "physics":
/// {"gravity": [x, y], "ignore": [["LayerA", "LayerB"], ...]} (the pairs of layers that do not collide).
void RegisterPhysicsTypes();

}  // namespace platform
