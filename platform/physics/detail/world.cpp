#include "platform/physics/detail/world.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <atomic>
#include <chrono>
#include <cmath>
#include <span>
#include <type_traits>
#include <utility>

#include "platform/core/block_pool.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/detail/body_list.hpp"
#include "platform/physics/polygon_split.hpp"

namespace platform::physics_detail {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Handlers may cause more exits (a body switched off); past this many rounds they wait for the next step.
constexpr int kDeliveryRounds = 4;
// Box2D refuses chain points closer than its linear slop; keep a margin for rounding.
constexpr float kMinPointGap = 2.0f * b2_linearSlop;
// Below this, Box2D's polygon centroid and mass asserts fire.
constexpr double kMinTwiceArea = 2.0e-5;
// Past this length a ray's bounds hold too many candidates to test them all; ground checks are far shorter.
constexpr float kOnePassRay = 4.0f;
// Short rays cast together in one pass, at most.
constexpr std::size_t kMaxTogether = 8;
// Colliders joining between two steps that make a piece, not a pick-up: every this many, the lists grow.
constexpr std::size_t kManyJoined = 16;

Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

b2BodyType ToB2(BodyType2D type) {
    switch (type) {
        case BodyType2D::Kinematic: return b2_kinematicBody;
        case BodyType2D::Static: return b2_staticBody;
        case BodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
}

bool Moving(const b2Body* b) { return b->GetType() != b2_staticBody && b->IsAwake(); }

bool SamePlacement(const Affine2D& x, const Affine2D& y) {
    constexpr float e = 1e-5f;
    return std::fabs(x.a - y.a) < e && std::fabs(x.b - y.b) < e && std::fabs(x.c - y.c) < e &&
           std::fabs(x.d - y.d) < e && std::fabs(x.tx - y.tx) < e && std::fabs(x.ty - y.ty) < e;
}

/// The list a layer's colliders are filed in: LayerBit's bit.
std::size_t LayerSlot(int layer) { return layer >= 0 && layer < 32 ? static_cast<std::size_t>(layer) : 0; }

std::uint64_t NextWorldId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

bool SameScale(Vector3 a, Vector3 b) {
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f;
}

std::pair<const Collider2D*, const Collider2D*> PairKey(const Collider2D& a, const Collider2D& b) {
    if (&b < &a) return {&b, &a};
    return {&a, &b};
}

}  // namespace

Settings& GlobalSettings() {
    static Settings settings;
    return settings;
}

World* CurrentWorld() {
    if (Physics2DService* service = Physics2DService::Current(); service && service->GetWorld())
        return service->GetWorld();
    static bool warned = false;
    if (!warned) {
        warned = true;
        Log("physics: the engine has no Physics2DService; Rigidbody2D, colliders and joints do nothing");
    }
    return nullptr;
}

World::World() : m_world(ToB2(GlobalSettings().gravity)), m_id(NextWorldId()) {
    m_world.SetContactListener(this);
    m_world.SetContactFilter(this);
    m_world.SetDestructionListener(this);
    m_settingsSeen = GlobalSettings().generation;
    m_events.reserve(64);
    m_delivering.reserve(64);
    m_touching.reserve(64);
    m_scratchColliders.reserve(8);
}

World::~World() {
    // Components can outlive the world only when the service goes first; they must find nothing then.
    m_world.SetContactListener(nullptr);
    m_world.SetDestructionListener(nullptr);
    for (BodySlot* s : m_slots) {
        // Box2D frees what the shapes of the bodies in its list hold.
        if (s->body) Relist(m_world, *s->body, nullptr);
        s->Unwatch();
        s->world = nullptr;
        s->queued = false;
        s->body = nullptr;
        s->index = kNoIndex;
        if (s->rigidbody) s->rigidbody->m_world = nullptr;
    }
    for (Collider2D* c : m_colliders) {
        c->m_moves.Unwatch();
        c->m_moves.world = nullptr;
        c->m_moves.queued = false;
        c->m_fixtures.clear();
        c->m_slot = nullptr;
        c->m_attached = nullptr;
        c->m_world = nullptr;
        c->m_index = kNoIndex;
    }
    for (FixedJoint2D* j : m_joints) {
        j->m_joint = nullptr;
        j->m_world = nullptr;
        j->m_index = kNoIndex;
    }
}

// ---- Bodies ----

void BodySlot::TransformChanged() {
    if (world) world->Moved(*this);
}

void ColliderMoves::TransformChanged() {
    if (world) world->Moved(*this);
}

void World::Moved(BodySlot& slot) {
    if (ViewLog::Standing(slot.rigidbody, slot.body)) m_views.StandingChanged();
    if (slot.queued) return;
    slot.queued = true;
    m_movedSlots.push_back(&slot);
}

void World::Moved(ColliderMoves& moves) {
    if (const Collider2D* c = moves.collider; c && c->m_slot && ViewLog::Standing(c->m_attached, c->m_slot->body))
        m_views.StandingChanged();
    if (moves.queued) return;
    moves.queued = true;
    m_movedColliders.push_back(&moves);
}

namespace {

// Each is queued once at most, so lists as long as those they come from never grow while a step runs.
template <class T, class From>
void RoomFor(std::vector<T>& queue, std::vector<T>& looking, const std::vector<From>& from) {
    if (queue.capacity() < from.capacity()) queue.reserve(from.capacity());
    if (looking.capacity() < from.capacity()) looking.reserve(from.capacity());
}

template <class T>
void Unqueue(std::vector<T*>& queue, T& item) {
    if (!item.queued) return;
    item.queued = false;
    if (const auto it = std::find(queue.begin(), queue.end(), &item); it != queue.end()) {
        *it = queue.back();
        queue.pop_back();
    }
}

}  // namespace

void World::AddSlot(BodySlot& slot) {
    slot.index = m_slots.size();
    slot.serial = m_nextSerial++;
    m_slots.push_back(&slot);
    m_orderDirty = true;
    RoomFor(m_movedSlots, m_lookingAtSlots, m_slots);
    // Its version was read as the slot was filled: from here on, the transform tells of any change.
    slot.world = this;
    slot.Watch(*slot.transform);
}

void World::RemoveSlot(BodySlot& slot) {
    slot.Unwatch();
    Unqueue(m_movedSlots, slot);
    slot.world = nullptr;
    if (slot.index == kNoIndex || slot.index >= m_slots.size()) return;
    BodySlot* moved = m_slots.back();
    m_slots[slot.index] = moved;
    moved->index = slot.index;
    m_slots.pop_back();
    slot.index = kNoIndex;
    m_orderDirty = true;
}

void World::RegisterRigidbody(Rigidbody2D& rb) {
    rb.m_world = this;
    EnsureBody(rb);
}

bool World::EnsureBody(Rigidbody2D& rb) {
    if (rb.m_slot.body) return true;
    // A body made before Awake would never be destroyed: OnDestroy only follows Awake.
    if (!rb.m_woken || rb.m_world != this) return false;
    Transform& t = rb.transform();
    Vector3 p = t.Position();
    float angle = t.Rotation();
    if (!Finite(p) || !std::isfinite(angle)) {
        Log("Rigidbody2D on '" + rb.gameObject().Name() + "': its transform is not finite; placed at the origin");
        p = {};
        angle = 0;
    }
    b2BodyDef def;
    def.type = ToB2(rb.m_BodyType);
    def.position.Set(p.x, p.y);
    def.angle = angle * kRadiansPerDegree;
    def.enabled = false;
    def.linearVelocity = ToB2(rb.m_velocity);
    def.angularVelocity = rb.m_angularVelocity * kRadiansPerDegree;
    def.gravityScale = std::isfinite(rb.m_GravityScale) ? rb.m_GravityScale : 1.0f;
    def.fixedRotation = rb.m_FreezeRotation;
    def.linearDamping = std::isfinite(rb.m_LinearDamping) ? std::max(0.0f, rb.m_LinearDamping) : 0.0f;
    def.angularDamping = std::isfinite(rb.m_AngularDamping) ? std::max(0.0f, rb.m_AngularDamping) : 0.0f;
    def.bullet = rb.m_ContinuousCollision;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb.m_slot);

    BodySlot& slot = rb.m_slot;
    slot.body = m_world.CreateBody(&def);
    slot.enabled = false;
    slot.transform = &t;
    slot.rigidbody = &rb;
    slot.collider = nullptr;
    slot.version = t.Version();
    slot.scale = t.LossyScale();
    AddSlot(slot);
    m_jointsDirty = true;
    AdoptColliders(rb, t);
    if (rb.m_Mass > 0) ApplyMass(rb);
    UpdateEnabled(rb);
    return true;
}

void World::AdoptColliders(Rigidbody2D& rb, Transform& t) {
    for (const auto& component : t.gameObject().Components()) {
        auto* c = dynamic_cast<Collider2D*>(component.get());
        if (!c || c->m_world != this || !c->m_slot || c->m_attached == &rb) continue;
        if (c->gameObject().GetComponentInParent<Rigidbody2D>() == &rb) Rehome(*c);
    }
    for (Transform* child : t.Children()) AdoptColliders(rb, *child);
}

