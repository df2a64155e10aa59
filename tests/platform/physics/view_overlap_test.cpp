// A box that drifts along a small track frame by frame finds what a fresh world query finds in every
// frame, while pieces are placed into view, colliders go, a saw on a path crosses into view, a coin is
// collected and bodies are switched off and on; and it walks the world's tree only now and then.
#include "platform/physics/view_overlap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "physics_test_scene.hpp"

namespace platform::physics_test {
namespace {

class ViewOverlapTest : public PhysicsTest {
protected:
    /// Names of what the view finds, sorted, each once.
    std::vector<std::string> Seen(Vector2 centre, Vector2 size) {
        view.Overlap(centre, size, standing, moving);
        std::vector<std::string> names;
        for (const std::uint32_t at : standing) names.push_back(view.Found()[at]->gameObject().Name());
        for (const Collider2D* c : moving) names.push_back(c->gameObject().Name());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> Queried(Vector2 centre, Vector2 size) {
        std::vector<std::string> names;
        for (const auto& c : Physics2D::OverlapBoxAll(centre, size, 0)) names.push_back(c->gameObject().Name());
        std::sort(names.begin(), names.end());
        return names;
    }
    GameObject* Shape(const std::string& name, Vector2 at, const std::function<void(GameObject&)>& add) {
        scene().BeginBatch();
        GameObject* o = scene().CreateObject(name);
        o->transform().SetPosition(at);
        add(*o);
        scene().EndBatch();
        return o;
    }

    ViewOverlap view;
    std::vector<std::uint32_t> standing;
    std::vector<Collider2D*> moving;
};

TEST_F(ViewOverlapTest, FindsWhatAFreshQueryFindsEveryFrameAsTheTrackChanges) {
    // Far along the run, where Box2D's rounding reaches millimetres; the view's step is no round number,
    // so its edges cross every shape at many offsets.
    constexpr float kFar = 15000;
    Wall("Floor", {kFar + 20, -1}, {40, 1});
    Wall("Crate", {kFar + 6, 0.5f}, {1, 1});
    Wall("Tilted", {kFar + 11, 1}, {1, 1})->transform().SetRotation(30);
    Shape("Rock", {kFar + 14, 0}, [](GameObject& o) {  // concave: split into pieces
        o.AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}});
    });
    Shape("Rail", {kFar + 17, 2}, [](GameObject& o) {
        o.AddComponent<EdgeCollider2D>()->SetPoints({{-1, 0}, {1, 0.1f}, {3, 0}, {5, 0.1f}});
    });
    GameObject* coin = Shape("Coin", {kFar + 9, 1.5f}, [](GameObject& o) {
        auto* circle = o.AddComponent<CircleCollider2D>();
        circle->SetRadius(0.3f);
        circle->SetTrigger(true);
    });
    GameObject* sawOnPath = Body("Saw", {kFar + 40, 1}, {0.8f, 0.8f}, BodyType2D::Kinematic);
    GameObject* crate2 = Wall("Crate2", {kFar + 25, 0.5f}, {1, 1});
    GameObject* ball = Body("Ball", {kFar + 30, 6}, {0.5f, 0.5f});
    GameObject* sleeper = Body("Sleeper", {kFar + 12, 3}, {0.5f, 0.5f}, BodyType2D::Static);
    Frames(1);

    // What happens at which frame while the view goes along.
    std::map<int, std::function<void()>> events{
        {40, [&] { Wall("Placed", {kFar + 15, 3}, {2, 0.5f}); }},  // a piece placed into view ahead
        {70, [&] { coin->GetComponent<CircleCollider2D>()->SetEnabled(false); }},  // a coin collected
        {75, [&] { coin->GetComponent<CircleCollider2D>()->SetEnabled(true); }},
        {90, [&] { sleeper->GetComponent<Rigidbody2D>()->SetEnabled(false); }},     // a body switched off
        {110, [&] { Destroy(crate2); }},                                            // a collider removed
        {130, [&] { sleeper->GetComponent<Rigidbody2D>()->SetEnabled(true); }},
        {150, [&] { crate2 = Wall("Crate2", {kFar + 25, 0.5f}, {1, 1}); }},
        {170, [&] { sleeper->transform().SetPosition(Vector2{kFar + 20, 2}); }},  // a static body moved by code
        {180, [&] { coin->transform().SetPosition(Vector2{kFar + 21, 1}); }},      // and a lone collider
    };
    const Vector2 size{9, 5};
    int walked = 0;
    for (int frame = 0; frame < 240; ++frame) {
        if (const auto e = events.find(frame); e != events.end()) e->second();
        // The saw comes towards the view along its path, moved by code each frame.
        sawOnPath->transform().SetPosition(Vector2{kFar + 40 - frame * 0.17f, 1});
        Frames(1);
        const Vector2 centre{kFar + 2 + frame * 0.0937f, 1.5f + 0.8f * std::sin(frame * 0.1f)};
        const std::uint64_t walks = view.Walks();
        ASSERT_EQ(Seen(centre, size), Queried(centre, size)) << "frame " << frame;
        walked += view.Walks() != walks;
    }
    EXPECT_NE(ball->transform().Position().y, 6.0f) << "the ball fell through the view";
    EXPECT_LT(walked, 40) << "the tree is walked again only when something standing changed or the view left its region";
}

TEST_F(ViewOverlapTest, RefusesWhatTheWorldQueryRefuses) {
    Wall("Floor", {0, 0}, {10, 1});
    Frames(1);
    struct Case {
        const char* name;
        Vector2 centre, size;
    };
    const Case cases[] = {
        {"no width", {0, 0}, {0, 2}},
        {"negative height", {0, 0}, {2, -1}},
        {"not a number", {NAN, 0}, {2, 2}},
        {"endless", {0, 0}, {INFINITY, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Seen(c.centre, c.size).empty());
        EXPECT_TRUE(Queried(c.centre, c.size).empty());
    }
}

}  // namespace
}  // namespace platform::physics_test
