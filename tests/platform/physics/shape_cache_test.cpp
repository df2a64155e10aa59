// Colliders that take pieces kept from an earlier build end up with the very fixtures a fresh build makes.
#include <bit>
#include <cstdio>
#include <map>

#include "platform/physics/detail/world.hpp"
#include "platform/reflect/instantiate.hpp"
#include "tests/platform/physics/physics_test_scene.hpp"

namespace platform::physics_test {
namespace {

// Gives the float's 32 bits as eight hex digits and a space, so comparing texts tells apart what
// == would not: 1 gives "3f800000 ", while 0 and -0 give "00000000 " and "80000000 ".
std::string Bits(float f) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x ", std::bit_cast<std::uint32_t>(f));
    return text;
}
std::string Bits(b2Vec2 v) { return Bits(v.x) + Bits(v.y); }

/// Every fixture of `c` as Box2D holds it, in the body's order, every float as its bits.
std::string Fixtures(b2World& world, const Collider2D& c) {
    std::string out;
    // Goes through every body in the world, since a collider's fixtures may hang on the body of an
    // object above it. A collider without fixtures gives an empty string.
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (f->GetUserData().pointer != reinterpret_cast<std::uintptr_t>(&c)) continue;
            const b2Shape* s = f->GetShape();
            // The type is Box2D's own number (circle 0, edge 1, polygon 2, chain 3); the test
            // below looks for the chain as "type 3".
            out += "type " + std::to_string(s->GetType()) + " r " + Bits(s->m_radius);
            if (const auto* p = dynamic_cast<const b2PolygonShape*>(s)) {
                out += "centroid " + Bits(p->m_centroid);
                for (int i = 0; i < p->m_count; ++i) out += "v " + Bits(p->m_vertices[i]) + "n " + Bits(p->m_normals[i]);
            } else if (const auto* circle = dynamic_cast<const b2CircleShape*>(s)) {
                out += "p " + Bits(circle->m_p);
            } else if (const auto* chain = dynamic_cast<const b2ChainShape*>(s)) {
                for (int i = 0; i < chain->m_count; ++i) out += "v " + Bits(chain->m_vertices[i]);
                out += "ends " + Bits(chain->m_prevVertex) + Bits(chain->m_nextVertex);
            }
            // The mass is that of the whole body, repeated for each of its fixtures, so a
            // difference elsewhere on the same body can show here too.
            out += "mass " + Bits(body->GetMass()) + "\n";
        }
    }
    return out;
}

class ShapeCacheTest : public PhysicsTest {
protected:
    physics_detail::World& world() { return *physics.GetWorld(); }

