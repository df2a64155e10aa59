/*
 * Turns frame time into fixed physics steps and puts the world's queries and settings behind
 * static calls. Each query finds the running service's world afresh; with no service, or after
 * Shutdown has dropped the world, it gives an empty answer instead of failing. Settings live
 * outside the world in one global record, so they can be changed while there is no world, and each
 * change raises the record's generation number.
 */
#include "platform/physics/physics_2d.hpp"

#include <cmath>

#include "platform/core/current_service.hpp"
#include "platform/core/layers.hpp"
#include "platform/physics/detail/world.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {
namespace {

using physics_detail::GlobalSettings;
using physics_detail::ToB2;

physics_detail::World* QueryWorld() {
    Physics2DService* service = Physics2DService::Current();
    return service ? service->GetWorld() : nullptr;
}

// Engine::GetService tries a dynamic_cast on every service before ours, and queries come several times a
// frame: the service found last is kept until its destructor forgets it.
CurrentService<Physics2DService> g_current;

bool ValidLayer(int layer) { return layer >= 0 && layer < Layers::kMaxLayers; }

// Keeps the matrix symmetric: ignoring 3 and 5 clears bit 5 of collides[3] and bit 3 of
// collides[5]. Both layers must be in range, since each serves as an index and as a shift; a layer
// may be paired with itself.
void SetLayerPair(physics_detail::Settings& s, int a, int b, bool ignore) {
    const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
    if (ignore) {
        s.collides[ua] &= ~(1u << b);
        s.collides[ub] &= ~(1u << a);
    } else {
        s.collides[ua] |= 1u << b;
        s.collides[ub] |= 1u << a;
    }
}

// {"gravity": [x, y], "ignore": [["A", "B"], ...]}: a scene states its whole matrix.
void ReadPhysicsSection(const Json& section) {
    const JsonReader in(section);
    in.Object("an object with \"gravity\" and \"ignore\"").OnlyKeys({"gravity", "ignore"}, "the physics section");
    // Starts from the defaults, not from the settings in force, and is stored only once the whole
    // section is read: a section without gravity gets the default gravity, and one that fails half
    // way leaves the old settings whole.
    physics_detail::Settings next;
    if (auto gravity = in.Find("gravity")) {
        if (gravity->List("a 2D vector [x, y]") != 2) gravity->Fail("expected a 2D vector [x, y]");
        // A hundred times the earth's pull either way keeps every force Box2D computes finite.
        next.gravity = {gravity->Item(0).Float(-1000, 1000), gravity->Item(1).Float(-1000, 1000)};
    }
    if (auto ignore = in.Find("ignore")) {
        const std::size_t count = ignore->List("a list of [layer, layer] pairs");
        for (std::size_t i = 0; i < count; ++i) {
            const JsonReader pair = ignore->Item(i);
            if (!pair.Value().is_array() || pair.Value().size() != 2) pair.Fail("expected a pair [layer, layer]");
            int layers[2];
            for (std::size_t k = 0; k < 2; ++k) {
                const JsonReader name = pair.Item(k);
                layers[k] = Layers::NameToLayer(name.String());
                if (layers[k] < 0) name.Fail("unknown layer " + Quoted(name.String()));
            }
            SetLayerPair(next, layers[0], layers[1], true);
        }
    }
    // Carries the count on from the old settings, because `next` starts with a default count that
    // could hide the change from a reader comparing generations.
    next.generation = GlobalSettings().generation + 1;
    GlobalSettings() = next;
}

}  // namespace

// ---- Service ----

Physics2DService::Physics2DService() : m_world(std::make_unique<physics_detail::World>()) {}

Physics2DService::~Physics2DService() { g_current.Forget(this); }

Physics2DService* Physics2DService::Current() { return g_current.Find(); }

