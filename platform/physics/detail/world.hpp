// The Box2D world behind Physics2DService: bodies, fixtures and joints of the physics components, the
// record of touching pairs, and the messages collected during a step. Only physics .cpp files include it.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/detail/shape_cache.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/physics/ray_neighbourhood.hpp"
#include "platform/physics/view_log.hpp"

namespace platform::physics_detail {

/// Gravity and the layer collision matrix: set by scene data before the world may exist.
struct Settings {
    Vector2 gravity{0, -9.81f};
    std::array<std::uint32_t, 32> collides{};  // per layer, the layers it collides with
    std::uint64_t generation = 1;              // changes with every edit, so the world knows to refilter

    Settings() { collides.fill(0xFFFFFFFFu); }
};
Settings& GlobalSettings();

/// The category bit of an object's layer; an out-of-range layer counts as the default layer.
inline std::uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 1u; }

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(b2Vec2 v) { return {v.x, v.y}; }
inline constexpr float kRadiansPerDegree = 0.017453292519943295f;
inline constexpr float kDegreesPerRadian = 57.29577951308232f;

/// The world of the running engine's physics service, or none (logged once).
World* CurrentWorld();

enum class EventKind : std::uint8_t { Enter, Stay, Exit, Trigger };

/// One message for a pair, kept until delivery; the contact itself may be gone by then.
struct ContactEvent {
    EventKind kind = EventKind::Enter;
    std::uint8_t count = 0;
    Ref<Collider2D> a;
    Ref<Collider2D> b;
    b2Vec2 normal{0, 0};  // from a towards b, as Box2D has it
    std::array<b2Vec2, b2_maxManifoldPoints> points{};
    std::array<float, b2_maxManifoldPoints> separations{};
    b2Vec2 velocityA{0, 0};
    b2Vec2 velocityB{0, 0};
};

/// A non-trigger pair that touches, from BeginContact to EndContact.
struct TouchRecord {
    b2Contact* contact = nullptr;
    bool fresh = true;  // began during the current step: its stays start with the next one
};

/// What the game did to bodies between steps, written down for benchmarks that replay it on a bare copy
/// of the world: each teleport our layer made, and the velocities of the watched bodies (game code sets
/// those on the body itself) as they were when each step began.
struct MotionLog {
    struct Step {
        float dt = 0;
        std::size_t endMove = 0;  // this step's moves end here and begin where the last step's ended
    };
    struct Move {
        const b2Body* body = nullptr;
        bool teleport = false;  // a new pose; otherwise new velocities
        b2Vec2 position{0, 0};
        float angle = 0;
        b2Vec2 linear{0, 0};
        float angular = 0;
    };
    std::vector<const b2Body*> watched;
    std::vector<Step> steps;
    std::vector<Move> moves;
    /// Whether to time b2World::Step itself (two clock reads a step, which the frames timed meanwhile pay).
    bool timeBox2d = false;
    double box2dSeconds = 0;  // spent inside b2World::Step itself, for setting it against the copy's
};

class World final : private b2ContactListener, private b2ContactFilter, private b2DestructionListener {
public:
    World();
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// One fixed step with everything around it: teleports, the step, poses written back, messages.
    void Step(float dt);
    /// Messages of changes made outside a step (colliders taken out of the world).
    void DeliverPending() { Deliver(); }
    /// Brings Box2D up to the scene's poses without a step, for frames that take none (time stopped),
    /// so that queries see objects where game code put them.
    void Sync() { BeforeStep(); }
    std::int64_t StepCount() const { return m_stepCount; }
    /// Colliders that have woken and not yet gone: no query can list more.
    std::size_t ColliderCount() const { return m_colliders.size(); }
    /// Whether every body and collider whose transform moved since the world last looked waits to be looked
    /// at before the next step: what a step would miss if it looked only at those. For tests.
    bool WatchesEveryMove() const;
    /// The bare Box2D world, for benchmarks that set our layer against it.
    b2World& Box2DWorld() { return m_world; }
    /// Writes down what is done to bodies from now on into `log` (none stops it); kept by the caller.
    void RecordMotion(MotionLog* log) { m_motion = log; }
    /// Whether colliders with the outline and placement of one built before take its pieces (on unless
    /// switched off, for tests that set both ways against each other).
    void ShareShapes(bool share) { m_shareShapes = share; }
    /// How many casts were answered from a neighbourhood without searching the world.
    std::size_t NearbyCasts() const { return m_nearbyCasts; }
    /// How many builds took kept pieces instead of splitting their outline.
    std::size_t SharedShapeHits() const { return m_shapeCache.Hits(); }
    /// What a view that looks every frame needs to know of changes since it last looked.
    const ViewLog& Views() const { return m_views; }

