#include "platform/physics/view_overlap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/assert.hpp"
#include "platform/physics/detail/body_slot.hpp"
#include "platform/physics/detail/world.hpp"
#include "platform/physics/physics_2d.hpp"

namespace platform {
namespace {

// Box2D's own distance test decides what lies this close to the box's edge, as the world's query leaves
// it to: far along the run its rounding reaches millimetres, so nothing nearer is settled by the quick
// tests, which only ever answer what the distance test would.
constexpr float kEdgeMargin = 0.05f;

Collider2D* ColliderOf(b2Fixture& f) { return reinterpret_cast<Collider2D*>(f.GetUserData().pointer); }

bool Standing(b2Body& body) {
    const auto* slot = reinterpret_cast<const physics_detail::BodySlot*>(body.GetUserData().pointer);
    return slot && physics_detail::ViewLog::Standing(slot->rigidbody, &body);
}

bool Contains(const b2AABB& outer, const b2AABB& inner) {
    return outer.lowerBound.x <= inner.lowerBound.x && outer.lowerBound.y <= inner.lowerBound.y &&
           inner.upperBound.x <= outer.upperBound.x && inner.upperBound.y <= outer.upperBound.y;
}

bool Apart(const b2AABB& a, const b2AABB& b, float margin) {
    return a.lowerBound.x > b.upperBound.x + margin || b.lowerBound.x > a.upperBound.x + margin ||
           a.lowerBound.y > b.upperBound.y + margin || b.lowerBound.y > a.upperBound.y + margin;
}

}  // namespace

bool ViewOverlap::SameBounds(const Query& q) {
    b2AABB box;
    q.Shape().ComputeAABB(&box, q.xf, 0);
    return box.lowerBound == q.bounds.lowerBound && box.upperBound == q.bounds.upperBound;
}

const b2PolygonShape& ViewOverlap::Query::Shape() const {
    if (!m_built) {
        m_shape.SetAsBox(half.x, half.y);
        m_shape.m_radius = 0;  // the box asked for, without Box2D's skin
        m_built = true;
    }
    return m_shape;
}

void ViewOverlap::Reserve(std::size_t colliders) {
    m_found.reserve(colliders);
    m_movers.reserve(colliders);
    m_pieces.reserve(2 * colliders);
    m_glances.reserve(2 * colliders);
}

void ViewOverlap::Overlap(Vector2 centre, Vector2 size, std::vector<std::uint32_t>& standing, std::vector<Collider2D*>& moving) {
    standing.clear();
    moving.clear();
    Physics2DService* service = Physics2DService::Current();
    physics_detail::World* world = service ? service->GetWorld() : nullptr;
    if (!world || !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(size.x) ||
        !std::isfinite(size.y) || !(size.x > 0) || !(size.y > 0))
        return;
    // The box as the world's query builds it, to the bit.
    Query q;
    q.half.Set(size.x * 0.5f, size.y * 0.5f);
    q.xf.Set(physics_detail::ToB2(centre), 0 * physics_detail::kRadiansPerDegree);
    // Not turned, its corners are the centre give or take half its size, as Box2D works them out.
    q.bounds.lowerBound = q.xf.p - q.half;
    q.bounds.upperBound = q.xf.p + q.half;
    ARDO_ASSERT(SameBounds(q));

    const physics_detail::ViewLog& log = world->Views();
    if (world != m_world || log.serial != m_serial || log.standingChanges != m_changesSeen || !Contains(m_region, q.bounds))
        Walk(*world, q.bounds);

    std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t i = 0; i < m_glances.size(); ++i) {
        const Glance& g = m_glances[i];
        if (g.owner == last || Apart(g.bounds, q.bounds, kEdgeMargin)) continue;
        if (Overlaps(m_pieces[i], q)) standing.push_back(last = g.owner);
    }

    if (log.serial != m_moversSerial || log.movingChanges != m_moverChangesSeen) ListMovers(log);
    for (const Mover& mover : m_movers) {
        // A collider's fixtures sit together on its body: once it is listed, the rest of it is passed by.
        // Clear of the box beyond the margin: out, before its shape is placed; nearer, the shape decides.
        if ((!moving.empty() && moving.back() == mover.collider) || Apart(*mover.bounds, q.bounds, kEdgeMargin)) continue;
        Place(*mover.fixture, mover.child, m_moving);
        if (Overlaps(m_moving, q) && std::find(moving.begin(), moving.end(), mover.collider) == moving.end())
            moving.push_back(mover.collider);
    }
    ARDO_ASSERT(AgreesWithWorld(centre, size, standing, moving));
}

bool ViewOverlap::AgreesWithWorld(Vector2 centre, Vector2 size, const std::vector<std::uint32_t>& standing,
                                  const std::vector<Collider2D*>& moving) const {
    std::vector<Collider2D*> mine(moving);
    for (const std::uint32_t i : standing) mine.push_back(m_found[i]);
    std::vector<Collider2D*> world;
    Physics2D::OverlapBox(centre, size, 0, world);
    std::sort(mine.begin(), mine.end());
    std::sort(world.begin(), world.end());
    return mine == world;
}

