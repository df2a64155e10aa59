// World queries: rays and overlaps, their layer masks, and exact shapes rather than Box2D's margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "physics_test_scene.hpp"

namespace platform::physics_test {
namespace {

// Checks rays, groups of rays, overlaps and collider bounds against small scenes whose answers can
// be worked out by hand from positions and sizes. A test defines its layers if it needs more than
// the default one, builds its objects inside a batch, then asks Physics2D and compares the
// collider's name, distance, point and normal. Layers come first because both Make and the masks
// look them up by name. Several tests have no fixed numbers for their main check: they ask the
// same question by two routes, such as one ray against three together, and require equal answers.
class Queries : public PhysicsTest {
protected:
    // Along +x from the origin: a coin (a trigger), a saw, a wall; a box stands at the origin.
    void BuildTrack() {
        // The fixture's constructor leaves only "Default" defined, so the names used by Make below
        // and by GetMask in the tests have to be defined before either runs.
        Layers::Define({"Default", "Ground", "Coins", "Hazards"});
        scene().BeginBatch();
        GameObject* coin = Make("Coin", {2, 0}, "Coins");
        coin->AddComponent<BoxCollider2D>()->SetTrigger(true);
        GameObject* saw = Make("Saw", {4, 0}, "Hazards");
        saw->AddComponent<Rigidbody2D>()->SetBodyType(BodyType2D::Kinematic);
        // Sizes are left at their defaults here, and the expected hits rest on them: the circle
        // has radius 0.5, so the saw's near side is at x = 3.5, and the unit boxes put the coin's
        // face at 1.5 and the wall's at 5.5.
        saw->AddComponent<CircleCollider2D>();
        Make("Wall", {6, 0}, "Ground")->AddComponent<BoxCollider2D>();
        Make("Crate", {0, 0}, "Ground")->AddComponent<BoxCollider2D>();
        scene().EndBatch();
    }
    // Returns an object with a place and a layer but no collider, so each caller adds the shape it
    // needs. Unlike Wall and Body it opens no batch of its own; callers wrap their calls in one.
    // The layer name must already be defined.
    GameObject* Make(const std::string& name, Vector2 at, const char* layer) {
        GameObject* o = scene().CreateObject(name);
        o->transform().SetPosition(at);
        o->SetLayer(Layers::NameToLayer(layer));
        return o;
    }
    // Turns a miss into the word "none", so tables can list misses beside hits and the collider is
    // never followed when there isn't one.
    static std::string NameOf(const RaycastHit2D& hit) { return hit ? hit.collider->gameObject().Name() : "none"; }
};

TEST_F(Queries, RaycastFindsTheFirstColliderOnTheMaskLayers) {
    BuildTrack();
    struct Case {
        std::uint32_t mask;
        Vector2 origin;
        float distance;
        const char* hit;
        float at;
    };
    // The rays start at x = 0.8, past the crate's right face at 0.5, so the crate can't answer.
    // The fifth case ends at 0.8 + 2.5 = 3.3, short of the saw's edge at 3.5; the sixth is the
    // same ray without an end and reaches it. "Default" holds none of the track's objects, so that
    // mask finds nothing.
    const Case cases[] = {
        {Physics2D::kAllLayers, {0.8f, 0}, 10, "Coin", 1.5f},
        {Layers::GetMask({"Ground", "Hazards"}), {0.8f, 0}, 10, "Saw", 3.5f},
        {Layers::GetMask({"Ground"}), {0.8f, 0}, 10, "Wall", 5.5f},
        {Layers::GetMask({"Default"}), {0.8f, 0}, 10, "none", 0},
        {Layers::GetMask({"Hazards"}), {0.8f, 0}, 2.5f, "none", 0},
        {Layers::GetMask({"Hazards"}), {0.8f, 0}, INFINITY, "Saw", 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit);
        // The direction is deliberately not of unit length. Distances must still come out in world
        // units: the coin is met at 1.5 - 0.8 = 0.7, not at a third of that.
        const RaycastHit2D hit = Physics2D::Raycast(c.origin, {3, 0}, c.distance, c.mask);
        ASSERT_EQ(NameOf(hit), c.hit);
        // A miss has no point or normal to compare; its `at` of 0 is only a filler.
        if (!hit) continue;
        EXPECT_NEAR(hit.point.x, c.at, 1e-3);
        EXPECT_NEAR(hit.distance, c.at - c.origin.x, 1e-3);
        EXPECT_NEAR(hit.normal.x, -1, 1e-4);
        EXPECT_NEAR(hit.normal.y, 0, 1e-4);
    }
}

TEST_F(Queries, RayStartingInsideAColliderHitsItAtDistanceZero) {
    BuildTrack();
    // The wall covers x from 5.5 to 6.5 and y from -0.5 to 0.5, so this start is inside it. With
    // no face crossed, the point is the origin itself and the normal is the reversed direction
    // brought to unit length: {0, 2} gives {0, -1}.
    RaycastHit2D hit = Physics2D::Raycast({6.1f, 0.2f}, {0, 2});
    ASSERT_EQ(NameOf(hit), "Wall");
    EXPECT_EQ(hit.distance, 0);
    EXPECT_NEAR(hit.point.x, 6.1f, 1e-6);
    EXPECT_NEAR(hit.point.y, 0.2f, 1e-6);
    EXPECT_NEAR(hit.normal.y, -1, 1e-6) << "against the ray";

    hit = Physics2D::Raycast({4, 0}, {1, 0}, 0);
    EXPECT_EQ(NameOf(hit), "Saw") << "a ray of no length still finds what it starts in";

    // The start is the crate's centre, but the crate is on "Ground". The ray must leave it, pass
    // the coin, which is off the mask too, and stop at the saw's edge at 3.5.
    hit = Physics2D::Raycast({0, 0}, {1, 0}, 10, Layers::GetMask({"Hazards"}));
    ASSERT_EQ(NameOf(hit), "Saw") << "a collider off the mask is not started in";
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3);
}

TEST_F(Queries, StartingInsideBeatsANearerFaceOfAnotherCollider) {
    Layers::Define({"Default", "Ground", "Coins", "Hazards"});
    scene().BeginBatch();
    // The slab reaches from -2 to 2 on both axes, so its own faces are far from the origin. The
    // blade covers x from 0.05 to 0.07.
    Make("Slab", {0, 0}, "Ground")->AddComponent<BoxCollider2D>()->SetSize({4, 4});
    // A thin blade just ahead of the origin, inside the slab: a ray cast alone would stop on it first.
    Make("Blade", {0.06f, 0}, "Hazards")->AddComponent<BoxCollider2D>()->SetSize({0.02f, 1});
    scene().EndBatch();

    // Both colliders are on the mask. The slab wins at distance 0 because the ray starts in it,
    // though the blade's face is the first one crossed, 0.05 ahead.
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0}, 10);
    ASSERT_EQ(NameOf(hit), "Slab");
    EXPECT_EQ(hit.distance, 0);
    EXPECT_EQ(hit.fraction, 0);
    EXPECT_NEAR(hit.normal.x, -1, 1e-6);

    hit = Physics2D::Raycast({0, 0}, {1, 0}, 10, Layers::GetMask({"Hazards"}));
    ASSERT_EQ(NameOf(hit), "Blade") << "the slab is off the mask";
    EXPECT_NEAR(hit.distance, 0.05f, 1e-4);
    EXPECT_NEAR(hit.normal.x, -1, 1e-5);

    // The start is the middle of the blade and also within the slab. Which of them answers is left
    // open, so only the hit and its distance are checked, not the name.
    hit = Physics2D::Raycast({0.06f, 0}, {-1, 0}, 10, Layers::GetMask({"Ground", "Hazards"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.distance, 0) << "inside both: either may answer, but at once";
}

TEST_F(Queries, RayStartingOnAFaceCountsAsInside) {
    Layers::Define({"Default", "Ground", "Coins", "Hazards"});
    scene().BeginBatch();
    Make("Box", {0, 0}, "Ground")->AddComponent<BoxCollider2D>();
    scene().EndBatch();
    // The start lies on the top face of a unit box, at y = 0.5. The directions go into the box,
    // away from it and along the face; even the ray that leaves at once must report the box, with
    // the normal against the ray as for a start inside.
    for (const Vector2 direction : {Vector2{0, -1}, Vector2{0, 1}, Vector2{1, 0}}) {
        SCOPED_TRACE(direction.y);
        const RaycastHit2D hit = Physics2D::Raycast({0.2f, 0.5f}, direction, 1);
        ASSERT_EQ(NameOf(hit), "Box");
        EXPECT_EQ(hit.distance, 0);
        EXPECT_NEAR(hit.normal.x, -direction.x, 1e-6);
        EXPECT_NEAR(hit.normal.y, -direction.y, 1e-6);
    }
    const RaycastHit2D corner = Physics2D::Raycast({0.5f, 0.5f}, {1, 1}, 1);
    EXPECT_EQ(NameOf(corner), "Box") << "a corner is on the shape too";
    EXPECT_EQ(corner.distance, 0);

    // One ten-thousandth above the face the ordinary cast takes over: the distance is small but
    // greater than 0, and the point lies on the face at 0.5 rather than at the origin. This bounds
    // how much slack the "on the face" rule may have.
    const RaycastHit2D above = Physics2D::Raycast({0.2f, 0.5001f}, {0, -1}, 1);
    ASSERT_EQ(NameOf(above), "Box");
    EXPECT_GT(above.distance, 0) << "just above the face is outside";
    EXPECT_NEAR(above.point.y, 0.5f, 1e-6);
    EXPECT_NEAR(above.normal.y, 1, 1e-6);
}

TEST_F(Queries, RayStartingOnAnEdgeHitsItAtOnceUnlessItStartsInsideAShapeToo) {
    Layers::Define({"Default", "Ground", "Coins", "Hazards"});
    scene().BeginBatch();
    Make("Rail", {0, 0}, "Ground")->AddComponent<EdgeCollider2D>()->SetPoints({{-2, 0}, {0, 0}, {2, 0}});
    // The post covers x from 2 to 4, so its left face passes through the rail's last point at (2,
    // 0). That shared point is where the later rays start.
    Make("Post", {3, 0}, "Hazards")->AddComponent<BoxCollider2D>()->SetSize({2, 2});
    scene().EndBatch();

    // Edges have no inside: the hit is the edge's own, at the start of the ray. At x = 0 two segments
    // meet, both at distance 0.
    for (const float x : {-1.0f, 0.0f}) {
        SCOPED_TRACE(x);
        const RaycastHit2D hit = Physics2D::Raycast({x, 0}, {0, -1}, 5);
        ASSERT_EQ(NameOf(hit), "Rail");
        EXPECT_EQ(hit.distance, 0);
        EXPECT_EQ(hit.fraction, 0);
        // Only the size of the normal's y is checked, because the ray starts on the line itself
        // and either side of the edge would be a fair answer.
        EXPECT_NEAR(std::fabs(hit.normal.y), 1, 1e-6);
    }
    // On the rail and inside the post: the post answers whatever order the two come in.
    for (const Vector2 direction : {Vector2{-1, 0}, Vector2{0, -1}, Vector2{1, 0}}) {
        // The reversed direction as normal shows that the post answers as a shape started in. The
        // three directions go away from the post, along its face and into it, so the result can't
        // hang on where the ray is heading.
        const RaycastHit2D hit = Physics2D::Raycast({2, 0}, direction, 5);
        ASSERT_EQ(NameOf(hit), "Post");
        EXPECT_EQ(hit.distance, 0);
        EXPECT_NEAR(hit.normal.x, -direction.x, 1e-6);
        EXPECT_NEAR(hit.normal.y, -direction.y, 1e-6);
    }
    const RaycastHit2D hit = Physics2D::Raycast({2, 0}, {0, 1}, 5, Layers::GetMask({"Ground"}));
    EXPECT_EQ(NameOf(hit), "Rail") << "the post is off the mask";
}

TEST_F(Queries, CollidersOffTheMaskNeitherStopNorShortenTheRay) {
    Layers::Define({"Default", "Ground", "Coins", "Hazards"});
    scene().BeginBatch();
    // A runner-like box standing on ground pieces, coins in the way: rays from inside the runner, straight
    // down, against the ground only.
    Make("Runner", {1, 0.81f}, "Default")->AddComponent<BoxCollider2D>()->SetSize({0.8f, 1.6f});
    // The coin covers x from 0.75 to 1.25 and y from 0.05 to 0.55, straight under the runner's
    // middle. Of the three rays below only the one at x = 1 passes through it, and it must not
    // stop there.
    auto* coin = Make("Coin", {1, 0.3f}, "Coins")->AddComponent<BoxCollider2D>();
    coin->SetSize({0.5f, 0.5f});
    coin->SetTrigger(true);
    for (int i = 0; i < 3; ++i)
        Make("Ground" + std::to_string(i), {2.0f * static_cast<float>(i), -0.5f}, "Ground")
            ->AddComponent<BoxCollider2D>()
            ->SetSize({2, 1});
    scene().EndBatch();

    // The ground pieces are 2 wide with centres at 0, 2 and 4, so their tops lie at y = 0 and they
    // meet at x = 1 and x = 3. The ray at 1.0 therefore comes down exactly on a seam.
    const std::uint32_t ground = Layers::GetMask({"Ground"});
    for (const float x : {0.6f, 1.0f, 1.4f}) {
        SCOPED_TRACE(x);
        // The runner spans x from 0.6 to 1.4, so the outer rays start on its side faces. Each ray
        // ends at 0.81 - 0.85 = -0.04, just under the ground's top. The fraction is the distance
        // hit over the length asked for, 0.81 / 0.85, about 0.953, so a collider off the mask that
        // shortened the ray would show up here.
        const RaycastHit2D hit = Physics2D::Raycast({x, 0.81f}, {0, -1}, 0.85f, ground);
        ASSERT_TRUE(hit);
        // At the seam both pieces are met at once.
        if (x != 1.0f) {
            EXPECT_EQ(NameOf(hit), x < 1.0f ? "Ground0" : "Ground1");
        }
        EXPECT_NEAR(hit.point.x, x, 1e-6);
        EXPECT_NEAR(hit.point.y, 0, 1e-5);
        EXPECT_NEAR(hit.distance, 0.81f, 1e-5);
        EXPECT_NEAR(hit.fraction, 0.81f / 0.85f, 1e-5);
        EXPECT_NEAR(hit.normal.y, 1, 1e-6);
    }
    // This ray ends at 0.81 - 0.8 = 0.01, above the ground's top at 0.
    EXPECT_FALSE(Physics2D::Raycast({1.4f, 0.81f}, {0, -1}, 0.8f, ground)) << "stops short of the ground";
    EXPECT_EQ(NameOf(Physics2D::Raycast({1.4f, 0.81f}, {0, -1}, 0.85f)), "Runner") << "started in";
    // With coins on the mask, x = 1.4 still misses the coin, whose right side is at 1.25, and
    // lands on the second piece. The ray at x = 1 below meets the coin's top at 0.55 first.
    EXPECT_EQ(NameOf(Physics2D::Raycast({1.4f, 0.81f}, {0, -1}, 0.85f, Layers::GetMask({"Coins", "Ground"}))),
              "Ground1");
    EXPECT_EQ(NameOf(Physics2D::Raycast({1.0f, 0.81f}, {0, -1}, 0.85f, Layers::GetMask({"Coins", "Ground"}))),
              "Coin");
}

TEST_F(Queries, RaysFindTheRightSegmentOfAnEdgeAndPieceOfAPolygon) {
    Layers::Define({"Default", "Ground", "Coins", "Hazards"});
    scene().BeginBatch();
    // The two-sided copy lies lower, on another layer.
    Make("Rail", {0, 0}, "Ground")->AddComponent<EdgeCollider2D>()->SetPoints(
        {{-1, 0}, {1, 0.1f}, {3, 0}, {5, 0.1f}, {7, 0}});
    // The fence has the rail's points moved down by 3, so its heights are the rail's minus 3, and
    // being on "Hazards" it can be asked for alone.
    auto* fence = Make("Fence", {0, -3}, "Hazards")->AddComponent<EdgeCollider2D>();
    fence->SetPoints({{-1, 0}, {1, 0.1f}, {3, 0}, {5, 0.1f}, {7, 0}});
    fence->SetTwoSided(true);
    // Concave: split into convex pieces, with a notch between its two prongs.
    Make("Rock", {10, 0}, "Ground")->AddComponent<PolygonCollider2D>()->SetPoints(
        {{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}});
    scene().EndBatch();

    const std::uint32_t ground = Layers::GetMask({"Ground"});
    const std::uint32_t hazards = Layers::GetMask({"Hazards"});
    // These are the middles of the four segments. Each segment rises or falls 0.1 over 2 units, so
    // its middle is at height 0.05 and its normal leans by about 0.05. Hitting a wrong segment
    // would change the height or the lean.
    for (const float x : {0.0f, 2.0f, 4.0f, 6.0f}) {
        SCOPED_TRACE(x);
        RaycastHit2D hit = Physics2D::Raycast({x, 2}, {0, -1}, 10, ground);
        ASSERT_EQ(NameOf(hit), "Rail");
        EXPECT_NEAR(hit.point.y, 0.05f, 1e-5);
        EXPECT_GT(hit.normal.y, 0.99f);
        EXPECT_NEAR(std::fabs(hit.normal.x), 0.05f, 1e-3);
        hit = Physics2D::Raycast({x, -1}, {0, 1}, 10, ground);
        ASSERT_EQ(NameOf(hit), "Rail") << "rays meet a one-sided rail from below too";
        EXPECT_NEAR(hit.point.y, 0.05f, 1e-5);
        EXPECT_LT(hit.normal.y, -0.99f);
        hit = Physics2D::Raycast({x, -5}, {0, 1}, 10, hazards);
        ASSERT_EQ(NameOf(hit), "Fence");
        EXPECT_NEAR(hit.point.y, -2.95f, 1e-5);
        EXPECT_LT(hit.normal.y, -0.99f);
    }

    // At 0.05 into the rock the left prong's sloping side is at 2 - 1.5 * 0.05 = 1.925, so a start
    // at 1.8 is inside.
    RaycastHit2D hit = Physics2D::Raycast({10.05f, 1.8f}, {0, -1}, 10, ground);
    ASSERT_EQ(NameOf(hit), "Rock");
    EXPECT_EQ(hit.distance, 0) << "inside a prong";
    // At 1.2 into the rock the notch's right slope is at 0.5 + 1.5 * 0.2 = 0.8, so a ray from 1.5
    // falls 0.7. If the polygon were treated as its convex outline, this start would count as
    // inside and give 0.
    hit = Physics2D::Raycast({11.2f, 1.5f}, {0, -1}, 10, ground);
    ASSERT_EQ(NameOf(hit), "Rock");
    EXPECT_NEAR(hit.distance, 0.7f, 1e-4) << "from the notch down to its floor";
    hit = Physics2D::Raycast({10.5f, 0.5f}, {1, 0}, 10, ground);
    ASSERT_EQ(NameOf(hit), "Rock");
    EXPECT_EQ(hit.distance, 0);
}

TEST_F(Queries, RaysThatMeanNothingFindNothing) {
    BuildTrack();
    // The crate's face is 2.5 ahead of this start, so a valid ray along +x would hit it. The
    // misses here come from the zero direction, the NaN, the negative length and the infinite
    // direction. An infinite length is allowed, as the last line shows.
    EXPECT_FALSE(Physics2D::Raycast({-3, 0}, {0, 0}, 10));
    EXPECT_FALSE(Physics2D::Raycast({NAN, 0}, {1, 0}, 10));
    EXPECT_FALSE(Physics2D::Raycast({-3, 0}, {1, 0}, NAN));
    EXPECT_FALSE(Physics2D::Raycast({-3, 0}, {1, 0}, -5));
    EXPECT_FALSE(Physics2D::Raycast({-3, 0}, {INFINITY, 0}, 10));
    EXPECT_TRUE(Physics2D::Raycast({-3, 0}, {1, 0}, INFINITY));
}

// Rays sharing a pass must each find what their own Raycast finds, to the bit: the ground check's
// three come from inside the runner, past colliders off the mask, onto edges and pieces of polygons.
TEST_F(Queries, RaysTogetherFindWhatEachRayFindsAlone) {
    Layers::Define({"Default", "Ground", "Coins", "Hazards"});
    scene().BeginBatch();
    Make("Rail", {0, 0}, "Ground")->AddComponent<EdgeCollider2D>()->SetPoints(
        {{-1, 0}, {1, 0.1f}, {3, 0}, {5, 0.1f}, {7, 0}});
    Make("Rock", {10, 0}, "Ground")->AddComponent<PolygonCollider2D>()->SetPoints(
        {{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}});
    Make("Crate", {4, 0.6f}, "Ground")->AddComponent<BoxCollider2D>();
    Make("Coin", {1, 0.4f}, "Coins")->AddComponent<CircleCollider2D>()->SetTrigger(true);
    Make("Runner", {6, 0.7f}, "Default")->AddComponent<BoxCollider2D>();
    scene().EndBatch();

    // Compares with == on purpose, without a tolerance, and checks each field even for a miss, so
    // two misses must also agree in what they leave in the result.
    auto same = [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.collider.Get() == b.collider.Get() && a.point.x == b.point.x && a.point.y == b.point.y &&
               a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.distance == b.distance &&
               a.fraction == b.fraction;
    };
    const std::uint32_t masks[] = {Physics2D::kAllLayers, Layers::GetMask({"Ground"}), Layers::GetMask({"Coins"})};
    const Vector2 directions[] = {{0, -1}, {0.3f, -2}, {1, 0}};
    // Counts rays that hit, since a sweep in which everything missed would pass the comparison
    // without testing much.
    int hits = 0;
    for (std::uint32_t mask : masks)
        for (Vector2 direction : directions)
            for (float distance : {0.0f, 0.5f, 1.3f, 3.9f, 8.0f})
                for (float x = -1.5f; x < 12.5f; x += 0.35f)
                    for (float y : {-0.2f, 0.3f, 0.65f, 1.1f, 1.9f}) {
                        const Vector2 origins[] = {{x + 0.4f, y}, {x, y}, {x - 0.4f, y}};
                        RaycastHit2D together[3];
                        // The three rays share direction, length and mask and differ only in
                        // origin. Result i belongs to origin i, which the comparison below relies
                        // on. The origins are 0.4 apart, so one group can straddle a shape's edge,
                        // with some rays hitting and others missing.
                        Physics2D::Raycasts(origins, direction, distance, together, mask);
                        for (int i = 0; i < 3; ++i) {
                            const RaycastHit2D alone = Physics2D::Raycast(origins[i], direction, distance, mask);
                            ASSERT_TRUE(same(together[i], alone))
                                << "ray " << i << " from " << origins[i].x << ", " << y << ", length "
                                << distance;
                            hits += alone ? 1 : 0;
                        }
                    }
    EXPECT_GT(hits, 1000) << "the cases must reach the shapes";

    // The bad origin comes first, so giving up at the first invalid ray would leave the second one
    // without its hit on the crate's top at y = 1.1.
    const Vector2 odd[] = {{NAN, 0}, {4, 2}};
    RaycastHit2D two[2];
    Physics2D::Raycasts(odd, {0, -1}, 3, two);
    EXPECT_FALSE(two[0]);
    EXPECT_TRUE(same(two[1], Physics2D::Raycast({4, 2}, {0, -1}, 3))) << "one bad origin spoils only its own ray";
}

// Near a 1 x 1 box at the origin: Box2D's broad phase sees all of these; only some touch the shape.
TEST_F(Queries, OverlapsTestTheShapesNotTheirBroadPhaseBoxes) {
    Wall("Box", {0, 0}, {1, 1});
    struct Case {
        const char* name;
        bool circle;
        Vector2 centre;
        float radius;
        Vector2 size;
        float angle;
        bool hits;
    };
    // The corner cases turn on the distance from (0.8, 0.8) to (0.5, 0.5), about 0.424: radius
    // 0.38 falls short and 0.45 reaches. The half-unit box at x = 0.8 has its face at 0.55, clear
    // of 0.5; turned 45 degrees its corner reaches 0.8 - 0.354 = 0.446 and touches. The long bar
    // passes more than 1 unit from the box's corner, though its bounds run from about -0.89 to
    // 3.49 on both axes.
    const Case cases[] = {
        {"circle just clear of a face", true, {0.59f, 0}, 0.05f, {}, 0, false},
        {"circle clear of a corner", true, {0.8f, 0.8f}, 0.38f, {}, 0, false},
        {"circle over a corner", true, {0.8f, 0.8f}, 0.45f, {}, 0, true},
        {"box just clear of a face", false, {1.06f, 0}, 0, {1, 1}, 0, false},
        {"box clear of a face", false, {0.8f, 0}, 0, {0.5f, 0.5f}, 0, false},
        {"the same box turned onto the face", false, {0.8f, 0}, 0, {0.5f, 0.5f}, 45, true},
        {"box inside", false, {0, 0}, 0, {0.2f, 0.2f}, 10, true},
        {"box around it", false, {0.2f, 0}, 0, {3, 3}, 0, true},
        {"a long bar turned past it, its bounds all around it", false, {1.3f, 1.3f}, 0, {6, 0.2f}, -45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = c.circle ? Physics2D::OverlapCircleAll(c.centre, c.radius)
                                    : Physics2D::OverlapBoxAll(c.centre, c.size, c.angle);
        EXPECT_EQ(found.size(), c.hits ? 1u : 0u);
    }
}

// Circles decide most boxes without measuring the distance; near the rim, and far along the run where
// floats are coarse, they must still agree with the shapes.
TEST_F(Queries, CirclesAgreeWithTheShapesNearTheirRimFarAlongTheRun) {
    // Around 15000 neighbouring floats are about 0.001 apart, so rounding there is far coarser
    // than near the origin. The margins in the cases below, 0.01 and up, stay wider than that
    // step.
    constexpr float kFar = 15000;
    Wall("Box", {kFar, 0}, {1, 1});  // corners at 0.51 from its centre on each axis, skin included
    const float corner = 0.51f * std::sqrt(2.0f);
    struct Case {
        const char* name;
        Vector2 centre;
        float radius;
        bool hits;
    };
    // With radius 5, a centre 5.5 to the left puts the rim at -0.5 from the box's centre, past the
    // skin at -0.51, so they touch; 5.53 puts it at -0.53, clear by 0.02. For the corner cases
    // 5.6568 is the distance from (4, 4) to the box's centre, and `corner` takes off the stretch
    // inside the box. In the last case the corner is about 6.35 away, beyond 6.2, although the two
    // bounds overlap.
    const Case cases[] = {
        {"box deep inside", {kFar + 2, 0}, 5, true},
        {"box across the rim", {kFar - 5, 0}, 5, true},
        {"face just inside the rim", {kFar - 5.5f, 0}, 5, true},
        {"face just outside the rim", {kFar - 5.53f, 0}, 5, false},
        {"corner clear of the rim", {kFar + 4, 4}, 5.6568f - corner - 0.1f, false},
        {"corner over the rim", {kFar + 4, 4}, 5.6568f - corner + 0.1f, true},
        {"outside, the bounds of both meeting", {kFar + 5, 5}, 6.2f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Physics2D::OverlapCircleAll(c.centre, c.radius).size(), c.hits ? 1u : 0u);
    }
}

// An upright box settles circles and upright boxes across its edge by their centres and bounds, and
// other polygons by their points; near the edge, far along the run, it must still agree with the shapes.
TEST_F(Queries, UprightBoxesAgreeWithTheShapesNearTheirEdgesFarAlongTheRun) {
    constexpr float kFar = 15000;
    scene().BeginBatch();
    GameObject* ball = scene().CreateObject("Ball");
    ball->transform().SetPosition(Vector2{kFar, 0});
    ball->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    scene().EndBatch();
    Wall("Crate", {kFar, 10}, {1, 1});  // its bounds reach 0.51 from its centre, skin included
    GameObject* tilted = Wall("Tilted", {kFar, 20}, {1, 1});
    // Wall has already closed its batch, so this turn is a change to an existing object, which is
    // why a frame is run before the queries.
    tilted->transform().SetRotation(45);
    Frames(1);  // the turn reaches the body
    struct Case {
        const char* name;
        Vector2 centre;
        Vector2 size;
        const char* hits;
    };
    // A query box 2 wide has its left edge 1 before its centre. At 1.49 that edge is at 0.49 and
    // meets the ball's 0.5; at 1.51 it misses, as circles have no skin. The crate reaches 0.51, so
    // 1.5 touches and 1.52 doesn't. For the ball's corner case the query's corner is at (0.4,
    // 0.4), about 0.566 from the centre: within the ball's bounds but outside the ball.
    const Case cases[] = {
        {"across the ball", {kFar + 1, 0}, {2.4f, 4}, "Ball"},
        {"the ball just inside the edge", {kFar + 1.49f, 0}, {2, 4}, "Ball"},
        {"the ball just outside the edge", {kFar + 1.51f, 0}, {2, 4}, "none"},
        {"off the ball's corner, its bounds inside", {kFar + 1.4f, 1.4f}, {2, 2}, "none"},
        {"across the crate", {kFar + 1, 10}, {2.4f, 4}, "Crate"},
        {"the crate just inside the edge", {kFar + 1.5f, 10}, {2, 4}, "Crate"},
        {"the crate just outside the edge", {kFar + 1.52f, 10}, {2, 4}, "none"},
        {"clear of the crate by less than the broad phase's margin", {kFar + 1.59f, 10}, {2, 4}, "none"},
        {"over the tilted box's bounds, clear of its corner", {kFar + 1.4f, 21.4f}, {2, 2}, "none"},
        {"over its corner", {kFar + 1, 21}, {2, 2}, "Tilted"},
        // Its right corner is at kFar + 0.7071, the skin 0.01 beyond it.
        {"the tilted box's corner well inside the edge", {kFar + 1.7071f - 0.1f, 20}, {2, 4}, "Tilted"},
        {"its corner just inside the edge", {kFar + 1.7071f - 0.02f, 20}, {2, 4}, "Tilted"},
        {"its corner just outside the edge", {kFar + 1.7071f + 0.02f, 20}, {2, 4}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = Physics2D::OverlapBoxAll(c.centre, c.size, 0);
        // The three objects stand 10 apart in y and no query is taller than 4, so each can reach
        // one at most. The check also makes reading the first entry enough.
        ASSERT_LE(found.size(), 1u);
        EXPECT_EQ(found.empty() ? "none" : found[0]->gameObject().Name(), c.hits);
    }
}

TEST_F(Queries, OverlapsFilterByMaskAndListEachColliderOnce) {
    BuildTrack();
    scene().BeginBatch();
    GameObject* rock = Make("Rock", {2, 3}, "Ground");
    rock->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}});
    GameObject* rail = Make("Rail", {0, -2}, "Ground");
    rail->AddComponent<EdgeCollider2D>()->SetPoints({{-1, 0}, {1, 0.1f}, {3, 0}, {5, 0.1f}, {7, 0}});
    scene().EndBatch();

    // Sorts the names, so this test says nothing about the order of the list, only what is in it.
    // A collider listed twice would still show as a repeated name.
    auto names = [](const std::vector<Ref<Collider2D>>& found) {
        std::vector<std::string> out;
        for (const auto& c : found) out.push_back(c->gameObject().Name());
        std::sort(out.begin(), out.end());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(Physics2D::OverlapCircleAll({3, 1}, 10)),
              (Names{"Coin", "Crate", "Rail", "Rock", "Saw", "Wall"}))
        << "triggers too; the rock's pieces and the rail's edges once each";
    EXPECT_EQ(names(Physics2D::OverlapCircleAll({3, 1}, 10, Layers::GetMask({"Coins", "Hazards"}))),
              (Names{"Coin", "Saw"}));
    // The box covers x from -1 to 7 and y from -0.5 to 0.5. The rail, at most -1.9 high, and the
    // rock, from 3 up, are on "Ground" too but out of reach.
    EXPECT_EQ(names(Physics2D::OverlapBoxAll({3, 0}, {8, 1}, 0, Layers::GetMask({"Ground"}))), (Names{"Crate", "Wall"}));

    // Starts with five empty entries, so a query that appended instead of clearing would give back
    // six.
    std::vector<Ref<Collider2D>> reused(5);
    Physics2D::OverlapCircle({4, 0}, 0.1f, reused);
    EXPECT_EQ(names(reused), Names{"Saw"}) << "the list is cleared first";
}