void World::UnregisterRigidbody(Rigidbody2D& rb) {
    BodySlot& slot = rb.m_slot;
    if (slot.body) {
        // Colliders that stay go to the next body up, or stand alone.
        std::vector<Collider2D*> colliders;
        for (b2Fixture* f = slot.body->GetFixtureList(); f; f = f->GetNext())
            if (Collider2D* c = ColliderOf(f); c && std::find(colliders.begin(), colliders.end(), c) == colliders.end())
                colliders.push_back(c);
        for (Collider2D* c : colliders) DetachCollider(*c);
        std::erase(m_forcedWhileOff, &slot);
        m_views.BodyOff(slot.body);
        m_destroying = slot.body;
        FixturesEdited();
        m_world.DestroyBody(slot.body);
        m_destroying = nullptr;
        slot.body = nullptr;
        RemoveSlot(slot);
        for (Collider2D* c : colliders)
            if (c->IsActiveAndEnabled()) AttachCollider(*c);
    }
    rb.m_world = nullptr;
}

void World::UpdateEnabled(Rigidbody2D& rb) {
    b2Body* body = rb.m_slot.body;
    if (!body) return;
    const bool want = rb.IsActiveAndEnabled() && rb.m_Simulated;
    if (want == body->IsEnabled()) {
        // A body is made switched off and switched on after: one that stays off leaves the list now.
        if (!want) Unlist(m_world, *body);
        return;
    }
    MoverEdited();
    if (want) {
        ListAgain(*body);
        Teleport(rb.m_slot, rb.transform().Version());
        body->SetEnabled(true);
        m_views.BodyOn(body);
    } else {
        body->SetEnabled(false);
        Unlist(m_world, *body);
        m_views.BodyOff(body);
    }
    rb.m_slot.enabled = want;
    // The list is made again before it is read if the order changed since it was made.
    if (const std::size_t i = rb.m_slot.moverIndex; i < m_movers.size() && m_movers[i] == &rb.m_slot) m_moverOn[i] = want;
}

std::uint64_t World::SerialOf(b2Body& body) const {
    if (&body == m_ground) return m_groundSerial;
    return reinterpret_cast<const BodySlot*>(body.GetUserData().pointer)->serial;
}

void World::ListAgain(b2Body& body) {
    // Box2D puts every new body at the head and never reorders, so its list runs from the newest body
    // to the oldest: the body goes back behind the listed ones made after it, where it stood.
    const std::uint64_t serial = SerialOf(body);
    b2Body* after = nullptr;
    for (b2Body* b = m_world.GetBodyList(); b && SerialOf(*b) > serial; b = b->GetNext()) after = b;
    Relist(m_world, body, after);
}

void World::ForcedWhileOff(BodySlot& slot) {
    if (std::find(m_forcedWhileOff.begin(), m_forcedWhileOff.end(), &slot) == m_forcedWhileOff.end())
        m_forcedWhileOff.push_back(&slot);
}

void World::ApplyBodySettings(Rigidbody2D& rb) {
    b2Body* body = rb.m_slot.body;
    if (!body) return;
    MoverEdited();
    if (body->GetType() != ToB2(rb.m_BodyType)) {
        body->SetType(ToB2(rb.m_BodyType));
        m_views.TypeChanged();
    }
    if (std::isfinite(rb.m_GravityScale)) body->SetGravityScale(rb.m_GravityScale);
    body->SetFixedRotation(rb.m_FreezeRotation);
    if (std::isfinite(rb.m_LinearDamping)) body->SetLinearDamping(std::max(0.0f, rb.m_LinearDamping));
    if (std::isfinite(rb.m_AngularDamping)) body->SetAngularDamping(std::max(0.0f, rb.m_AngularDamping));
    body->SetBullet(rb.m_ContinuousCollision);
    ApplyMass(rb);
    body->SetAwake(true);
}

void World::ApplyMass(Rigidbody2D& rb) {
    b2Body* body = rb.m_slot.body;
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ResetMassData();
    if (!(rb.m_Mass > 0) || !std::isfinite(rb.m_Mass)) return;
    b2MassData mass;
    body->GetMassData(&mass);
    // Inertia grows with mass for the same shapes.
    if (mass.mass > 0) mass.I *= rb.m_Mass / mass.mass;
    mass.mass = rb.m_Mass;
    body->SetMassData(&mass);
}

void World::Teleport(BodySlot& slot, std::uint64_t version) {
    if (ViewLog::Standing(slot.rigidbody, slot.body)) m_views.StandingChanged();
    Transform& t = *slot.transform;
    const Vector3 p = t.Position();
    const float angle = t.Rotation();
    if (slot.rigidbody) MoverEdited();
    else ++m_layerEdits[LayerSlot(slot.collider->m_layer)];
    if (Finite(p) && std::isfinite(angle)) {
        slot.body->SetTransform({p.x, p.y}, angle * kRadiansPerDegree);
        if (m_motion) m_motion->moves.push_back({slot.body, true, slot.body->GetPosition(), slot.body->GetAngle()});
    }
    slot.body->SetAwake(true);
    slot.version = version;
    if (const Vector3 s = t.LossyScale(); !SameScale(s, slot.scale)) {
        slot.scale = s;
        RebuildFixturesOn(slot);
    }
    // A lone collider moved under a Rigidbody2D joins it (after the loop over bodies).
    if (slot.collider && slot.collider->gameObject().GetComponentInParent<Rigidbody2D>())
        m_scratchColliders.push_back(slot.collider);
}

void World::RebuildFixturesOn(BodySlot& slot) {
    std::vector<Collider2D*> colliders;
    for (b2Fixture* f = slot.body->GetFixtureList(); f; f = f->GetNext())
        if (Collider2D* c = ColliderOf(f); c && std::find(colliders.begin(), colliders.end(), c) == colliders.end())
            colliders.push_back(c);
    for (Collider2D* c : colliders) RebuildCollider(*c);
}

b2Body* World::Ground() {
    if (!m_ground) {
        b2BodyDef def;
        m_ground = m_world.CreateBody(&def);
        m_groundSerial = m_nextSerial++;
    }
    return m_ground;
}

// ---- Colliders ----

void World::RegisterCollider(Collider2D& c) {
    c.m_world = this;
    c.m_index = m_colliders.size();
    m_colliders.push_back(&c);
    m_watch.push_back({&c.gameObject()});
    RoomFor(m_movedColliders, m_lookingAtColliders, m_colliders);
    // Checked along the way, not once the batch is done: what joins after the last check still fits.
    if (++m_joinedSinceStep % kManyJoined == 0) KeepRoom();
}

void World::KeepRoom() {
    using detail::KeepRoom;
    KeepRoom(m_colliders);
    KeepRoom(m_watch);
    for (auto& filed : m_onLayer) KeepRoom(filed);
    KeepRoom(m_slots);
    // Every mover has a slot, and the list is made again in full when the order changes.
    if (m_movers.capacity() < m_slots.capacity()) m_movers.reserve(m_slots.capacity());
    if (m_moverOn.capacity() < m_slots.capacity()) m_moverOn.reserve(m_slots.capacity());
    m_views.KeepRoom(m_slots.capacity());
    KeepRoom(m_touching);
    KeepRoom(m_events);
    KeepRoom(m_delivering);
    KeepRoom(m_scratchColliders);
    RoomFor(m_movedSlots, m_lookingAtSlots, m_slots);
    RoomFor(m_movedColliders, m_lookingAtColliders, m_colliders);
}

void World::UnregisterCollider(Collider2D& c) {
    DetachCollider(c);
    std::erase_if(m_ignored, [&c](const auto& pair) { return pair.first == &c || pair.second == &c; });
    std::erase(m_scratchColliders, &c);
    if (c.m_index < m_colliders.size()) {
        Collider2D* moved = m_colliders.back();
        m_colliders[c.m_index] = moved;
        m_watch[c.m_index] = m_watch.back();
        moved->m_index = c.m_index;
        m_colliders.pop_back();
        m_watch.pop_back();
    }
    c.m_index = kNoIndex;
    c.m_world = nullptr;
}

void World::AttachCollider(Collider2D& c) {
    if (c.m_slot) return;
    Rigidbody2D* rb = c.gameObject().GetComponentInParent<Rigidbody2D>();
    if (rb && rb->m_world == this && EnsureBody(*rb)) {
        c.m_attached = rb;
        c.m_slot = &rb->m_slot;
    } else {
        // No body above (or one not awake yet, which adopts this collider when it wakes): stand alone.
        BodySlot& slot = c.m_ownSlot;
        Transform& t = c.transform();
        Vector3 p = t.Position();
        float angle = t.Rotation();
        if (!Finite(p) || !std::isfinite(angle)) {
            Warn(c, "its transform is not finite; placed at the origin");
            p = {};
            angle = 0;
        }
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(p.x, p.y);
        def.angle = angle * kRadiansPerDegree;
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(&slot);
        slot.body = m_world.CreateBody(&def);
        slot.enabled = true;
        slot.transform = &t;
        slot.rigidbody = nullptr;
        slot.collider = &c;
        slot.version = t.Version();
        slot.scale = t.LossyScale();
        AddSlot(slot);
        c.m_attached = nullptr;
        c.m_slot = &slot;
    }
    c.m_onChild = &c.gameObject() != &c.m_slot->transform->gameObject();
    if (c.m_onChild) {
        c.m_moves.collider = &c;
        c.m_moves.world = this;
        c.m_moves.Watch(c.transform());  // its version is read below
    }
    c.m_layer = c.gameObject().Layer();
    if (c.m_index < m_watch.size()) m_watch[c.m_index] = {&c.gameObject(), c.m_layer, true, c.m_onChild};
    FileUnderLayer(c);
    c.m_seenVersion = c.transform().Version();
    CreateFixtures(c);
    if (c.m_attached && c.m_attached->m_Mass > 0) ApplyMass(*c.m_attached);
}