void ViewOverlap::ListMovers(const physics_detail::ViewLog& log) {
    m_moversSerial = log.serial;
    m_moverChangesSeen = log.movingChanges;
    m_movers.clear();
    for (b2Body* body : log.movingBodies) {
        if (body->GetType() == b2_staticBody) continue;  // standing: found by the walk
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            Collider2D* c = ColliderOf(*f);
            if (!c) continue;
            for (int child = 0, n = f->GetShape()->GetChildCount(); child < n; ++child)
                m_movers.push_back({f, child, &f->GetAABB(child), c});
        }
    }
}

void ViewOverlap::Walk(physics_detail::World& world, const b2AABB& box) {
    ++m_walks;
    m_world = &world;
    m_serial = world.Views().serial;
    m_changesSeen = world.Views().standingChanges;
    m_region.lowerBound = box.lowerBound - b2Vec2(m_reach.back, m_reach.below);
    m_region.upperBound = box.upperBound + b2Vec2(m_reach.ahead, m_reach.above);
    m_found.clear();
    m_pieces.clear();
    struct Gather {
        const b2BroadPhase& broadPhase;
        ViewOverlap& view;
        bool QueryCallback(int32 proxyId) {
            const auto& proxy = *static_cast<const b2FixtureProxy*>(broadPhase.GetUserData(proxyId));
            b2Fixture& f = *proxy.fixture;
            Collider2D* c = ColliderOf(f);
            if (!c || !Standing(*f.GetBody())) return true;
            const auto at = std::find(view.m_found.begin(), view.m_found.end(), c);
            Piece& piece = view.m_pieces.emplace_back();
            piece.owner = static_cast<std::uint32_t>(at - view.m_found.begin());
            if (at == view.m_found.end()) view.m_found.push_back(c);
            Place(f, proxy.childIndex, piece);
            return true;
        }
    };
    Gather gather{world.Box2DWorld().GetContactManager().m_broadPhase, *this};
    gather.broadPhase.Query(&gather, m_region);
    // A collider's pieces side by side, so that one found overlapping skips the rest.
    std::sort(m_pieces.begin(), m_pieces.end(), [](const Piece& a, const Piece& b) { return a.owner < b.owner; });
    m_glances.clear();
    for (const Piece& piece : m_pieces) m_glances.push_back({piece.bounds, piece.owner});
}

void ViewOverlap::Place(const b2Fixture& f, int child, Piece& piece) {
    piece.fixture = &f;
    piece.child = child;
    piece.bounds = f.GetAABB(child);
    const b2Shape& shape = *f.GetShape();
    const b2Transform& xf = f.GetBody()->GetTransform();
    piece.radius = shape.m_radius;
    if (shape.GetType() == b2Shape::e_circle) {
        piece.count = 0;
        piece.centre = b2Mul(xf, static_cast<const b2CircleShape&>(shape).m_p);
    } else if (shape.GetType() == b2Shape::e_polygon) {
        const auto& polygon = static_cast<const b2PolygonShape&>(shape);
        piece.count = polygon.m_count;
        for (int i = 0; i < polygon.m_count; ++i) {
            piece.corners[i] = b2Mul(xf, polygon.m_vertices[i]);
            piece.normals[i] = b2Mul(xf.q, polygon.m_normals[i]);
        }
    } else {
        piece.count = -1;
    }
}

bool ViewOverlap::Overlaps(const Piece& piece, const Query& q) {
    const b2AABB& box = q.bounds;
    // Inside the box, or clear of it: settled by its bounds, as the world's query settles them.
    if (Contains(box, piece.bounds)) return true;
    const float m = kEdgeMargin;
    if (Apart(piece.bounds, box, m)) return false;
    if (piece.count == 0) {
        const float dx = std::max({box.lowerBound.x - piece.centre.x, 0.0f, piece.centre.x - box.upperBound.x});
        const float dy = std::max({box.lowerBound.y - piece.centre.y, 0.0f, piece.centre.y - box.upperBound.y});
        const float d = dx * dx + dy * dy, r = piece.radius;
        if (r > m && d < (r - m) * (r - m)) return true;
        if (d > (r + m) * (r + m)) return false;
    } else if (piece.count > 0) {
        // Separating axes: the box's two and the polygon's normals. The widest gap between the polygon
        // without its skin and the box, or the narrowest overlap, when negative.
        const float r = piece.radius;
        float gap = std::max(box.lowerBound.x - (piece.bounds.upperBound.x - r), (piece.bounds.lowerBound.x + r) - box.upperBound.x);
        gap = std::max(gap, std::max(box.lowerBound.y - (piece.bounds.upperBound.y - r), (piece.bounds.lowerBound.y + r) - box.upperBound.y));
        for (int i = 0; i < piece.count; ++i) {
            const b2Vec2 n = piece.normals[i];
            const float nearest = n.x * (n.x > 0 ? box.lowerBound.x : box.upperBound.x) + n.y * (n.y > 0 ? box.lowerBound.y : box.upperBound.y);
            gap = std::max(gap, nearest - b2Dot(n, piece.corners[i]));
        }
        // Apart by more than the skin and the margin; or overlapping deeper than the margin along every
        // axis, which holds for the box shrunk by it too.
        if (gap > r + m) return false;
        if (gap < -2 * m) return true;
    }
    return b2TestOverlap(&q.Shape(), 0, piece.fixture->GetShape(), piece.child, q.xf, piece.fixture->GetBody()->GetTransform());
}

}  // namespace platform
