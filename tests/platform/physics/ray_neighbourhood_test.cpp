// Rays cast with a kept neighbourhood find, frame after frame, exactly what a search of the whole world
// finds, while the world around them changes in every way a neighbourhood must notice.
#include <functional>
#include <string>
#include <type_traits>

#include "platform/physics/detail/world.hpp"
#include "tests/platform/physics/physics_test_scene.hpp"

namespace platform::physics_test {
namespace {

template <class Hit>
Collider2D* Target(const Hit& hit) {
    if constexpr (std::is_pointer_v<decltype(hit.collider)>) return hit.collider;
    else return hit.collider.Get();
}

template <class Hit>
bool Same(const Hit& a, const RaycastHit2D& b) {
    return Target(a) == b.collider.Get() && a.point.x == b.point.x && a.point.y == b.point.y &&
           a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.distance == b.distance &&
           a.fraction == b.fraction;
}

class RayNeighbourhoods : public PhysicsTest {
protected:
    RayNeighbourhoods() {
        // Ground first: objects are made on it, so that making one is not also a change of layer.
        Layers::Define({"Ground", "Default", "Coins"});
        ground = Layers::GetMask({"Ground"});
    }
    GameObject* Make(const std::string& name, Vector2 at, const char* layer) {
        GameObject* o = scene().CreateObject(name);
        o->transform().SetPosition(at);
        if (const int wanted = Layers::NameToLayer(layer); o->Layer() != wanted) o->SetLayer(wanted);
        return o;
    }
    /// A ground check's three rays from `feet`, with and without the neighbourhood, and with one as plain
    /// pointers (a neighbourhood of its own); false on a difference.
    ::testing::AssertionResult CastAgrees(Vector2 feet, float distance = 0.6f) {
        const Vector2 origins[] = {{feet.x + 0.3f, feet.y}, feet, {feet.x - 0.3f, feet.y}};
        RaycastHit2D kept[3], searched[3];
        RaycastHitNow2D plain[3];
        Physics2D::Raycasts(origins, {0, -1}, distance, kept, ground, near);
        Physics2D::Raycasts(origins, {0, -1}, distance, plain, ground, nearPlain);
        Physics2D::Raycasts(origins, {0, -1}, distance, searched, ground);
        for (int i = 0; i < 3; ++i)
            if (!Same(kept[i], searched[i]) || !Same(plain[i], searched[i]))
                return ::testing::AssertionFailure() << "ray " << i << " from " << origins[i].x << ", " << feet.y;
        return ::testing::AssertionSuccess();
    }
    std::size_t NearbyCasts() { return physics.GetWorld()->NearbyCasts(); }