void World::DetachCollider(Collider2D& c) {
    if (!c.m_slot) return;
    c.m_moves.Unwatch();
    Unqueue(m_movedColliders, c.m_moves);
    c.m_moves.world = nullptr;
    UnfileFromLayer(c);
    DestroyFixtures(c);
    if (c.m_slot == &c.m_ownSlot) {
        if (c.m_ownSlot.body) FixturesEdited(), m_world.DestroyBody(c.m_ownSlot.body);
        c.m_ownSlot.body = nullptr;
        RemoveSlot(c.m_ownSlot);
    } else if (c.m_attached && c.m_attached->m_Mass > 0) {
        ApplyMass(*c.m_attached);
    }
    c.m_slot = nullptr;
    c.m_attached = nullptr;
    if (c.m_index < m_watch.size()) m_watch[c.m_index].attached = false;
}

void World::FileUnderLayer(Collider2D& c) {
    FixturesEdited();
    m_onLayer[LayerSlot(c.m_layer)].push_back(&c);
    if (c.m_slot->rigidbody) ++m_moversOnLayer[LayerSlot(c.m_layer)];
}

void World::UnfileFromLayer(Collider2D& c) {
    FixturesEdited();
    if (c.m_slot->rigidbody) --m_moversOnLayer[LayerSlot(c.m_layer)];
    auto& filed = m_onLayer[LayerSlot(c.m_layer)];
    if (const auto it = std::find(filed.begin(), filed.end(), &c); it != filed.end()) {
        *it = filed.back();
        filed.pop_back();
    }
}

void World::SeeLayerChanges() {
    const std::uint64_t changes = GameObject::LayerChanges();
    if (changes == m_layerChangesSeen) return;
    m_layerChangesSeen = changes;
    for (std::size_t i = 0; i < m_colliders.size(); ++i) {
        ColliderWatch& w = m_watch[i];
        if (!w.attached) continue;
        const int layer = w.object->Layer();
        if (layer == w.layer) continue;
        Collider2D& c = *m_colliders[i];
        UnfileFromLayer(c);
        w.layer = c.m_layer = layer;
        FileUnderLayer(c);
        for (b2Fixture* f : c.m_fixtures) f->Refilter();
    }
}

bool World::FewOnLayers(std::uint32_t mask) const {
    // Past this many, the broad phase's tree finds what is near sooner than a walk over them all.
    constexpr std::size_t kFew = 16;
    std::size_t count = 0;
    for (std::uint32_t left = mask; left != 0; left &= left - 1) {
        count += m_onLayer[static_cast<std::size_t>(std::countr_zero(left))].size();
        if (count > kFew) return false;
    }
    return true;
}

void World::Rehome(Collider2D& c) {
    DetachCollider(c);
    if (c.IsActiveAndEnabled()) AttachCollider(c);
}

void World::RebuildCollider(Collider2D& c, bool keepContacts) {
    if (!c.m_slot) return;
    m_views.FixturesChanged(ViewLog::Standing(c.m_attached, c.m_slot->body));
    if (!keepContacts || c.m_fixtures.empty() || !ReshapeFixtures(c)) {
        DestroyFixtures(c);
        CreateFixtures(c);
    }
    if (c.m_attached && c.m_attached->m_Mass > 0) ApplyMass(*c.m_attached);
}

void World::UpdateMaterial(Collider2D& c) {
    for (b2Fixture* f : c.m_fixtures) {
        f->SetFriction(std::isfinite(c.m_Friction) ? std::max(0.0f, c.m_Friction) : 0.0f);
        f->SetRestitution(std::isfinite(c.m_Bounciness) ? std::max(0.0f, c.m_Bounciness) : 0.0f);
        f->SetDensity(std::isfinite(c.m_Density) ? std::max(0.0f, c.m_Density) : 0.0f);
    }
    if (c.m_attached) ApplyMass(*c.m_attached);
}

void World::DestroyFixtures(Collider2D& c) {
    FixturesEdited();
    if (c.m_slot && !c.m_fixtures.empty()) m_views.FixturesGone(ViewLog::Standing(c.m_attached, c.m_slot->body), &c);
    if (c.m_slot && c.m_slot->body)
        for (b2Fixture* f : c.m_fixtures) c.m_slot->body->DestroyFixture(f);
    c.m_fixtures.clear();
}

Affine2D World::PlacementOf(const Collider2D& c, const BodySlot& slot) const {
    const Transform& body = *slot.transform;
    const Affine2D frame = Affine2D::Compose(body.Position(), body.Rotation(), Vector3::One());
    return frame.Inverse() * c.transform().LocalToWorld();
}

void World::Warn(Collider2D& c, const std::string& what) {
    if (c.m_warned) return;
    c.m_warned = true;
    Log(TypeNameOf(typeid(c)) + " on '" + c.gameObject().Name() + "': " + what);
}

template <class Emit>
void World::BuildShapes(Collider2D& c, Emit&& emit) {
    // One outline kept by the world, its points' storage reused: BuildShapes does not run inside itself.
    std::vector<Vector2> outlinePoints = std::move(m_outline.points);
    outlinePoints.clear();
    m_outline = Outline{};
    m_outline.points = std::move(outlinePoints);
    const Outline& outline = m_outline;
    c.GetOutline(m_outline);
    const Affine2D m = PlacementOf(c, *c.m_slot);
    c.m_placement = m;
    auto place = [&m](Vector2 p) {
        const Vector3 w = m.Apply(Vector3(p));
        return b2Vec2(w.x, w.y);
    };
    // Scales multiply down a tree, so sizes the loader let through can still grow past what Box2D's
    // float sums hold (its asserts abort on an inertia that is not finite): such a shape is left out.
    constexpr float kMaxExtent = 1e5f;
    const auto tooLarge = [this, &c](const b2Vec2& q) {
        if (std::fabs(q.x) <= kMaxExtent && std::fabs(q.y) <= kMaxExtent) return false;
        Warn(c, "it reaches beyond 100000 units, more than the physics can simulate");
        return true;
    };

    switch (outline.kind) {
        case Outline::Kind::Circle: {
            const float scale = std::max(std::hypot(m.a, m.c), std::hypot(m.b, m.d));
            const float radius = std::fabs(outline.radius) * scale;
            const b2Vec2 centre = place(outline.centre);
            if (!std::isfinite(radius) || !centre.IsValid()) return Warn(c, "its size is not a finite number");
            if (tooLarge(centre) || tooLarge(b2Vec2(radius, 0)) || tooLarge(centre + b2Vec2(radius, radius))) return;
            if (radius < b2_linearSlop) return Warn(c, "the radius is too small to simulate");
            b2CircleShape shape;
            shape.m_p = centre;
            shape.m_radius = radius;
            emit(shape);
            return;
        }
        case Outline::Kind::Polygon: {
            if (outline.points.empty()) return;  // not given yet: code sets the points after adding it
            const ShapeCache::Key key = ShapeCache::KeyOf(outline, m);
            if (m_shareShapes) {
                if (const std::vector<b2PolygonShape>* kept = m_shapeCache.Find(key, outline, m)) {
                    for (const b2PolygonShape& shape : *kept) emit(shape);
                    return;
                }
            }
            m_madeShapes.clear();
            std::vector<std::vector<Vector2>> pieces;
            std::string error;
            if (outline.convex && outline.points.size() <= b2_maxPolygonVertices) {
                pieces.push_back(outline.points);
            } else if (!SplitConvex(outline.points, b2_maxPolygonVertices, pieces, error)) {
                return Warn(c, "the outline " + error);
            }
            int made = 0;
            for (const auto& piece : pieces) {
                b2Vec2 corners[b2_maxPolygonVertices];
                Vector2 placed[b2_maxPolygonVertices];
                int count = 0;
                for (Vector2 p : piece) {
                    const b2Vec2 q = place(p);
                    if (!q.IsValid()) return Warn(c, "its size is not a finite number");
                    if (tooLarge(q)) return;
                    bool near = false;
                    for (int k = 0; k < count && !near; ++k)
                        near = b2DistanceSquared(q, corners[k]) < kMinPointGap * kMinPointGap;
                    if (near || count == b2_maxPolygonVertices) continue;
                    placed[count] = FromB2(q);
                    corners[count++] = q;
                }
                if (count < 3 || std::fabs(TwiceArea({placed, static_cast<std::size_t>(count)})) < kMinTwiceArea)
                    continue;
                b2PolygonShape shape;
                shape.Set(corners, count);
                emit(shape);
                m_madeShapes.push_back(shape);
                ++made;
            }
            if (made == 0) return Warn(c, "the shape is too small to simulate");
            // Only a build that said nothing is kept: a copy that finds it must not miss its own warning.
            if (m_shareShapes) m_shapeCache.Store(key, outline, m, m_madeShapes);
            return;
        }
        case Outline::Kind::Chain:
        case Outline::Kind::TwoSidedEdges: {
            std::vector<b2Vec2> points;
            points.reserve(outline.points.size());
            for (Vector2 p : outline.points) {
                const b2Vec2 q = place(p);
                if (!q.IsValid()) return Warn(c, "a point is not a finite number");
                if (tooLarge(q)) return;
                if (!points.empty() && b2DistanceSquared(q, points.back()) <= kMinPointGap * kMinPointGap) continue;
                points.push_back(q);
            }
            if (points.size() < 2) return Warn(c, "needs at least 2 points apart");
            if (outline.kind == Outline::Kind::TwoSidedEdges) {
                for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                    b2EdgeShape edge;
                    edge.SetTwoSided(points[i], points[i + 1]);
                    emit(edge);
                }
                return;
            }
            // Box2D's chains are solid on the right of their direction, ours on the left; a mirrored
            // object keeps its solid side where its points say.
            const bool mirrored = m.a * m.d - m.b * m.c < 0;
            if (!mirrored) std::reverse(points.begin(), points.end());
            const std::size_t n = points.size();
            const b2Vec2 before = points[0] + (points[0] - points[1]);
            const b2Vec2 after = points[n - 1] + (points[n - 1] - points[n - 2]);
            b2ChainShape chain;
            chain.CreateChain(points.data(), static_cast<int32>(n), before, after);
            emit(chain);
            return;
        }
    }
}

