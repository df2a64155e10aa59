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
    // A collider may be many pieces (a concave outline split, a chain's edges): each is one of the broad
    // phase's proxies, of which there are no more than the world holds.
    Physics2DService* service = Physics2DService::Current();
    physics_detail::World* world = service ? service->GetWorld() : nullptr;
    const auto proxies = world ? static_cast<std::size_t>(world->Box2DWorld().GetProxyCount()) : 0;
    const std::size_t pieces = std::max(2 * colliders, proxies + proxies / 2 + 64);
    m_found.reserve(colliders);
    m_movers.reserve(pieces);
    m_pieces.reserve(pieces);
    m_glances.reserve(pieces);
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
    if (world != m_world || log.serial != m_serial || !Contains(m_region, q.bounds) || !Follow(log))
        Walk(*world, q.bounds);

    std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t i = 0; i < m_glances.size(); ++i) {
        const Glance& g = m_glances[i];
        if (g.owner == last || Apart(g.bounds, q.bounds, kEdgeMargin)) continue;
        if (Contains(q.bounds, g.bounds) || Overlaps(m_pieces[i], q)) standing.push_back(last = g.owner);
    }

    if (log.serial != m_moversSerial || log.movingChanges != m_moverChangesSeen) ListMovers(log);
    for (const Mover& mover : m_movers) {
        // A collider's fixtures sit together on its body: once it is listed, the rest of it is passed by.
        // Inside the box or clear of it beyond the margin, settled before its shape is placed; between, the
        // shape decides.
        if ((!moving.empty() && moving.back() == mover.collider) || Apart(*mover.bounds, q.bounds, kEdgeMargin)) continue;
        if (!Contains(q.bounds, *mover.bounds)) {
            Place(*mover.fixture, mover.child, m_moving);
            if (!Overlaps(m_moving, q)) continue;
        }
        if (std::find(moving.begin(), moving.end(), mover.collider) == moving.end()) moving.push_back(mover.collider);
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

bool ViewOverlap::Follow(const physics_detail::ViewLog& log) {
    const std::uint64_t now = log.standingChanges;
    if (now == m_changesSeen) return true;
    if (now - m_changesSeen > physics_detail::ViewLog::kKept) return false;
    for (std::uint64_t at = m_changesSeen + 1; at <= now; ++at) {
        const physics_detail::ViewLog::Change& change = log.recent[at % physics_detail::ViewLog::kKept];
        if (change.at != at || !change.gone) return false;
    }
    // Only colliders gone: their pieces are let go, and their places in m_found stay empty.
    for (std::uint64_t at = m_changesSeen + 1; at <= now; ++at) {
        const void* gone = log.recent[at % physics_detail::ViewLog::kKept].gone;
        const auto it = std::find(m_found.begin(), m_found.end(), gone);
        if (it == m_found.end()) continue;
        const auto owner = static_cast<std::uint32_t>(it - m_found.begin());
        *it = nullptr;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_pieces.size(); ++i) {
            if (m_glances[i].owner == owner) continue;
            m_pieces[kept] = m_pieces[i];
            m_glances[kept++] = m_glances[i];
        }
        m_pieces.resize(kept);
        m_glances.resize(kept);
    }
    m_changesSeen = now;
    return true;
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
    piece.gapKnown = false;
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

bool ViewOverlap::Overlaps(Piece& piece, const Query& q) {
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
        const float r = piece.radius;
        // Apart by more than the skin and the margin; or overlapping deeper than the margin along every
        // axis, which holds for the box shrunk by it too.
        const auto settled = [&](float gap, float slack) { return gap + slack < -2 * m || gap - slack > r + m; };
        const float drift = std::max({std::fabs(box.lowerBound.x - piece.gapFor.lowerBound.x), std::fabs(box.lowerBound.y - piece.gapFor.lowerBound.y),
                                      std::fabs(box.upperBound.x - piece.gapFor.upperBound.x), std::fabs(box.upperBound.y - piece.gapFor.upperBound.y)});
        float slack = 2 * drift;
        if (!piece.gapKnown || !settled(piece.gap, slack)) {
            // Separating axes: the box's two and the polygon's normals. The widest gap between the polygon
            // without its skin and the box, or the narrowest overlap, when negative.
            float gap = std::max(box.lowerBound.x - (piece.bounds.upperBound.x - r), (piece.bounds.lowerBound.x + r) - box.upperBound.x);
            gap = std::max(gap, std::max(box.lowerBound.y - (piece.bounds.upperBound.y - r), (piece.bounds.lowerBound.y + r) - box.upperBound.y));
            for (int i = 0; i < piece.count; ++i) {
                const b2Vec2 n = piece.normals[i];
                const float nearest = n.x * (n.x > 0 ? box.lowerBound.x : box.upperBound.x) + n.y * (n.y > 0 ? box.lowerBound.y : box.upperBound.y);
                gap = std::max(gap, nearest - b2Dot(n, piece.corners[i]));
            }
            piece.gapKnown = true;
            piece.gap = gap;
            piece.gapFor = box;
            slack = 0;
        }
        if (settled(piece.gap, slack)) return piece.gap < 0;
    }
    return b2TestOverlap(&q.Shape(), 0, piece.fixture->GetShape(), piece.child, q.xf, piece.fixture->GetBody()->GetTransform());
}

}  // namespace platform