// A mask of few colliders is answered by walking them instead of the broad phase's tree; what it finds,
// and the order it lists them in, must be the tree's.
TEST_F(Queries, OverlapsOnFewLayersFindWhatTheTreeFindsInItsOrder) {
    Layers::Define({"Default", "Characters", "Crowd"});
    scene().BeginBatch();
    // Fills a grid of 8 columns and 5 rows one unit apart. Number 10 lands at (2, 1), and is the
    // one moved to another layer further down.
    for (int i = 0; i < 40; ++i) {
        const Vector2 at{static_cast<float>(i % 8), static_cast<float>(i / 8)};
        Make("Crowd" + std::to_string(i), at, "Crowd")->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
    }
    Make("Square", {1.5f, 1.5f}, "Characters")->AddComponent<BoxCollider2D>()->SetSize({0.3f, 0.3f});
    Make("Ball", {4.5f, 2.5f}, "Characters")->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
    // Concave: several pieces, listed once.
    Make("Hook", {6, 3.5f}, "Characters")->AddComponent<PolygonCollider2D>()->SetPoints(
        {{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.2f}, {0, 1}});
    GameObject* sleeper = Make("Sleeper", {3, 1.5f}, "Characters");
    sleeper->AddComponent<Rigidbody2D>()->SetBodyType(BodyType2D::Kinematic);
    sleeper->AddComponent<BoxCollider2D>()->SetSize({0.3f, 0.3f});
    scene().EndBatch();
    const std::uint32_t characters = Layers::GetMask({"Characters"});

    // Filters by the layer each collider has now and keeps the order of the list. Passing
    // kAllLayers turns the filter off, which is how the short list is read as it stands.
    auto names = [](const std::vector<Collider2D*>& found, std::uint32_t mask) {
        std::vector<std::string> out;
        for (const Collider2D* c : found)
            if (mask & (1u << c->gameObject().Layer())) out.push_back(c->gameObject().Name());
        return out;
    };
    // All layers hold too many colliders to walk: those queries go through the tree.
    std::vector<Collider2D*> few, all;
    // Asks with the narrow mask and with all layers, then filters the second answer down to the
    // same mask. The first comparison is unsorted, so the order must match as well. Only the
    // circle's result is held against the expected names, sorted to make the table easy to write;
    // the turned box is compared between the two routes alone.
    auto check = [&](const char* what, Vector2 centre, float radius, std::vector<std::string> expected) {
        SCOPED_TRACE(what);
        Physics2D::OverlapCircle(centre, radius, few, characters);
        Physics2D::OverlapCircle(centre, radius, all);
        EXPECT_EQ(names(few, Physics2D::kAllLayers), names(all, characters));
        std::vector<std::string> sorted = names(few, Physics2D::kAllLayers);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, expected);
        Physics2D::OverlapBox(centre, {radius * 2, radius * 2}, 30, few, characters);
        Physics2D::OverlapBox(centre, {radius * 2, radius * 2}, 30, all);
        EXPECT_EQ(names(few, Physics2D::kAllLayers), names(all, characters)) << "turned boxes alike";
    };
    using Names = std::vector<std::string>;
    check("everything", {4, 2}, 10, Names{"Ball", "Hook", "Sleeper", "Square"});
    check("one", {1.5f, 1.5f}, 0.5f, Names{"Square"});
    // The circle reaches x from 1.95 to 2.55, between the square's side at 1.65 and the sleeper's
    // at 2.85. It does touch crowd boxes, so the wide query has results and the filter has to
    // remove them.
    check("near the boxes of two but on neither", {2.25f, 1.5f}, 0.3f, Names{});

    // No frame is run before the next check, so leaving the simulation must take effect on queries
    // at once.
    sleeper->GetComponent<Rigidbody2D>()->SetSimulated(false);
    check("a body out of the simulation is not found", {4, 2}, 10, Names{"Ball", "Hook", "Square"});

    // Layers changed between steps count at once.
    scene().Find("Crowd10")->SetLayer(Layers::NameToLayer("Characters"));
    // One collider joins the mask and another leaves it, so both directions are covered: a stale
    // list of the layer's colliders would either miss Crowd10 or still give Square.
    scene().Find("Square")->SetLayer(Layers::NameToLayer("Crowd"));
    check("after layers changed", {4, 2}, 10, Names{"Ball", "Crowd10", "Hook"});
    Frames(2);
    check("and after the step", {4, 2}, 10, Names{"Ball", "Crowd10", "Hook"});
}