void World::CreateFixtures(Collider2D& c) {
    m_views.FixturesChanged(ViewLog::Standing(c.m_attached, c.m_slot->body));
    b2Body* body = c.m_slot->body;
    b2FixtureDef def;
    def.friction = std::isfinite(c.m_Friction) ? std::max(0.0f, c.m_Friction) : 0.0f;
    def.restitution = std::isfinite(c.m_Bounciness) ? std::max(0.0f, c.m_Bounciness) : 0.0f;
    def.density = std::isfinite(c.m_Density) ? std::max(0.0f, c.m_Density) : 0.0f;
    def.isSensor = c.m_IsTrigger;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    FixturesEdited();
    BuildShapes(c, [&](const b2Shape& shape) {
        def.shape = &shape;
        c.m_fixtures.push_back(body->CreateFixture(&def));
    });
}

bool World::ReshapeFixtures(Collider2D& c) {
    FixturesEdited();
    // Same kinds of shapes with as many children: overwrite them, so that contacts (and triggers) carry on.
    std::size_t i = 0;
    bool fits = true;
    BuildShapes(c, [&](const b2Shape& shape) {
        if (!fits || i >= c.m_fixtures.size()) {
            fits = false;
            return;
        }
        b2Shape* target = c.m_fixtures[i++]->GetShape();
        if (target->GetType() != shape.GetType() || target->GetChildCount() != shape.GetChildCount()) {
            fits = false;
            return;
        }
        switch (shape.GetType()) {
            case b2Shape::e_circle:
                *static_cast<b2CircleShape*>(target) = static_cast<const b2CircleShape&>(shape);
                break;
            case b2Shape::e_polygon:
                *static_cast<b2PolygonShape*>(target) = static_cast<const b2PolygonShape&>(shape);
                break;
            case b2Shape::e_edge:
                *static_cast<b2EdgeShape*>(target) = static_cast<const b2EdgeShape&>(shape);
                break;
            case b2Shape::e_chain: {
                const auto& from = static_cast<const b2ChainShape&>(shape);
                auto* to = static_cast<b2ChainShape*>(target);
                to->Clear();
                to->CreateChain(from.m_vertices, from.m_count, from.m_prevVertex, from.m_nextVertex);
                break;
            }
            case b2Shape::e_typeCount: break;
        }
    });
    if (!fits || i != c.m_fixtures.size()) return false;
    // Moving the body where it is refreshes the broad-phase boxes of the new shapes.
    b2Body* body = c.m_slot->body;
    body->SetTransform(body->GetPosition(), body->GetAngle());
    body->ResetMassData();
    return true;
}

// ---- Joints ----

void World::RegisterJoint(FixedJoint2D& j) {
    j.m_world = this;
    j.m_index = m_joints.size();
    m_joints.push_back(&j);
}

void World::UnregisterJoint(FixedJoint2D& j) {
    DestroyJoint(j);
    if (j.m_index < m_joints.size()) {
        FixedJoint2D* moved = m_joints.back();
        m_joints[j.m_index] = moved;
        moved->m_index = j.m_index;
        m_joints.pop_back();
    }
    j.m_index = kNoIndex;
    j.m_world = nullptr;
}

void World::DestroyJoint(FixedJoint2D& j) {
    if (b2Joint* joint = j.m_joint) {
        j.m_joint = nullptr;
        m_world.DestroyJoint(joint);
    }
}

void World::CreateJoint(FixedJoint2D& j) {
    DestroyJoint(j);
    if (!j.IsActiveAndEnabled() || j.m_lostBody) return;
    auto warn = [&j](const std::string& what) {
        if (j.m_warned) return;
        j.m_warned = true;
        Log("FixedJoint2D on '" + j.gameObject().Name() + "': " + what);
    };
    Rigidbody2D* a = j.GetComponent<Rigidbody2D>();
    if (!a) return warn("needs a Rigidbody2D on the same object");
    if (a->m_world != this) return;
    if (!EnsureBody(*a)) {
        m_jointsDirty = true;  // its Rigidbody2D wakes later in the same load
        return;
    }
    Rigidbody2D* b = j.m_ConnectedBody.Get();
    b2Body* other = nullptr;
    if (b) {
        if (b == a) return warn("is connected to its own body");
        if (b->m_world != this) return;
        if (!EnsureBody(*b)) {
            m_jointsDirty = true;
            return;
        }
        other = b->m_slot.body;
    } else {
        other = Ground();
    }
    // The weld keeps the poses the bodies have now, as game code last placed them.
    if (const auto v = a->transform().Version(); v != a->m_slot.version) Teleport(a->m_slot, v);
    if (b)
        if (const auto v = b->transform().Version(); v != b->m_slot.version) Teleport(b->m_slot, v);
    b2WeldJointDef def;
    def.Initialize(a->m_slot.body, other, a->m_slot.body->GetPosition());
    def.collideConnected = j.m_EnableCollision;
    j.Spring(*a->m_slot.body, *other, def.stiffness, def.damping);
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&j);
    j.m_joint = m_world.CreateJoint(&def);
}

void World::SayGoodbye(b2Joint* joint) {
    auto* j = reinterpret_cast<FixedJoint2D*>(joint->GetUserData().pointer);
    if (!j) return;
    j->m_joint = nullptr;
    // Losing its own body, the joint comes back with a new Rigidbody2D; losing the other, it lets go.
    if (joint->GetBodyA() != m_destroying) j->m_lostBody = true;
    m_jointsDirty = true;
}

void World::SayGoodbye(b2Fixture* fixture) {
    if (Collider2D* c = ColliderOf(fixture)) std::erase(c->m_fixtures, fixture);
}

// ---- Contacts ----

bool World::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    if (!a || !b) return true;
    const Settings& settings = GlobalSettings();
    const int la = a->m_layer >= 0 && a->m_layer < 32 ? a->m_layer : 0;
    if ((settings.collides[static_cast<std::size_t>(la)] & LayerBit(b->m_layer)) == 0) return false;
    return m_ignored.empty() || !IsIgnored(*a, *b);
}

bool World::IsIgnored(const Collider2D& a, const Collider2D& b) const {
    return m_ignored.contains(PairKey(a, b));
}

void World::IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
    if (&a == &b) return;
    const auto key = PairKey(a, b);
    if (ignore) m_ignored.insert(key);
    else m_ignored.erase(key);
    // Flagged contacts are filtered again at the next step: ignored ones end there, others begin.
    for (Collider2D* c : {&a, &b}) {
        for (b2Fixture* f : c->m_fixtures) f->Refilter();
        if (c->m_slot && c->m_slot->body) c->m_slot->body->SetAwake(true);
    }
}

void World::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    ContactEvent& e = m_events.emplace_back();
    e.a = ColliderOf(fa);
    e.b = ColliderOf(fb);
    e.velocityA = fa->GetBody()->GetLinearVelocity();
    e.velocityB = fb->GetBody()->GetLinearVelocity();
    if (fa->IsSensor() || fb->IsSensor()) {
        e.kind = EventKind::Trigger;
        return;
    }
    e.kind = EventKind::Enter;
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    e.count = static_cast<std::uint8_t>(contact->GetManifold()->pointCount);
    e.normal = world.normal;
    for (int i = 0; i < e.count; ++i) {
        e.points[static_cast<std::size_t>(i)] = world.points[i];
        e.separations[static_cast<std::size_t>(i)] = world.separations[i];
    }
    m_touching.push_back({contact, true});
}

void World::EndContact(b2Contact* contact) {
    auto it = std::find_if(m_touching.begin(), m_touching.end(),
                           [contact](const TouchRecord& r) { return r.contact == contact; });
    if (it == m_touching.end()) return;  // a trigger pair: no exit message
    *it = m_touching.back();
    m_touching.pop_back();
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    ContactEvent& e = m_events.emplace_back();
    e.kind = EventKind::Exit;
    e.a = ColliderOf(fa);
    e.b = ColliderOf(fb);
    e.velocityA = fa->GetBody()->GetLinearVelocity();
    e.velocityB = fb->GetBody()->GetLinearVelocity();
}

// ---- Stepping ----

