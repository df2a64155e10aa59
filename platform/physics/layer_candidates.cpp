#include "platform/physics/layer_candidates.hpp"

#include <bit>

#include "platform/physics/collider_2d.hpp"
#include "platform/physics/detail/world.hpp"

namespace platform {
namespace physics_detail {

bool World::CandidatesOnLayers(const b2AABB& box, std::uint32_t mask, std::vector<Collider2D*>& out) {
    out.clear();
    // As a query does first: the lists by layer catch up with objects that changed layer.
    SeeLayerChanges();
    if (!FewOnLayers(mask)) return false;
    const b2BroadPhase& broadPhase = m_world.GetContactManager().m_broadPhase;
    for (std::uint32_t left = mask; left != 0; left &= left - 1) {
        for (Collider2D* c : m_onLayer[static_cast<std::size_t>(std::countr_zero(left))]) {
            // A switched-off body has no broad-phase boxes: no query meets it.
            if (!c->m_slot->body->IsEnabled()) continue;
            bool near = false;
            for (const b2Fixture* f : c->m_fixtures) {
                for (int child = 0, n = f->GetShape()->GetChildCount(); child < n && !near; ++child) {
                    // Box2D hands out only the box of a child's broad-phase record, its first member.
                    const auto& proxy = *reinterpret_cast<const b2FixtureProxy*>(&f->GetAABB(child));
                    near = b2TestOverlap(broadPhase.GetFatAABB(proxy.proxyId), box);
                }
                if (near) break;
            }
            if (near) out.push_back(c);
        }
    }
    return true;
}

}  // namespace physics_detail

namespace {

// A hair wider than the box a query works out for its shape, so that its rounding never leaves out a
// collider the query would meet: a few more candidates cost nothing but a look.
constexpr float kSlack = 1e-3f;

bool Near(Vector2 low, Vector2 high, std::uint32_t mask, std::vector<Collider2D*>& out) {
    out.clear();
    Physics2DService* service = Physics2DService::Current();
    physics_detail::World* world = service ? service->GetWorld() : nullptr;
    // A box that is not a number meets nothing, but the query is the one to say what it makes of it.
    if (!world || !(low.x <= high.x) || !(low.y <= high.y)) return false;
    b2AABB box;
    box.lowerBound = {low.x - kSlack, low.y - kSlack};
    box.upperBound = {high.x + kSlack, high.y + kSlack};
    return world->CandidatesOnLayers(box, mask, out);
}

}  // namespace

namespace LayerCandidates {

bool NearCircle(Vector2 centre, float radius, std::uint32_t layerMask, std::vector<Collider2D*>& out) {
    const Vector2 reach{radius, radius};
    return Near(centre - reach, centre + reach, layerMask, out);
}

bool NearBox(Vector2 centre, Vector2 size, std::uint32_t layerMask, std::vector<Collider2D*>& out) {
    const Vector2 half = size * 0.5f;
    return Near(centre - half, centre + half, layerMask, out);
}

}  // namespace LayerCandidates
}  // namespace platform