    /// A piece with one collider of every make: standing alone, on a body, scaled, mirrored and turned.
    GameObject* Piece() {
        scene().BeginBatch();
        GameObject* piece = scene().CreateObject("piece");
        // Position, turn and scale are set after parenting, so they are relative to the piece and
        // move with each copy of it.
        const auto child = [&](const char* name, Vector3 at, float degrees, Vector3 scale) {
            GameObject* o = scene().CreateObject(name);
            o->transform().SetParent(&piece->transform(), false);
            o->transform().SetLocalPosition(at);
            o->transform().SetLocalRotation(degrees);
            o->transform().SetLocalScale(scale);
            return o;
        };
        // The corner at {1, 1} is the one that turns inward: the edges (-2, 0) and (0, 2) meeting
        // there have the cross product -4, while at the other corners it is positive.
        const std::vector<Vector2> ell{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};  // concave: splits
        child("box", {1.3f, 0.7f, 0}, 0, Vector3::One())->AddComponent<BoxCollider2D>()->SetSize({2.5f, 0.4f});
        child("turned box", {-2.1f, 4.3f, 0}, 33, {1.7f, 0.6f, 1})->AddComponent<BoxCollider2D>();
        child("circle", {4.1f, 2.2f, 0}, 0, {1.5f, 1.5f, 1})->AddComponent<CircleCollider2D>();
        child("ell", {7.3f, -1.1f, 0}, 0, Vector3::One())->AddComponent<PolygonCollider2D>()->SetPoints(ell);
        child("big ell", {11.7f, 0.3f, 0}, 0, {2.5f, 0.5f, 1})->AddComponent<PolygonCollider2D>()->SetPoints(ell);
        // The scale of -1 in x reverses the winding of the points from counter-clockwise to
        // clockwise.
        child("mirrored ell", {15.2f, 0.1f, 0}, 10, {-1, 1, 1})->AddComponent<PolygonCollider2D>()->SetPoints(ell);
        child("floor", {0.3f, -3.9f, 0}, 0, Vector3::One())
            ->AddComponent<EdgeCollider2D>()
            ->SetPoints({{0, 0}, {4, 0.5f}, {9, 0}});
        GameObject* cart = child("cart", {20.4f, 1.6f, 0}, 0, Vector3::One());
        cart->AddComponent<Rigidbody2D>();
        cart->AddComponent<PolygonCollider2D>()->SetPoints(ell);
        // Made under the piece, then moved under the cart. It has no Rigidbody2D of its own, so
        // this is the case of a scaled box below an object that has one.
        GameObject* wheel = child("wheel", {0.9f, -0.35f, 0}, 0, {0.8f, 0.8f, 1});
        wheel->transform().SetParent(&cart->transform(), false);
        wheel->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.7f});
        scene().EndBatch();
        return piece;
    }

    /// Copies of the piece placed, scaled and edited as a run would, and every collider's fixtures in turn.
    std::string Run(bool share) {
        // This is set on the world and stays as it is after Run returns, until the next call sets
        // it again.
        world().ShareShapes(share);
        GameObject* original = Piece();
        std::vector<GameObject*> copies;
        // 37.25 is exact in a float, but near 1e4 floats lie 1/1024 apart, so the last offset is
        // really about 10000.2998 and places added to it are rounded too.
        for (float x : {0.0f, 37.25f, 1e4f + 0.3f}) copies.push_back(Instantiate(*original, {x, 2.5f, 0}, 0));
        copies.push_back(Instantiate(*original, {-8.5f, 1, 0}, 90));
        GameObject* stretched = scene().CreateObject("stretched");
        stretched->transform().SetLocalScale({2, 0.5f, 1});
        copies.push_back(Instantiate(*original, &stretched->transform()));
        // Edited in play: the copy builds its own, and copies of it are copies of the edit.
        GameObject* edited = copies[1];
        // Only the copy at 37.25 changes; the original keeps its points. The new outline dips to
        // {1, 0.5} between two peaks, so it is concave as well.
        edited->transform().Find("ell")->gameObject().GetComponent<PolygonCollider2D>()->SetPoints(
            {{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}});
        edited->transform().Find("box")->gameObject().GetComponent<BoxCollider2D>()->SetSize({1, 1});
        copies.push_back(Instantiate(*edited, {52.5f, 2.5f, 0}, 0));
        // Stands where the first copy stands but is made after the edit, so a shape of the edited
        // copy turning up here would show in the comparison.
        copies.push_back(Instantiate(*original, {0, 2.5f, 0}, 0));
        Frames(1);

        std::string out;
        for (GameObject* copy : copies) {
            std::vector<const Collider2D*> colliders;
            std::vector<const Transform*> stack{&copy->transform()};
            // Walks the copy depth first. The order must be the same in both runs, as their texts
            // are compared whole. One collider is taken from each object, which is enough because
            // Piece puts no more than one on any.
            while (!stack.empty()) {
                const Transform* t = stack.back();
                stack.pop_back();
                if (const auto* c = t->gameObject().GetComponent<Collider2D>()) colliders.push_back(c);
                for (const Transform* child : t->Children()) stack.push_back(child);
            }
            for (const Collider2D* c : colliders)
                out += c->gameObject().Name() + ":\n" + Fixtures(world().Box2DWorld(), *c);
        }
        // Comes after the text is complete. The second Run must not start among the objects of the
        // first, hence the frame after the removal.
        Destroy(original);
        Destroy(stretched);
        for (GameObject* copy : copies) Destroy(copy);
        Frames(1);
        return out;
    }
};