// m_owed carries frame time not yet stepped. With a fixed step of 0.02 s and at most four steps, a
// frame of 0.05 s takes two and leaves 0.01. A frame of 0.25 s takes four and leaves 0.17, which
// the fmod cuts to 0.01: eight whole steps are dropped, but the place within a step is kept.
void Physics2DService::Simulate() {
    if (!m_world) return;
    // Comes before the test of the step length, so exits waiting from outside a step go out even
    // when nothing is stepped.
    m_world->DeliverPending();
    const double dt = Time::FixedDeltaTime();
    // Written so that NaN is refused too. A step of zero would make the fmod below give NaN, and
    // m_owed would stay NaN from then on.
    if (!(dt > 0)) return;
    m_owed += Time::DeltaTime();
    // Frame times are floats: a frame of exactly one step must not come out a hair short.
    const double due = dt * (1.0 - 1e-4);
    int steps = 0;
    while (m_owed >= due && steps < m_maxSteps) {
        m_owed -= dt;
        m_world->Step(static_cast<float>(dt));
        ++steps;
    }
    if (m_owed >= dt) m_owed = std::fmod(m_owed, dt);
    // The slack in `due` can let a step go when slightly less than dt is owed, which leaves m_owed
    // just below zero; that is forgiven, not charged to the next frame.
    if (m_owed < 0) m_owed = 0;
    // With time stopped, or a frame too short to owe a step, Step is not called and the world is
    // synced on its own.
    if (steps == 0) m_world->Sync();
}

void Physics2DService::Shutdown() { m_world.reset(); }

std::int64_t Physics2DService::StepCount() const { return m_world ? m_world->StepCount() : 0; }
int Physics2DService::BodyCount() const { return m_world ? m_world->Box2DWorld().GetBodyCount() : 0; }
std::size_t Physics2DService::ColliderCount() const { return m_world ? m_world->ColliderCount() : 0; }

// ---- Queries and settings ----

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, std::uint32_t layerMask) {
    physics_detail::World* world = QueryWorld();
    return world ? world->Raycast(origin, direction, distance, layerMask) : RaycastHit2D{};
}

namespace {

// Serves both kinds of hit, and casts with or without a kept neighbourhood (`near` may be null).
// With no world the hits are still overwritten, since a caller reusing its span would otherwise
// read the last cast's results.
template <class Hit>
void CastInto(std::span<const Vector2> origins, Vector2 direction, float distance, std::span<Hit> hits,
              std::uint32_t layerMask, RayNeighbourhood* near) {
    if (physics_detail::World* world = QueryWorld()) {
        world->Raycasts(origins, direction, distance, layerMask, hits, near);
        return;
    }
    for (Hit& hit : hits) hit = {};
}

}  // namespace

void Physics2D::Raycasts(std::span<const Vector2> origins, Vector2 direction, float distance,
                         std::span<RaycastHit2D> hits, std::uint32_t layerMask) {
    CastInto(origins, direction, distance, hits, layerMask, nullptr);
}

void Physics2D::Raycasts(std::span<const Vector2> origins, Vector2 direction, float distance,
                         std::span<RaycastHit2D> hits, std::uint32_t layerMask, RayNeighbourhood& near) {
    CastInto(origins, direction, distance, hits, layerMask, &near);
}

void Physics2D::Raycasts(std::span<const Vector2> origins, Vector2 direction, float distance,
                         std::span<RaycastHitNow2D> hits, std::uint32_t layerMask, RayNeighbourhood& near) {
    CastInto(origins, direction, distance, hits, layerMask, &near);
}

namespace {

// The list is cleared before the tests, so refused input gives no colliders rather than the
// previous answer. A radius of zero is refused, not treated as a point.
template <class Result>
void OverlapCircleInto(Vector2 centre, float radius, std::vector<Result>& results, std::uint32_t layerMask) {
    results.clear();
    physics_detail::World* world = QueryWorld();
    if (!world || !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(radius) || !(radius > 0))
        return;
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform xf;
    xf.Set(ToB2(centre), 0);
    world->OverlapShape(circle, xf, layerMask, results);
}

template <class Result>
void OverlapBoxInto(Vector2 centre, Vector2 size, float angle, std::vector<Result>& results, std::uint32_t layerMask) {
    results.clear();
    physics_detail::World* world = QueryWorld();
    if (!world || !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(angle) ||
        !std::isfinite(size.x) || !std::isfinite(size.y) || !(size.x > 0) || !(size.y > 0))
        return;
    b2PolygonShape box;
    // SetAsBox takes half extents: a size of 4 by 2 becomes 2 by 1 about the box's own origin, and
    // the transform then turns and places it.
    box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
    box.m_radius = 0;  // the box asked for, without Box2D's skin
    b2Transform xf;
    xf.Set(ToB2(centre), angle * physics_detail::kRadiansPerDegree);
    world->OverlapShape(box, xf, layerMask, results);
}

}  // namespace