    // Rigidbody2D
    void RegisterRigidbody(Rigidbody2D& rb);
    void UnregisterRigidbody(Rigidbody2D& rb);
    /// In or out of the world: live and simulated.
    void UpdateEnabled(Rigidbody2D& rb);
    /// A force was put on a switched-off body: the step's end drops it, as it would if Box2D walked it.
    void ForcedWhileOff(BodySlot& slot);
    void ApplyBodySettings(Rigidbody2D& rb);
    void ApplyMass(Rigidbody2D& rb);

    // Collider2D
    void RegisterCollider(Collider2D& c);
    void UnregisterCollider(Collider2D& c);
    void AttachCollider(Collider2D& c);
    void DetachCollider(Collider2D& c);
    /// Builds the shape again; with `keepContacts`, a shape of the same make is changed in place.
    void RebuildCollider(Collider2D& c, bool keepContacts = true);
    void UpdateMaterial(Collider2D& c);

    // FixedJoint2D
    void RegisterJoint(FixedJoint2D& j);
    void UnregisterJoint(FixedJoint2D& j);
    void CreateJoint(FixedJoint2D& j);
    void DestroyJoint(FixedJoint2D& j);

    // Queries
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, std::uint32_t mask);
    /// With `near`, the candidates found near the rays are kept there, and a later cast within their
    /// region while nothing on the mask was added, removed or moved looks at those alone.
    /// Hits as RaycastHit2D or RaycastHitNow2D.
    template <class Hit>
    void Raycasts(std::span<const Vector2> origins, Vector2 direction, float distance, std::uint32_t mask,
                  std::span<Hit> hits, RayNeighbourhood* near = nullptr);
    void OverlapShape(const b2Shape& shape, const b2Transform& xf, std::uint32_t mask,
                      std::vector<Ref<Collider2D>>& results);
    void OverlapShape(const b2Shape& shape, const b2Transform& xf, std::uint32_t mask,
                      std::vector<Collider2D*>& results);
    /// The attached colliders on the layers of `mask`, into `out`: all that an overlap query on `mask` can
    /// list. False, with `out` empty, when those layers hold too many to walk. Whether one's broad-phase
    /// boxes meet `box`: when not, no query with a shape inside `box` lists it.
    /// (platform/physics/layer_candidates.cpp)
    bool CollidersOnLayers(std::uint32_t mask, std::vector<Collider2D*>& out);
    static bool MayMeet(const Collider2D& c, const b2AABB& box);
    /// This world and the count of its fixture edits, which moves whenever a collider is filed under a
    /// layer or taken off one (after catching up with layer changes).
    std::pair<std::uint64_t, std::uint64_t> Listing();
    void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore);
    /// More than one fixture: a shape split into pieces. (A chain is one fixture of several children.)
    static bool InPieces(const Collider2D& c) { return c.m_fixtures.size() > 1; }
    bool IsIgnored(const Collider2D& a, const Collider2D& b) const;

    /// From the watchers: a body's or a collider's transform moved.
    void Moved(BodySlot& slot);
    void Moved(ColliderMoves& moves);