TEST_F(ShapeCacheTest, KeptPiecesMakeTheFixturesAFreshBuildMakes) {
    const std::size_t hitsBefore = world().SharedShapeHits();
    const std::string shared = Run(true);
    // The counter runs on for the life of the world, so only differences count. This one is taken
    // before the second run, which must leave it unchanged.
    const std::size_t hits = world().SharedShapeHits() - hitsBefore;
    const std::string fresh = Run(false);
    EXPECT_EQ(world().SharedShapeHits() - hitsBefore, hits) << "switched off, nothing is taken from the cache";
    // The copies at whole offsets and no turn find the original's pieces; most others cannot.
    EXPECT_GE(hits, 10u);
    EXPECT_EQ(shared, fresh);
    // Two texts without a single fixture would be equal as well, so the comparison alone would not
    // show that shapes were built.
    EXPECT_NE(shared.find("type 3"), std::string::npos) << "the piece has a chain";
    // The wheel sits two levels below a copy's root, so its name shows that the walk reached that
    // deep.
    EXPECT_NE(shared.find("wheel"), std::string::npos);
}


TEST(ShapeCache, AFullCacheGivesUpItsOldestEntriesAndKeepsEveryOtherWhole) {
    using physics_detail::Outline;
    using physics_detail::ShapeCache;
    ShapeCache cache;
    // A triangle whose third corner rises with i, which makes every number an outline of its own.
    const auto outline = [](int i) {
        Outline o;
        o.points = {{0, 0}, {1, 0}, {1, static_cast<float>(i + 1)}};
        return o;
    };
    // A marker, not the triangle's real pieces: SetAsBox takes half sizes and puts the corner (hx,
    // hy) at index 2, so entry 5 is known by a vertex 2 with y = 6.
    const auto pieces = [](int i) {
        b2PolygonShape shape;
        shape.SetAsBox(1, static_cast<float>(i + 1));
        return std::vector<b2PolygonShape>{shape};
    };
    // Forty more than fit: entries 0 to 39 must make room, and 40 is the oldest one left.
    const int stored = static_cast<int>(ShapeCache::kCapacity) + 40;
    for (int i = 0; i < stored; ++i) {
        const Outline o = outline(i);
        cache.Store(ShapeCache::KeyOf(o, Affine2D{}), o, Affine2D{}, pieces(i));
    }
    for (int i = 0; i < stored; ++i) {
        const Outline o = outline(i);
        const auto* kept = cache.Find(ShapeCache::KeyOf(o, Affine2D{}), o, Affine2D{});
        if (i < 40) {
            EXPECT_EQ(kept, nullptr) << i;
            continue;
        }
        ASSERT_NE(kept, nullptr) << i;
        ASSERT_EQ(kept->size(), 1u);
        EXPECT_EQ(kept->front().m_vertices[2].y, static_cast<float>(i + 1)) << i;
    }
    // The same points at another placement, or with -0 for 0, are another outline.
    Outline o = outline(stored - 1);
    // The outline used here is the last one stored and so still kept; a miss comes from the
    // changed placement, not from the entry having been given up.
    Affine2D moved;
    moved.tx = 0.5f;
    EXPECT_EQ(cache.Find(ShapeCache::KeyOf(o, moved), o, moved), nullptr);
    // -0.0f == 0.0f is true, so points compared by value would match the entry; only the sign bit
    // differs.
    o.points[0].x = -0.0f;
    EXPECT_EQ(cache.Find(ShapeCache::KeyOf(o, Affine2D{}), o, Affine2D{}), nullptr);
}

}  // namespace
}  // namespace platform::physics_test