void World::Step(float dt) {
    BeforeStep();
    if (m_motion) {
        for (const b2Body* b : m_motion->watched)
            m_motion->moves.push_back({b, false, {}, 0, b->GetLinearVelocity(), b->GetAngularVelocity()});
        m_motion->steps.push_back({dt, m_motion->moves.size()});
    }
    MoverEdited();  // Box2D moves the awake bodies that are not static
    if (m_motion && m_motion->timeBox2d) {
        const auto start = std::chrono::steady_clock::now();
        m_world.Step(dt, kVelocityIterations, kPositionIterations);
        m_motion->box2dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } else {
        m_world.Step(dt, kVelocityIterations, kPositionIterations);
    }
    for (BodySlot* s : m_forcedWhileOff)
        if (!s->enabled) ClearForce(*s->body);
    m_forcedWhileOff.clear();
    ++m_stepCount;
    m_joinedSinceStep = 0;
    AfterStep();
    Deliver();
}

void World::BeforeStep() {
    const Settings& settings = GlobalSettings();
    if (settings.generation != m_settingsSeen) {
        m_settingsSeen = settings.generation;
        m_world.SetGravity(ToB2(settings.gravity));
        FixturesEdited();
        for (Collider2D* c : m_colliders)
            for (b2Fixture* f : c->m_fixtures) f->Refilter();
        for (BodySlot* s : m_slots) s->body->SetAwake(true);
    }

    SeeLayerChanges();
    m_scratchColliders.clear();
    // Only the bodies whose transforms were written to can need a teleport: the others are not visited.
    if (!m_movedSlots.empty()) {
        std::swap(m_movedSlots, m_lookingAtSlots);
        std::sort(m_lookingAtSlots.begin(), m_lookingAtSlots.end(),
                  [](const BodySlot* x, const BodySlot* y) { return x->index < y->index; });
        for (BodySlot* s : m_lookingAtSlots) {
            BodySlot& slot = *s;
            slot.queued = false;
            // A switched-off body (a ragdoll's bone while the character runs) is not looked at: left
            // unread, its transform tells no more changes, and switching the body on teleports it anyway.
            if (!slot.enabled) continue;
            if (slot.transform->Parent() != slot.parent) m_orderDirty = true;
            if (const auto v = slot.transform->Version(); v != slot.version) Teleport(slot, v);
        }
        m_lookingAtSlots.clear();
    }
    if (!m_movedColliders.empty()) {
        std::swap(m_movedColliders, m_lookingAtColliders);
        std::sort(m_lookingAtColliders.begin(), m_lookingAtColliders.end(),
                  [](const ColliderMoves* x, const ColliderMoves* y) { return x->collider->m_index < y->collider->m_index; });
        for (ColliderMoves* moves : m_lookingAtColliders) {
            moves->queued = false;
            Collider2D& c = *moves->collider;
            const auto v = c.transform().Version();
            if (v == c.m_seenVersion) continue;
            c.m_seenVersion = v;
            if (c.gameObject().GetComponentInParent<Rigidbody2D>() != c.m_attached) m_scratchColliders.push_back(&c);
            else if (!SamePlacement(PlacementOf(c, *c.m_slot), c.m_placement)) RebuildCollider(c);
        }
        m_lookingAtColliders.clear();
    }
    // Moving between bodies changes the lists walked above: done last.
    for (std::size_t i = 0; i < m_scratchColliders.size(); ++i) Rehome(*m_scratchColliders[i]);
    m_scratchColliders.clear();

    if (m_jointsDirty) {
        m_jointsDirty = false;
        for (std::size_t i = 0; i < m_joints.size(); ++i)
            if (!m_joints[i]->m_joint && m_joints[i]->IsActiveAndEnabled()) CreateJoint(*m_joints[i]);
    }
}

bool World::WatchesEveryMove() const {
    // The walk every step once made: whatever it would find moved must be waiting in the queues.
    for (const BodySlot* s : m_slots)
        if (s->enabled && !s->queued && s->transform->Version() != s->version) return false;
    for (std::size_t i = 0; i < m_colliders.size(); ++i) {
        const Collider2D& c = *m_colliders[i];
        if (m_watch[i].attached && m_watch[i].onChild && !c.m_moves.queued && c.transform().Version() != c.m_seenVersion)
            return false;
    }
    return true;
}

void World::OrderSlots() {
    // Parents are written before their children, so that a child's world pose is not moved after.
    for (BodySlot* s : m_slots) {
        s->parent = s->transform->Parent();
        s->depth = 0;
        for (const Transform* t = s->parent; t; t = t->Parent()) ++s->depth;
    }
    std::sort(m_slots.begin(), m_slots.end(), [](const BodySlot* x, const BodySlot* y) {
        return x->depth != y->depth ? x->depth < y->depth : x->serial < y->serial;
    });
    m_movers.clear();
    m_moverOn.clear();
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i]->index = i;
        if (!m_slots[i]->rigidbody) continue;
        m_slots[i]->moverIndex = m_movers.size();
        m_movers.push_back(m_slots[i]);
        m_moverOn.push_back(m_slots[i]->enabled);
    }
    m_orderDirty = false;
}

void World::AfterStep() {
    if (m_orderDirty) OrderSlots();
    for (std::size_t i = 0; i < m_movers.size(); ++i) {
        if (!m_moverOn[i]) continue;
        BodySlot* slot = m_movers[i];
        const b2Body* body = slot->body;
        if (!Moving(body)) continue;
        Transform& t = *slot->transform;
        const b2Vec2 p = body->GetPosition();
        t.SetPosition({p.x, p.y, t.Position().z});
        t.SetRotation(body->GetAngle() * kDegreesPerRadian);
        slot->version = t.Version();
    }
    // Colliders on children moved with their bodies: that was not game code.
    for (ColliderMoves* moves : m_movedColliders) {
        moves->queued = false;
        moves->collider->m_seenVersion = moves->collider->transform().Version();
    }
    m_movedColliders.clear();

    for (TouchRecord& r : m_touching) {
        if (r.fresh) {
            r.fresh = false;
            continue;
        }
        b2Fixture* fa = r.contact->GetFixtureA();
        b2Fixture* fb = r.contact->GetFixtureB();
        if (!Moving(fa->GetBody()) && !Moving(fb->GetBody())) continue;
        ContactEvent& e = m_events.emplace_back();
        e.kind = EventKind::Stay;
        e.a = ColliderOf(fa);
        e.b = ColliderOf(fb);
        e.velocityA = fa->GetBody()->GetLinearVelocity();
        e.velocityB = fb->GetBody()->GetLinearVelocity();
        b2WorldManifold world;
        r.contact->GetWorldManifold(&world);
        e.count = static_cast<std::uint8_t>(r.contact->GetManifold()->pointCount);
        e.normal = world.normal;
        for (int i = 0; i < e.count; ++i) {
            e.points[static_cast<std::size_t>(i)] = world.points[i];
            e.separations[static_cast<std::size_t>(i)] = world.separations[i];
        }
    }
}

// ---- Delivery ----

namespace {

template <class F>
void ToLiveComponents(GameObject& object, F&& call) {
    // Indexing: a handler may add components to this object.
    const auto& components = object.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->IsActiveAndEnabled()) call(*c);
    }
}

template <class F>
void ToRecipients(Collider2D& self, F&& call) {
    GameObject& own = self.gameObject();
    ToLiveComponents(own, call);
    if (Rigidbody2D* body = self.AttachedRigidbody(); body && &body->gameObject() != &own)
        ToLiveComponents(body->gameObject(), call);
}

}  // namespace

void World::Deliver() {
    for (int round = 0; round < kDeliveryRounds && !m_events.empty(); ++round) {
        // Handlers add to m_events (exits of what they switch off) while this round is read.
        std::swap(m_events, m_delivering);
        for (std::size_t i = 0; i < m_delivering.size(); ++i) DeliverEvent(m_delivering[i]);
        m_delivering.clear();
    }
}

void World::DeliverEvent(const ContactEvent& e) {
    if (e.kind == EventKind::Trigger) {
        Collider2D* a = e.a.Get();
        Collider2D* b = e.b.Get();
        if (!a || !b) return;
        ToRecipients(*a, [b](Component& c) { c.OnTriggerEnter2D(*b); });
        ToRecipients(*b, [a](Component& c) { c.OnTriggerEnter2D(*a); });
        return;
    }
    SendCollision(e, true);
    SendCollision(e, false);
}

void World::SendCollision(const ContactEvent& e, bool toA) {
    Collider2D* self = (toA ? e.a : e.b).Get();
    if (!self) return;
    Collision2D collision;
    collision.m_collider = (toA ? e.b : e.a).Get();  // none once destroyed
    collision.m_otherCollider = self;
    if (Collider2D* other = collision.m_collider) collision.m_rigidbody = other->AttachedRigidbody();
    collision.m_otherRigidbody = self->AttachedRigidbody();
    // Box2D's normal runs from A to B; the receiver's points from the other towards itself.
    const float sign = toA ? -1.0f : 1.0f;
    collision.m_contactCount = e.count;
    for (std::size_t i = 0; i < e.count; ++i) {
        collision.m_contacts[i] = {FromB2(e.points[i]), FromB2(e.normal) * sign, e.separations[i]};
    }
    collision.m_relativeVelocity = toA ? FromB2(e.velocityB - e.velocityA) : FromB2(e.velocityA - e.velocityB);

    switch (e.kind) {
        case EventKind::Enter: ToRecipients(*self, [&](Component& c) { c.OnCollisionEnter2D(collision); }); break;
        case EventKind::Stay: ToRecipients(*self, [&](Component& c) { c.OnCollisionStay2D(collision); }); break;
        case EventKind::Exit: ToRecipients(*self, [&](Component& c) { c.OnCollisionExit2D(collision); }); break;
        case EventKind::Trigger: break;
    }
}