TEST_F(Queries, BoundsAreExactToTheShape) {
    scene().BeginBatch();
    GameObject* tilted = scene().CreateObject("Tilted");
    tilted->transform().SetPosition({3, 1});
    tilted->transform().SetRotation(45);
    tilted->AddComponent<BoxCollider2D>()->SetSize({2, 2});
    GameObject* ball = scene().CreateObject("Ball");
    ball->transform().SetPosition({-2, 0});
    ball->transform().SetLocalScale({2, 1, 1});
    auto* circle = ball->AddComponent<CircleCollider2D>();
    // The offset is scaled with the object: 0.5 * 2 = 1 puts the centre at -2 + 1 = -1. The radius
    // follows the larger scale, 0.5 * 2 = 1, and the shape stays round, hence bounds from -1 to 1
    // in y although y isn't scaled.
    circle->SetOffset({0.5f, 0});
    GameObject* off = scene().CreateObject("Off");
    off->transform().SetPosition({0, 5});
    auto* offBox = off->AddComponent<BoxCollider2D>();
    offBox->SetSize({1, 3});
    // A disabled collider must still report where its shape would be: 3 tall around y = 5, so from
    // 3.5 to 6.5.
    offBox->SetEnabled(false);
    scene().EndBatch();
    Frames(1);

    struct Case {
        const char* name;
        const Collider2D* collider;
        Vector2 min, max;
    };
    // Half the diagonal of a 2 x 2 box, which is how far its corners reach along each axis after a
    // turn of 45 degrees. No skin is added, unlike in the overlap cases.
    const float h = std::sqrt(2.0f);
    const Case cases[] = {
        {"a box turned 45 degrees", tilted->GetComponent<Collider2D>(), {3 - h, 1 - h}, {3 + h, 1 + h}},
        {"a scaled circle off its centre", circle, {-2, -1}, {0, 1}},
        {"a disabled box", offBox, {-0.5f, 3.5f}, {0.5f, 6.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bounds2D b = c.collider->Bounds();
        EXPECT_NEAR(b.min.x, c.min.x, 1e-5);
        EXPECT_NEAR(b.min.y, c.min.y, 1e-5);
        EXPECT_NEAR(b.max.x, c.max.x, 1e-5);
        EXPECT_NEAR(b.max.y, c.max.y, 1e-5);
        EXPECT_NEAR(b.Center().x, (c.min.x + c.max.x) / 2, 1e-5);
    }
}

// The same shapes with their world box taken from the outline, as shapes without a plain box do.
struct OutlineBox final : BoxCollider2D {
    // Answering false declines the direct calculation, so Bounds has to go through the outline.
    // Everything else is inherited, leaving the route as the only difference from a plain box.
    bool PlainBounds(const Affine2D&, Bounds2D&) const override { return false; }
};
struct OutlineCircle final : CircleCollider2D {
    bool PlainBounds(const Affine2D&, Bounds2D&) const override { return false; }
};

// Stricter than comparing with ==, which would take 0 and -0 for equal.
bool SameBits(const Bounds2D& a, const Bounds2D& b) {
    return std::memcmp(&a, &b, sizeof(Bounds2D)) == 0;
}

TEST_F(Queries, PlainBoundsMatchTheOutlineToTheBit) {
    struct Case {
        const char* name;
        float parentTurn;
        Vector3 parentScale;
        Vector3 at;
        float turn;
        Vector3 scale;
        Vector2 offset, size;  // size.x doubles as the circle's radius
    };
    // Each row is used for a box and a circle alike, so the negative size also gives a circle of
    // radius -1.5, and the zero scale flattens both in x. The mirrored and parented rows have
    // negative scales, where the smaller and larger corners can easily be swapped.
    const Case cases[] = {
        {"still", 0, {1, 1, 1}, {0, 0, 0}, 0, {1, 1, 1}, {0, 0}, {1, 1}},
        {"turned and off its centre", 0, {1, 1, 1}, {3.3f, -1.7f, 0}, 31, {1, 1, 1}, {0.25f, -0.4f}, {0.7f, 1.9f}},
        {"mirrored and squashed", 0, {1, 1, 1}, {-5, 2, 1}, -135, {-2, 0.5f, 1}, {1, 0}, {2, 0.3f}},
        {"a negative size", 0, {1, 1, 1}, {1, 1, 0}, 90, {1, 1, 1}, {0, 0}, {-1.5f, 2}},
        {"flattened to nothing", 0, {1, 1, 1}, {2, 2, 0}, 10, {0, 1, 1}, {0, 0}, {1, 1}},
        {"under a turned, scaled parent", 47, {1.5f, -0.75f, 1}, {4.1f, 0.9f, 0}, -12, {1.1f, 1, 1}, {0.3f, 0.2f}, {0.8f, 1.6f}},
        {"far along the run", 0, {1, 1, 1}, {12345.67f, 3.21f, 0}, 0, {1, 1, 1}, {0, -0.05f}, {0.9f, 1.8f}},
    };
    scene().BeginBatch();
    struct Pair {
        const Case* c;
        Collider2D *box, *outlineBox, *circle, *outlineCircle;
    };
    // Each entry points back to its row in `cases`, which lives until the end of the test.
    std::vector<Pair> pairs;
    for (const Case& c : cases) {
        GameObject* parent = scene().CreateObject(std::string(c.name) + " parent");
        parent->transform().SetRotation(c.parentTurn);
        parent->transform().SetLocalScale(c.parentScale);
        GameObject* o = scene().CreateObject(c.name);
        o->transform().SetParent(&parent->transform(), false);
        // Place, turn and scale are written after parenting and in local terms, so a turned,
        // scaled parent acts on all of them.
        o->transform().SetLocalPosition(c.at);
        o->transform().SetLocalRotation(c.turn);
        o->transform().SetLocalScale(c.scale);
        // All four colliders sit on one object and so share one transform; a difference in their
        // bounds can only come from how they are calculated.
        auto* box = o->AddComponent<BoxCollider2D>();
        auto* outlineBox = o->AddComponent<OutlineBox>();
        auto* circle = o->AddComponent<CircleCollider2D>();
        auto* outlineCircle = o->AddComponent<OutlineCircle>();
        // The casts give the list a single element type, which the loop needs in order to deduce
        // it from two different pointer types.
        for (BoxCollider2D* b : {static_cast<BoxCollider2D*>(box), static_cast<BoxCollider2D*>(outlineBox)}) {
            b->SetOffset(c.offset);
            b->SetSize(c.size);
            b->SetEnabled(false);  // out of the world: the boxes come from the transform alone
        }
        for (CircleCollider2D* r : {static_cast<CircleCollider2D*>(circle), static_cast<CircleCollider2D*>(outlineCircle)}) {
            r->SetOffset(c.offset);
            r->SetRadius(c.size.x);
            r->SetEnabled(false);
        }
        pairs.push_back({&c, box, outlineBox, circle, outlineCircle});
    }
    scene().EndBatch();
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.c->name);
        EXPECT_TRUE(SameBits(p.box->Bounds(), p.outlineBox->Bounds()));
        EXPECT_TRUE(SameBits(p.circle->Bounds(), p.outlineCircle->Bounds()));
        // And again once moved: nothing of the last answer is kept.
        p.box->transform().SetLocalPosition(p.c->at + Vector3(0.5f, -0.25f, 0));
        // The move was made through the box's transform, but it shifts all four colliders. No
        // frame runs in between, so the new bounds have to be worked out from the transform when
        // asked for.
        EXPECT_TRUE(SameBits(p.box->Bounds(), p.outlineBox->Bounds()));
        EXPECT_TRUE(SameBits(p.circle->Bounds(), p.outlineCircle->Bounds()));
    }
}

}  // namespace
}  // namespace platform::physics_test