void Physics2D::OverlapCircle(Vector2 centre, float radius, std::vector<Ref<Collider2D>>& results,
                              std::uint32_t layerMask) {
    OverlapCircleInto(centre, radius, results, layerMask);
}

void Physics2D::OverlapCircle(Vector2 centre, float radius, std::vector<Collider2D*>& results,
                              std::uint32_t layerMask) {
    OverlapCircleInto(centre, radius, results, layerMask);
}

void Physics2D::OverlapBox(Vector2 centre, Vector2 size, float angle, std::vector<Ref<Collider2D>>& results,
                           std::uint32_t layerMask) {
    OverlapBoxInto(centre, size, angle, results, layerMask);
}

void Physics2D::OverlapBox(Vector2 centre, Vector2 size, float angle, std::vector<Collider2D*>& results,
                           std::uint32_t layerMask) {
    OverlapBoxInto(centre, size, angle, results, layerMask);
}

std::vector<Ref<Collider2D>> Physics2D::OverlapCircleAll(Vector2 centre, float radius, std::uint32_t layerMask) {
    std::vector<Ref<Collider2D>> results;
    OverlapCircle(centre, radius, results, layerMask);
    return results;
}

std::vector<Ref<Collider2D>> Physics2D::OverlapBoxAll(Vector2 centre, Vector2 size, float angle,
                                                      std::uint32_t layerMask) {
    std::vector<Ref<Collider2D>> results;
    OverlapBox(centre, size, angle, results, layerMask);
    return results;
}

void Physics2D::IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
    if (physics_detail::World* world = QueryWorld()) world->IgnoreCollision(a, b, ignore);
}

// Ignored pairs belong to the world, unlike the layer matrix: without a world this is false, and
// an IgnoreCollision made then is not recorded.
bool Physics2D::GetIgnoreCollision(const Collider2D& a, const Collider2D& b) {
    physics_detail::World* world = QueryWorld();
    return world && world->IsIgnored(a, b);
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
    physics_detail::Settings& s = GlobalSettings();
    SetLayerPair(s, layerA, layerB, ignore);
    ++s.generation;
}

// A set bit means the pair collides, so the answer is the bit reversed. One side is enough to look
// at because SetLayerPair writes both. A layer out of range reads as not ignored.
bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    return (GlobalSettings().collides[static_cast<std::size_t>(layerA)] & (1u << layerB)) == 0;
}

Vector2 Physics2D::Gravity() { return GlobalSettings().gravity; }

void Physics2D::SetGravity(Vector2 gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) return;
    physics_detail::Settings& s = GlobalSettings();
    s.gravity = gravity;
    ++s.generation;
}

void Physics2D::ResetSettings() {
    // Saved before the assignment below, which puts the default count back; the count must move on
    // from here for the reset to show as a change.
    const std::uint64_t generation = GlobalSettings().generation;
    GlobalSettings() = physics_detail::Settings{};
    GlobalSettings().generation = generation + 1;
}

// ---- Registration ----

void RegisterPhysicsTypes() {
    auto& registry = TypeRegistry::Global();
    registry.Register<Rigidbody2D>("Rigidbody2D");
    registry.Register<BoxCollider2D>("BoxCollider2D");
    registry.Register<CircleCollider2D>("CircleCollider2D");
    registry.Register<PolygonCollider2D>("PolygonCollider2D");
    registry.Register<EdgeCollider2D>("EdgeCollider2D");
    registry.Register<FixedJoint2D>("FixedJoint2D");
    RegisterSceneSection("physics", &ReadPhysicsSection);
}

}  // namespace platform
