#include "platform/physics/layer_candidates.hpp"

#include <bit>

#include "platform/physics/collider_2d.hpp"
#include "platform/physics/detail/world.hpp"

namespace platform {
namespace physics_detail {

bool World::CollidersOnLayers(std::uint32_t mask, std::vector<Collider2D*>& out) {
    out.clear();
    // As a query does first: the lists by layer catch up with objects that changed layer.
    SeeLayerChanges();
    if (!FewOnLayers(mask)) return false;
    for (std::uint32_t left = mask; left != 0; left &= left - 1) {
        const auto& filed = m_onLayer[static_cast<std::size_t>(std::countr_zero(left))];
        out.insert(out.end(), filed.begin(), filed.end());
    }
    return true;
}

std::pair<std::uint64_t, std::uint64_t> World::Listing() {
    SeeLayerChanges();
    return {m_id, m_fixtureEdits};
}

bool World::MayMeet(const Collider2D& c, const b2AABB& box) {
    // Out of the world, or on a switched-off body: no broad-phase boxes, so no query meets it.
    if (!c.m_world || !c.m_slot || !c.m_slot->body->IsEnabled()) return false;
    const b2BroadPhase& broadPhase = c.m_world->m_world.GetContactManager().m_broadPhase;
    for (const b2Fixture* f : c.m_fixtures) {
        for (int child = 0, n = f->GetShape()->GetChildCount(); child < n; ++child) {
            // Box2D hands out only the box of a child's broad-phase record, its first member.
            const auto& proxy = *reinterpret_cast<const b2FixtureProxy*>(&f->GetAABB(child));
            if (b2TestOverlap(broadPhase.GetFatAABB(proxy.proxyId), box)) return true;
        }
    }
    return false;
}

}  // namespace physics_detail

namespace {

// A hair wider than the box a query works out for its shape, so that its rounding never leaves out a
// collider the query would meet: a false alarm costs only the query.
constexpr float kSlack = 1e-3f;

bool MayMeet(const Collider2D& collider, Vector2 low, Vector2 high) {
    // A shape that is not a number: the query is the one to say what it makes of it.
    if (!(low.x <= high.x) || !(low.y <= high.y)) return true;
    b2AABB box;
    box.lowerBound = {low.x - kSlack, low.y - kSlack};
    box.upperBound = {high.x + kSlack, high.y + kSlack};
    return physics_detail::World::MayMeet(collider, box);
}

}  // namespace

namespace LayerCandidates {

Listing CurrentListing() {
    Physics2DService* service = Physics2DService::Current();
    physics_detail::World* world = service ? service->GetWorld() : nullptr;
    if (!world) return {};
    const auto [id, edits] = world->Listing();
    return {id, edits};
}

bool OnLayers(std::uint32_t layerMask, std::vector<Collider2D*>& out) {
    out.clear();
    Physics2DService* service = Physics2DService::Current();
    physics_detail::World* world = service ? service->GetWorld() : nullptr;
    return world && world->CollidersOnLayers(layerMask, out);
}

bool MayMeetCircle(const Collider2D& collider, Vector2 centre, float radius) {
    const Vector2 reach{radius, radius};
    return MayMeet(collider, centre - reach, centre + reach);
}

bool MayMeetBox(const Collider2D& collider, Vector2 centre, Vector2 size) {
    const Vector2 half = size * 0.5f;
    return MayMeet(collider, centre - half, centre + half);
}

}  // namespace LayerCandidates
}  // namespace platform