// ---- Queries ----

namespace {

bool OnLayers(b2Fixture* f, std::uint32_t mask) {
    const Collider2D* c = ColliderOf(f);
    return c && (LayerBit(c->gameObject().Layer()) & mask) != 0;
}

class PointQuery final : public b2QueryCallback {
public:
    PointQuery(b2Vec2 point, std::uint32_t mask) : m_point(point), m_mask(mask) {}
    bool ReportFixture(b2Fixture* f) override {
        if (!OnLayers(f, m_mask) || !f->TestPoint(m_point)) return true;
        found = f;
        return false;
    }
    b2Fixture* found = nullptr;

private:
    b2Vec2 m_point;
    std::uint32_t m_mask;
};

class ClosestRay final : public b2RayCastCallback {
public:
    explicit ClosestRay(std::uint32_t mask) : m_mask(mask) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
        if (!OnLayers(f, m_mask)) return -1.0f;
        found = f;
        point = p;
        normal = n;
        this->fraction = fraction;
        return fraction;
    }
    b2Fixture* found = nullptr;
    b2Vec2 point{0, 0};
    b2Vec2 normal{0, 0};
    float fraction = 1;

private:
    std::uint32_t m_mask;
};

// For short rays, the inside test and the ray cast in one pass over the broad phase: a point query and
// b2World::RayCast would walk the tree twice. The broad phase is asked
// directly, so that the callback is inlined and learns which child of a chain it is given. Candidates come
// in the order b2World::RayCast would visit them, and each cast is clipped to the closest hit so far, so an
// equally close later hit wins as it does there.
class RayPass {
public:
    RayPass() = default;
    RayPass(const b2BroadPhase& broadPhase, b2Vec2 from, b2Vec2 to, bool cast, std::uint32_t mask)
        : m_broadPhase(&broadPhase), m_cast(cast), m_mask(mask) {
        m_input.p1 = from;
        m_input.p2 = to;
        m_input.maxFraction = 1.0f;
        // Covers the point the inside test needs and the whole segment; a margin keeps rounding at the
        // ends from dropping a candidate the ray cast would have seen.
        const b2Vec2 margin(1e-4f, 1e-4f);
        box.lowerBound = b2Min(from, to) - margin;
        box.upperBound = b2Max(from, to) + margin;
    }

    bool QueryCallback(int32 proxyId) {
        return Visit(*static_cast<const b2FixtureProxy*>(m_broadPhase->GetUserData(proxyId)));
    }
    /// One candidate; false once the ray has ended inside a shape.
    bool Visit(const b2FixtureProxy& proxy) {
        b2Fixture* f = proxy.fixture;
        // The layer is read before any shape work: most candidates of a ground check are off the mask.
        if (!OnLayers(f, m_mask)) return true;
        const b2Shape* shape = f->GetShape();
        const b2Transform& xf = f->GetBody()->GetTransform();
        if (shape->TestPoint(xf, m_input.p1)) {
            inside = f;
            return false;
        }
        if (!m_cast) return true;
        b2RayCastOutput output;
        if (shape->RayCast(&output, m_input, xf, proxy.childIndex)) {
            found = f;
            normal = output.normal;
            m_input.maxFraction = output.fraction;
            // b2World::RayCast stops at a hit at the very start, so the first such hit is the one kept;
            // the other candidates still need their inside test.
            if (output.fraction == 0.0f) m_cast = false;
        }
        return true;
    }

    /// What Visit concludes from the one candidate that decides: the shape the ray starts in, or else its
    /// hit as the shape's RayCast worked it out from this ray's input.
    void Take(const b2Fixture& f, bool startsInside, const b2RayCastOutput& output) {
        if (startsInside) {
            inside = const_cast<b2Fixture*>(&f);
            return;
        }
        found = const_cast<b2Fixture*>(&f);
        normal = output.normal;
        m_input.maxFraction = output.fraction;
    }

    float Fraction() const { return m_input.maxFraction; }
    const b2RayCastInput& Input() const { return m_input; }
    /// Worked out as b2World::RayCast does, so that the point is the same to the last bit.
    b2Vec2 Point() const { return (1.0f - m_input.maxFraction) * m_input.p1 + m_input.maxFraction * m_input.p2; }

    /// What this ray's own pass over the broad phase would ask it about.
    b2AABB box{};
    b2Fixture* inside = nullptr;
    b2Fixture* found = nullptr;
    b2Vec2 normal{0, 0};

private:
    const b2BroadPhase* m_broadPhase = nullptr;
    b2RayCastInput m_input{};
    bool m_cast = false;
    std::uint32_t m_mask = 0;
};

// Parallel short rays (a ground check's three) in one pass over the broad phase. The tree is walked for
// the box around them all, and each ray is shown only the candidates its own pass would have met: the
// walk's order of leaves does not depend on the box, so every ray sees its candidates in its own order.
class RaysPass {
public:
    RaysPass(const b2BroadPhase& broadPhase, std::span<RayPass> rays) : m_broadPhase(broadPhase), m_rays(rays) {
        m_left = rays.size();
        box = rays[0].box;
        for (const RayPass& r : rays) box.Combine(r.box);
    }
    bool QueryCallback(int32 proxyId) {
        const auto& proxy = *static_cast<const b2FixtureProxy*>(m_broadPhase.GetUserData(proxyId));
        const b2AABB& fat = m_broadPhase.GetFatAABB(proxyId);
        for (RayPass& r : m_rays) {
            if (r.inside || !b2TestOverlap(fat, r.box)) continue;
            if (!r.Visit(proxy) && --m_left == 0) return false;
        }
        return true;
    }
    b2AABB box{};

private:
    const b2BroadPhase& m_broadPhase;
    std::span<RayPass> m_rays;
    std::size_t m_left = 0;
};

// The broad phase is asked directly, as for short rays: it names the child of a chain each candidate
// is, so only the edges near the shape are tested, and nothing needs remembering between candidates.
// Results are references or plain pointers, as the caller keeps them.
inline const Collider2D* TargetOf(const Ref<Collider2D>& r) { return r.Get(); }
inline bool Contains(const b2AABB& outer, const b2AABB& inner) {
    return outer.lowerBound.x <= inner.lowerBound.x && outer.lowerBound.y <= inner.lowerBound.y &&
           inner.upperBound.x <= outer.upperBound.x && inner.upperBound.y <= outer.upperBound.y;
}
inline const Collider2D* TargetOf(const Collider2D* c) { return c; }

// A box that is not turned: every corner of its bounds is one of its four points.
bool Upright(const b2Shape& shape, const b2Transform& xf) {
    if (shape.GetType() != b2Shape::e_polygon || xf.q.s != 0 || xf.q.c != 1) return false;
    const auto& polygon = static_cast<const b2PolygonShape&>(shape);
    if (polygon.m_count != 4) return false;
    b2Vec2 low = polygon.m_vertices[0], high = low;
    for (int i = 1; i < 4; ++i) {
        low = b2Min(low, polygon.m_vertices[i]);
        high = b2Max(high, polygon.m_vertices[i]);
    }
    for (int i = 0; i < 4; ++i) {
        const b2Vec2 v = polygon.m_vertices[i];
        if ((v.x != low.x && v.x != high.x) || (v.y != low.y && v.y != high.y)) return false;
    }
    return true;
}

// Without Box2D's skin, such a box fills its own bounds: whatever lies inside them overlaps it.
bool FillsBounds(const b2Shape& shape, const b2Transform& xf) { return shape.m_radius == 0 && Upright(shape, xf); }

/// Squared distance from a point to the nearest point of a box.
float Nearest(b2Vec2 p, const b2AABB& box) {
    const float dx = std::max({box.lowerBound.x - p.x, 0.0f, p.x - box.upperBound.x});
    const float dy = std::max({box.lowerBound.y - p.y, 0.0f, p.y - box.upperBound.y});
    return dx * dx + dy * dy;
}

// Box2D measures distances between shapes placed in the world, so far out along the run its rounding
// reaches millimetres: a shape this close to the query's edge is left to it, to decide as it always has.
constexpr float kEdgeMargin = 0.05f;

enum class Settled { Overlaps, Clear, Unsure };