private:
    // Box2D callbacks. The world is locked in the contact ones: they only record.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

    bool EnsureBody(Rigidbody2D& rb);
    void AdoptColliders(Rigidbody2D& rb, Transform& t);
    void AddSlot(BodySlot& slot);
    void RemoveSlot(BodySlot& slot);
    void Teleport(BodySlot& slot, std::uint64_t version);
    void RebuildFixturesOn(BodySlot& slot);
    template <class Emit>
    void BuildShapes(Collider2D& c, Emit&& emit);
    void CreateFixtures(Collider2D& c);
    bool ReshapeFixtures(Collider2D& c);
    void DestroyFixtures(Collider2D& c);
    void Rehome(Collider2D& c);
    b2Filter FilterFor(const Collider2D& c) const;
    /// Files an attached collider under its layer, or takes it out, for queries that ask for few layers.
    void FileUnderLayer(Collider2D& c);
    void UnfileFromLayer(Collider2D& c);
    /// Catches up with objects that changed layer since last looked: refilters and refiles their colliders.
    void SeeLayerChanges();
    /// The attached colliders on the layers of `mask`, when they are few enough to walk instead of the tree.
    bool FewOnLayers(std::uint32_t mask) const;
    Affine2D PlacementOf(const Collider2D& c, const BodySlot& slot) const;
    b2Body* Ground();
    /// Bodies in order of making (m_nextSerial's), the ground's too.
    std::uint64_t SerialOf(b2Body& body) const;
    /// Puts a switched-off body taken out of Box2D's list back where it stood.
    void ListAgain(b2Body& body);

    void BeforeStep();
    void AfterStep();
    void OrderSlots();
    /// Grows the lists that follow colliders and bodies ahead of need while a piece's worth of them
    /// joins, so that the few a later step brings (a chest's coins) fit.
    void KeepRoom();
    void Deliver();
    void DeliverEvent(const ContactEvent& e);
    void SendCollision(const ContactEvent& e, bool toA);
    void Warn(Collider2D& c, const std::string& what);
    template <class Result>
    void Overlap(const b2Shape& shape, const b2Transform& xf, std::uint32_t mask, std::vector<Result>& results);
    RaycastHit2D LongRaycast(b2Vec2 from, b2Vec2 to, Vector2 d, float distance, std::uint32_t mask);
    /// The counts of changes on the layers of `mask` that a neighbourhood found there must still see to stand.
    struct MaskEdits {
        std::uint64_t layers = 0;
        std::uint64_t movers = 0;  // 0 while no Rigidbody2D's collider is on them
    };
    MaskEdits EditsOn(std::uint32_t mask) const;
    bool Stands(const RayNeighbourhood& near, std::uint32_t mask, const b2AABB& box) const;
    /// Moves the counts a neighbourhood reads: fixtures made, remade or taken away (anywhere), an own static
    /// body moved (on its collider's layer), a Rigidbody2D's body moved, switched or stepped.
    void FixturesEdited() { ++m_fixtureEdits; }
    void MoverEdited() { ++m_moverEdits; }

    b2World m_world;
    const std::uint64_t m_id;  // told apart from a world made later at the same address
    std::uint64_t m_fixtureEdits = 0;
    std::uint64_t m_moverEdits = 0;
    std::array<std::uint64_t, 32> m_layerEdits{};
    /// Attached colliders on Rigidbody2Ds' bodies, by filed layer: bodies a step or a teleport may move.
    std::array<std::uint32_t, 32> m_moversOnLayer{};
    std::size_t m_nearbyCasts = 0;
    b2Body* m_ground = nullptr;
    std::uint64_t m_groundSerial = 0;
    /// Switched-off bodies out of Box2D's list that were given a force since the last step.
    std::vector<BodySlot*> m_forcedWhileOff;
    std::vector<BodySlot*> m_slots;
    /// The Rigidbody2Ds' slots in the order of m_slots: a collider's own body is static and never moves by
    /// itself, so the poses written back after a step are theirs alone.
    std::vector<BodySlot*> m_movers;
    /// Beside m_movers (same index), whether each is switched on: a switched-off body (a ragdoll's bone
    /// while its character runs) is passed over without a visit to its slot.
    std::vector<bool> m_moverOn;
    std::vector<Collider2D*> m_colliders;
    /// What every step checks of each collider, beside m_colliders (same index), packed together so the
    /// check does not visit every collider's own object: most are attached, on their body's object and
    /// never change layer.
    struct ColliderWatch {
        const GameObject* object = nullptr;
        int layer = 0;          // as its fixtures were last filtered
        bool attached = false;  // has fixtures in the world
        bool onChild = false;   // on a child of its body's object
    };
    std::vector<ColliderWatch> m_watch;
    /// Attached colliders by the layer they were filtered with (an unknown layer counts as layer 0).
    std::array<std::vector<Collider2D*>, 32> m_onLayer;
    std::uint64_t m_layerChangesSeen = 0;
    /// Bodies and colliders on children whose transforms changed since last looked at, in no order; each
    /// step looks at them in the order of their lists (m_slots, m_colliders), as a walk of the lists would.
    std::vector<BodySlot*> m_movedSlots;
    std::vector<ColliderMoves*> m_movedColliders;
    std::vector<BodySlot*> m_lookingAtSlots;
    std::vector<ColliderMoves*> m_lookingAtColliders;
    std::vector<FixedJoint2D*> m_joints;
    std::vector<TouchRecord> m_touching;
    std::vector<ContactEvent> m_events;
    std::vector<ContactEvent> m_delivering;
    std::vector<Collider2D*> m_scratchColliders;
    using ColliderPair = std::pair<const Collider2D*, const Collider2D*>;
    // Pairs come and go with every coin a chest spills: their nodes are recycled.
    std::set<ColliderPair, std::less<ColliderPair>, detail::PoolAllocator<ColliderPair>> m_ignored;
    std::uint64_t m_settingsSeen = 0;
    std::uint64_t m_nextSerial = 1;
    std::int64_t m_stepCount = 0;
    std::size_t m_joinedSinceStep = 0;  // colliders registered since the last step
    bool m_orderDirty = true;
    bool m_jointsDirty = false;
    b2Body* m_destroying = nullptr;  // the body DestroyBody is taking away, for SayGoodbye
    MotionLog* m_motion = nullptr;
    ShapeCache m_shapeCache;
    bool m_shareShapes = true;
    Outline m_outline;                          // BuildShapes', reused
    std::vector<b2PolygonShape> m_madeShapes;   // what a build made, for the cache
    ViewLog m_views;
};

}  // namespace platform::physics_detail