    std::uint32_t ground = 0;
    RayNeighbourhood near;
    RayNeighbourhood nearPlain;
};

// A walk over uneven ground while it changes under the feet: every change is one a kept neighbourhood
// could miss if it did not notice it.
TEST_F(RayNeighbourhoods, WalkOverChangingGroundFindsWhatTheWorldFinds) {
    scene().BeginBatch();
    Make("Floor", {0, 0}, "Ground")->AddComponent<BoxCollider2D>()->SetSize({8, 1});
    Make("Rail", {8, 0.5f}, "Ground")->AddComponent<EdgeCollider2D>()->SetPoints({{-4, 0}, {0, 0.2f}, {4, 0}});
    Make("Rock", {14, 0}, "Ground")->AddComponent<PolygonCollider2D>()->SetPoints(
        {{-2, 0}, {2, 0}, {2, 0.6f}, {0, 0.3f}, {-2, 0.6f}});
    Make("Coin", {3, 0.8f}, "Coins")->AddComponent<CircleCollider2D>()->SetTrigger(true);
    GameObject* runner = Make("Runner", {0, 1.1f}, "Default");
    runner->AddComponent<BoxCollider2D>();
    scene().EndBatch();
    Frames(1);

    GameObject* step = nullptr;
    GameObject* plank = nullptr;
    // What happens at a frame of the walk, placed by where the feet are; they move 0.1 a frame.
    const std::function<void(float)> events[] = {
        [&](float x) {
            // A step appears far ahead of the feet, then comes to them.
            scene().BeginBatch();
            step = Make("Step", {x + 5, 0.7f}, "Ground");
            step->AddComponent<BoxCollider2D>()->SetSize({0.6f, 0.3f});
            scene().EndBatch();
        },
        [&](float x) { step->transform().SetPosition({x + 0.1f, 0.75f}); },  // a static collider moved
        [&](float x) {
            // A block appears under the front ray, between two casts that keep to the same region.
            scene().BeginBatch();
            Make("Block", {x + 0.6f, 0.3f}, "Ground")->AddComponent<BoxCollider2D>();  // 1 x 1
            scene().EndBatch();
        },
        [&](float) {
            scene().BeginBatch();
            Make("Crate", {0, 0}, "Ground")->transform().SetParent(&step->transform(), false);
            scene().EndBatch();
            step->transform().Find("Crate")->gameObject().AddComponent<BoxCollider2D>()->SetSize({0.2f, 0.7f});
        },
        [&](float) { step->GetComponent<BoxCollider2D>()->SetSize({0.6f, 0.5f}); },  // reshaped in place
        [&](float) { step->GetComponent<BoxCollider2D>()->SetEnabled(false); },
        [&](float) { step->GetComponent<BoxCollider2D>()->SetEnabled(true); },
        [&](float) { step->SetLayer(Layers::NameToLayer("Coins")); },  // off the mask before the world sees it
        [&](float) { step->SetLayer(Layers::NameToLayer("Ground")); },
        [&](float x) {
            // A plank on another layer under the feet, put on the mask a few frames on.
            scene().BeginBatch();
            plank = Make("Plank", {x + 0.3f, 0.85f}, "Default");
            plank->AddComponent<BoxCollider2D>()->SetSize({1, 0.1f});
            scene().EndBatch();
        },
        [&](float) { plank->SetLayer(Layers::NameToLayer("Ground")); },
        [&](float) { Destroy(plank); },
        [&](float) { Destroy(step); },
        [&](float x) {
            // A lift, a moving body on the mask, comes in from beyond what was searched under its own speed.
            scene().BeginBatch();
            GameObject* lift = Make("Lift", {x + 3.5f, 0.7f}, "Ground");
            lift->AddComponent<Rigidbody2D>()->SetBodyType(BodyType2D::Kinematic);
            lift->AddComponent<BoxCollider2D>()->SetSize({2, 0.2f});
            scene().EndBatch();
            lift->GetComponent<Rigidbody2D>()->SetVelocity({-9, 0});
        },
    };
    const int kEvery = 6;  // frames between two events
    int frame = 0;
    for (float x = -3.5f; x < 22; x += 0.1f, ++frame) {
        const int event = frame / kEvery - 2;
        if (frame % kEvery == 0 && event >= 0 && static_cast<std::size_t>(event) < std::size(events))
            events[static_cast<std::size_t>(event)](x);
        const Vector2 feet{x, 1.1f};
        // Cast before the step (the world not yet brought up to the changes) and after it.
        ASSERT_TRUE(CastAgrees(feet)) << "before the step at frame " << frame;
        runner->transform().SetPosition(feet);
        Frames(1);
        ASSERT_TRUE(CastAgrees(feet)) << "after the step at frame " << frame;
    }
    EXPECT_GT(NearbyCasts(), static_cast<std::size_t>(frame)) << "most casts must come from the neighbourhood";
}

// Two grounds level with each other under one ray: which one a search names depends on the order it
// meets them in, which a neighbourhood does not know, so it leaves the answer to the search.
TEST_F(RayNeighbourhoods, LevelGroundsUnderOneRayAreLeftToTheSearch) {
    scene().BeginBatch();
    Make("Left", {-0.5f, 0}, "Ground")->AddComponent<BoxCollider2D>()->SetSize({2, 1});
    Make("Right", {0.5f, 0}, "Ground")->AddComponent<BoxCollider2D>()->SetSize({2, 1});
    Make("Inside", {3, 1}, "Ground")->AddComponent<BoxCollider2D>()->SetSize({0.5f, 3});
    Make("AlsoInside", {3.1f, 1}, "Ground")->AddComponent<BoxCollider2D>()->SetSize({0.5f, 3});
    scene().EndBatch();
    Frames(1);
    for (const Vector2 feet : {Vector2{0, 0.9f}, Vector2{0.02f, 0.9f}, Vector2{3.05f, 1}, Vector2{2.95f, 1}}) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(CastAgrees(feet)) << feet.x;
            Frames(1);
        }
    }
}

// A ray of no length, a long one, and rays in a world that went away: each still finds what the world
// finds, and a neighbourhood from a world that is gone is never read.
TEST_F(RayNeighbourhoods, OddRaysAndANewWorldFindWhatTheWorldFinds) {
    Make("Floor", {0, 0}, "Ground")->AddComponent<BoxCollider2D>()->SetSize({8, 1});
    Frames(1);
    for (const float distance : {0.0f, 0.6f, 3.9f, 5.0f}) {
        ASSERT_TRUE(CastAgrees({0, 0.2f}, distance)) << distance;
        ASSERT_TRUE(CastAgrees({0, 0.2f}, distance)) << distance;
    }
    ASSERT_TRUE(CastAgrees({0, 1}));

    Engine other{Clock::Fixed(1.0 / 60.0)};
    other.AddService(std::make_unique<Physics2DService>());
    GameObject* floor = other.GetScene().CreateObject("Floor");
    floor->SetLayer(Layers::NameToLayer("Ground"));
    floor->AddComponent<BoxCollider2D>()->SetSize({8, 1});
    other.RunFrame();
    ASSERT_TRUE(CastAgrees({0, 1})) << "a neighbourhood kept in another world";
}

}  // namespace
}  // namespace platform::physics_test