template <class Result>
class ShapeQuery {
public:
    ShapeQuery(const b2BroadPhase& broadPhase, const b2Shape& shape, const b2Transform& xf, std::uint32_t mask,
               std::vector<Result>& out, const b2AABB* within)
        : m_broadPhase(broadPhase), m_shape(shape), m_xf(xf), m_mask(mask), m_out(out), m_within(within) {
        if (shape.GetType() == b2Shape::e_circle) {
            const auto& circle = static_cast<const b2CircleShape&>(shape);
            m_circle = true;
            m_centre = b2Mul(xf, circle.m_p);
            m_inner = std::max(0.0f, circle.m_radius - kEdgeMargin);
            m_outer = circle.m_radius + kEdgeMargin;
        }
    }
    bool QueryCallback(int32 proxyId) {
        Visit(*static_cast<const b2FixtureProxy*>(m_broadPhase.GetUserData(proxyId)));
        return true;
    }
    /// One candidate the broad phase would give.
    void Visit(const b2FixtureProxy& proxy) {
        b2Fixture* f = proxy.fixture;
        if (!OnLayers(f, m_mask)) return;
        Collider2D* c = ColliderOf(f);
        // A collider of several pieces, or a chain of several edges, is listed once; one of a single
        // shape is met once, so it need not be looked for among those found.
        if (World::InPieces(*c) || f->GetShape()->GetChildCount() > 1)
            for (const auto& r : m_out)
                if (TargetOf(r) == c) return;
        // A shape whose box lies inside the query's own box overlaps it: no need to measure the distance.
        if (m_within && Contains(*m_within, proxy.aabb)) {
            m_out.emplace_back(c);
            return;
        }
        if (m_circle) {
            // The same for a circle, and a box wholly outside it keeps its shape out too. Only the boxes
            // across its rim, give or take the margin, need the distance measured.
            if (Farthest(proxy.aabb) < m_inner * m_inner) {
                m_out.emplace_back(c);
                return;
            }
            if (Nearest(m_centre, proxy.aabb) > m_outer * m_outer) return;
        }
        if (m_within) {
            const Settled settled = AgainstBox(*m_within, proxy.aabb, *f);
            if (settled == Settled::Overlaps) m_out.emplace_back(c);
            if (settled != Settled::Unsure) return;
        }
        if (b2TestOverlap(&m_shape, 0, f->GetShape(), proxy.childIndex, m_xf, f->GetBody()->GetTransform()))
            m_out.emplace_back(c);
    }

private:
    /// Squared distance from the circle's centre to the farthest point of a box.
    float Farthest(const b2AABB& box) const {
        const float dx = std::max(std::fabs(m_centre.x - box.lowerBound.x), std::fabs(box.upperBound.x - m_centre.x));
        const float dy = std::max(std::fabs(m_centre.y - box.lowerBound.y), std::fabs(box.upperBound.y - m_centre.y));
        return dx * dx + dy * dy;
    }
    /// An upright query box against a candidate whose bounds are not inside it (the view the bot looks
    /// at, across pieces): circles and upright boxes, the most of them, are settled by their bounds and
    /// centres unless they are near the query's edge.
    static Settled AgainstBox(const b2AABB& query, const b2AABB& bounds, const b2Fixture& f) {
        const float m = kEdgeMargin;
        // The shape lies inside its bounds: bounds clear of the query keep it clear.
        if (bounds.lowerBound.x > query.upperBound.x + m || query.lowerBound.x > bounds.upperBound.x + m ||
            bounds.lowerBound.y > query.upperBound.y + m || query.lowerBound.y > bounds.upperBound.y + m)
            return Settled::Clear;
        const b2Shape& shape = *f.GetShape();
        const b2Transform& xf = f.GetBody()->GetTransform();
        if (shape.GetType() == b2Shape::e_circle) {
            const auto& circle = static_cast<const b2CircleShape&>(shape);
            const float d = Nearest(b2Mul(xf, circle.m_p), query);
            if (circle.m_radius > m && d < (circle.m_radius - m) * (circle.m_radius - m)) return Settled::Overlaps;
            if (d > (circle.m_radius + m) * (circle.m_radius + m)) return Settled::Clear;
            return Settled::Unsure;
        }
        if (Upright(shape, xf)) {
            // Its bounds are its points grown by the skin; the points reaching well into the query overlap it.
            const float r = shape.m_radius;
            const float x = std::min(bounds.upperBound.x - r, query.upperBound.x) - std::max(bounds.lowerBound.x + r, query.lowerBound.x);
            const float y = std::min(bounds.upperBound.y - r, query.upperBound.y) - std::max(bounds.lowerBound.y + r, query.lowerBound.y);
            if (x > m && y > m) return Settled::Overlaps;
        }
        if (shape.GetType() == b2Shape::e_polygon) {
            // Any other polygon (a turned box, one of more sides) with a point well inside the query overlaps it.
            const auto& polygon = static_cast<const b2PolygonShape&>(shape);
            for (int i = 0; i < polygon.m_count; ++i) {
                const b2Vec2 v = b2Mul(xf, polygon.m_vertices[i]);
                if (v.x > query.lowerBound.x + m && v.x < query.upperBound.x - m && v.y > query.lowerBound.y + m &&
                    v.y < query.upperBound.y - m)
                    return Settled::Overlaps;
            }
        }
        return Settled::Unsure;
    }

    const b2BroadPhase& m_broadPhase;
    const b2Shape& m_shape;
    b2Transform m_xf;
    std::uint32_t m_mask;
    std::vector<Result>& m_out;
    const b2AABB* m_within;
    bool m_circle = false;
    b2Vec2 m_centre{0, 0};
    float m_inner = 0;  // a box within this of the centre lies inside the circle
    float m_outer = 0;  // a box farther than this lies outside it
};

}  // namespace

// A box query sees every candidate in the ray's bounds, where Box2D's ray cast stops looking past the first
// hit; for a long ray that is most of the world.
RaycastHit2D World::LongRaycast(b2Vec2 from, b2Vec2 to, Vector2 d, float distance, std::uint32_t mask) {
    RaycastHit2D hit;
    // Box2D's ray cast misses the shape it starts in.
    PointQuery inside(from, mask);
    b2AABB box;
    box.lowerBound = from - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = from + b2Vec2(1e-4f, 1e-4f);
    m_world.QueryAABB(&inside, box);
    if (inside.found) {
        hit.collider = ColliderOf(inside.found);
        hit.point = FromB2(from);
        hit.normal = -d;
        return hit;
    }
    ClosestRay ray(mask);
    m_world.RayCast(&ray, from, to);
    if (!ray.found) return hit;
    hit.collider = ColliderOf(ray.found);
    hit.point = FromB2(ray.point);
    hit.normal = FromB2(ray.normal);
    hit.fraction = ray.fraction;
    hit.distance = ray.fraction * distance;
    return hit;
}

namespace {

template <class Hit = RaycastHit2D>
Hit HitOf(const RayPass& pass, Vector2 origin, Vector2 d, float distance) {
    Hit hit;
    if (pass.inside) {
        hit.collider = ColliderOf(pass.inside);
        hit.point = origin;
        hit.normal = -d;
        return hit;
    }
    if (!pass.found) return hit;
    hit.collider = ColliderOf(pass.found);
    hit.point = FromB2(pass.Point());
    hit.normal = FromB2(pass.normal);
    hit.fraction = pass.Fraction();
    hit.distance = hit.fraction * distance;
    return hit;
}

}  // namespace

RaycastHit2D World::Raycast(Vector2 origin, Vector2 direction, float distance, std::uint32_t mask) {
    const float length = direction.Magnitude();
    if (!Finite(origin) || !std::isfinite(length) || length < 1e-6f || std::isnan(distance)) return {};
    const Vector2 d = direction / length;
    distance = std::clamp(distance, 0.0f, Physics2D::kMaxRayDistance);

    const b2Vec2 from = ToB2(origin);
    const b2Vec2 to = ToB2(origin + d * distance);
    if (distance > kOnePassRay) return LongRaycast(from, to, d, distance, mask);
    const b2BroadPhase& broadPhase = m_world.GetContactManager().m_broadPhase;
    RayPass pass(broadPhase, from, to, distance > 0, mask);
    broadPhase.Query(&pass, pass.box);
    return HitOf(pass, origin, d, distance);
}

namespace {

// How far around its rays a neighbourhood reaches: a running character's feet stay inside it for several
// frames, and few more shapes fall inside it than under the feet.
constexpr float kNearReachX = 1.0f;
constexpr float kNearReachY = 0.5f;
// Two candidates closer than this along a ray could come out either way with the rays clipped one after
// the other: then the world is searched as ever, so that the order it meets them in decides.
constexpr float kNearTie = 1e-4f;

// The rays' pass over a wider region, which also lists every candidate on the mask the region holds, in
// the order met. The rays themselves see only those their own passes would have met, as RaysPass shows them.
class NearPass {
public:
    NearPass(const b2BroadPhase& broadPhase, std::span<RayPass> rays, std::uint32_t mask,
             std::span<const void*> kept)
        : m_broadPhase(broadPhase), m_rays(rays), m_mask(mask), m_kept(kept) {}
    bool QueryCallback(int32 proxyId) {
        const auto& proxy = *static_cast<const b2FixtureProxy*>(m_broadPhase.GetUserData(proxyId));
        if (!OnLayers(proxy.fixture, m_mask)) return true;
        if (count < m_kept.size()) m_kept[count] = &proxy;
        ++count;
        const b2AABB& fat = m_broadPhase.GetFatAABB(proxyId);
        for (RayPass& r : m_rays)
            if (!r.inside && b2TestOverlap(fat, r.box)) r.Visit(proxy);
        return true;
    }
    std::size_t count = 0;

private:
    const b2BroadPhase& m_broadPhase;
    std::span<RayPass> m_rays;
    std::uint32_t m_mask;
    std::span<const void*> m_kept;
};

// One ray's pass concluded from the kept candidates, each looked at alone: the only collider it starts
// in, or else the only closest hit. Two that could both be it leave it unsettled (only their order tells).
struct NearVerdict {
    const b2Fixture* winner = nullptr;
    bool inside = false;
    b2RayCastOutput output{};
};

bool Judge(const b2BroadPhase& broadPhase, std::span<const void* const> kept, const b2AABB& box,
           const b2RayCastInput& input, NearVerdict& v) {
    float second = 2;
    v.output.fraction = 2;
    for (const void* k : kept) {
        const auto& proxy = *static_cast<const b2FixtureProxy*>(k);
        if (!b2TestOverlap(broadPhase.GetFatAABB(proxy.proxyId), box)) continue;
        const b2Fixture& f = *proxy.fixture;
        const b2Shape& shape = *f.GetShape();
        const b2Transform& xf = f.GetBody()->GetTransform();
        if (shape.TestPoint(xf, input.p1)) {
            // Each of a collider's pieces names the same collider.
            if (v.inside && ColliderOf(const_cast<b2Fixture*>(v.winner)) != ColliderOf(proxy.fixture)) return false;
            if (!v.inside) v.winner = &f, v.inside = true;
            continue;
        }
        if (v.inside) continue;
        b2RayCastOutput output;
        if (!shape.RayCast(&output, input, xf, proxy.childIndex)) continue;
        if (output.fraction < v.output.fraction) {
            second = v.output.fraction;
            v.output = output;
            v.winner = &f;
        } else {
            second = std::min(second, output.fraction);
        }
    }
    return v.inside || !v.winner || second - v.output.fraction > kNearTie;
}

/// The rays' hits from the kept candidates alone; false, with the rays untouched, when one of them is unsure.
bool CastNear(const b2BroadPhase& broadPhase, std::span<const void* const> kept, std::span<RayPass> rays) {
    std::array<NearVerdict, kMaxTogether> verdicts;
    for (std::size_t i = 0; i < rays.size(); ++i)
        if (!Judge(broadPhase, kept, rays[i].box, rays[i].Input(), verdicts[i])) return false;
    for (std::size_t i = 0; i < rays.size(); ++i)
        if (verdicts[i].winner) rays[i].Take(*verdicts[i].winner, verdicts[i].inside, verdicts[i].output);
    return true;
}

}  // namespace

World::MaskEdits World::EditsOn(std::uint32_t mask) const {
    MaskEdits edits;
    bool movers = false;
    for (std::uint32_t left = mask; left != 0; left &= left - 1) {
        const auto layer = static_cast<std::size_t>(std::countr_zero(left));
        edits.layers += m_layerEdits[layer];
        movers = movers || m_moversOnLayer[layer] > 0;
    }
    edits.movers = movers ? m_moverEdits : 0;
    return edits;
}

bool World::Stands(const RayNeighbourhood& near, std::uint32_t mask, const b2AABB& box) const {
    // Queries read each object's layer as it is now; the lists by layer, as the world last caught up.
    if (near.m_world != m_id || near.m_mask != mask || m_layerChangesSeen != GameObject::LayerChanges() ||
        near.m_layerChanges != m_layerChangesSeen || near.m_fixtureEdits != m_fixtureEdits)
        return false;
    if (!(box.lowerBound.x >= near.m_lowX && box.lowerBound.y >= near.m_lowY && box.upperBound.x <= near.m_highX &&
          box.upperBound.y <= near.m_highY))
        return false;
    const MaskEdits edits = EditsOn(mask);
    return edits.layers == near.m_layerEdits && edits.movers == near.m_moverEdits;
}

template <class Hit>
void World::Raycasts(std::span<const Vector2> origins, Vector2 direction, float distance, std::uint32_t mask,
                     std::span<Hit> hits, RayNeighbourhood* near) {
    const std::size_t count = std::min(origins.size(), hits.size());
    const float length = direction.Magnitude();
    bool together = count > 0 && count <= kMaxTogether && std::isfinite(length) && length >= 1e-6f &&
                    !std::isnan(distance) && std::clamp(distance, 0.0f, Physics2D::kMaxRayDistance) <= kOnePassRay;
    for (std::size_t i = 0; together && i < count; ++i) together = Finite(origins[i]);
    if (!together) {
        for (std::size_t i = 0; i < count; ++i) {
            RaycastHit2D hit = Raycast(origins[i], direction, distance, mask);
            if constexpr (std::is_same_v<Hit, RaycastHit2D>) hits[i] = std::move(hit);
            else hits[i] = {hit.collider.Get(), hit.point, hit.normal, hit.distance, hit.fraction};
        }
        return;
    }
    const Vector2 d = direction / length;
    distance = std::clamp(distance, 0.0f, Physics2D::kMaxRayDistance);
    const b2BroadPhase& broadPhase = m_world.GetContactManager().m_broadPhase;
    std::array<RayPass, kMaxTogether> passes;
    for (std::size_t i = 0; i < count; ++i)
        passes[i] = RayPass(broadPhase, ToB2(origins[i]), ToB2(origins[i] + d * distance), distance > 0, mask);
    const std::span<RayPass> rays(passes.data(), count);
    RaysPass all(broadPhase, rays);
    // A ray of no length only looks for the shape it starts in: not worth keeping.
    if (!near || !(distance > 0)) {
        broadPhase.Query(&all, all.box);
    } else if (Stands(*near, mask, all.box) &&
               CastNear(broadPhase, std::span<const void* const>(near->m_candidates.data(), near->m_count), rays)) {
        ++m_nearbyCasts;
    } else {
        b2AABB region = all.box;
        region.lowerBound -= b2Vec2(kNearReachX, kNearReachY);
        region.upperBound += b2Vec2(kNearReachX, kNearReachY);
        NearPass pass(broadPhase, rays, mask, std::span<const void*>(near->m_candidates));
        broadPhase.Query(&pass, region);
        near->Forget();
        if (pass.count <= RayNeighbourhood::kCapacity && m_layerChangesSeen == GameObject::LayerChanges()) {
            const MaskEdits edits = EditsOn(mask);
            near->m_world = m_id;
            near->m_mask = mask;
            near->m_fixtureEdits = m_fixtureEdits;
            near->m_layerEdits = edits.layers;
            near->m_moverEdits = edits.movers;
            near->m_layerChanges = m_layerChangesSeen;
            near->m_count = static_cast<std::uint32_t>(pass.count);
            near->m_lowX = region.lowerBound.x;
            near->m_lowY = region.lowerBound.y;
            near->m_highX = region.upperBound.x;
            near->m_highY = region.upperBound.y;
        }
    }
    for (std::size_t i = 0; i < count; ++i) hits[i] = HitOf<Hit>(passes[i], origins[i], d, distance);
}

template void World::Raycasts<RaycastHit2D>(std::span<const Vector2>, Vector2, float, std::uint32_t,
                                            std::span<RaycastHit2D>, RayNeighbourhood*);
template void World::Raycasts<RaycastHitNow2D>(std::span<const Vector2>, Vector2, float, std::uint32_t,
                                               std::span<RaycastHitNow2D>, RayNeighbourhood*);

namespace {

// A fixture's child i in the broad phase. Box2D hands out only the box of it, which is the first member of
// the proxy record.
const b2FixtureProxy& ProxyOf(const b2Fixture& f, int child) {
    return *reinterpret_cast<const b2FixtureProxy*>(&f.GetAABB(child));
}

b2AABB Meet(const b2AABB& x, const b2AABB& y) {
    b2AABB m;
    m.lowerBound = b2Max(x.lowerBound, y.lowerBound);
    m.upperBound = b2Min(x.upperBound, y.upperBound);
    return m;
}

}  // namespace

template <class Result>
void World::Overlap(const b2Shape& shape, const b2Transform& xf, std::uint32_t mask, std::vector<Result>& results) {
    results.clear();
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    const b2BroadPhase& broadPhase = m_world.GetContactManager().m_broadPhase;
    ShapeQuery<Result> query(broadPhase, shape, xf, mask, results, FillsBounds(shape, xf) ? &box : nullptr);
    SeeLayerChanges();
    if (!FewOnLayers(mask)) {
        broadPhase.Query(&query, box);
        return;
    }
    // Few colliders on the layers asked for (an eye's characters): each is shown to the query as the tree
    // would show it, when its fattened box meets the query's box, so the same ones are found.
    b2AABB reach{};
    bool near = false;
    for (std::uint32_t left = mask; left != 0; left &= left - 1) {
        for (const Collider2D* c : m_onLayer[static_cast<std::size_t>(std::countr_zero(left))]) {
            if (!c->m_slot->body->IsEnabled()) continue;  // out of the broad phase
            for (const b2Fixture* f : c->m_fixtures) {
                for (int child = 0, n = f->GetShape()->GetChildCount(); child < n; ++child) {
                    const b2FixtureProxy& proxy = ProxyOf(*f, child);
                    const b2AABB& fat = broadPhase.GetFatAABB(proxy.proxyId);
                    if (!b2TestOverlap(fat, box)) continue;
                    if (near) reach.Combine(fat);
                    else reach = fat, near = true;
                    query.Visit(proxy);
                }
            }
        }
    }
    if (results.size() < 2) return;
    // Several found: they are listed in the tree's order, as every query lists them. Walking the tree over
    // just the part of the box they reach gives the same list.
    results.clear();
    broadPhase.Query(&query, Meet(reach, box));
}

void World::OverlapShape(const b2Shape& shape, const b2Transform& xf, std::uint32_t mask,
                         std::vector<Ref<Collider2D>>& results) {
    Overlap(shape, xf, mask, results);
}

void World::OverlapShape(const b2Shape& shape, const b2Transform& xf, std::uint32_t mask,
                         std::vector<Collider2D*>& results) {
    Overlap(shape, xf, mask, results);
}

}  // namespace platform::physics_detail
