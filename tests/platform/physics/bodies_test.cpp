// Bodies, shapes and joints: how they follow the scene, the clock and the transforms game code moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "physics_test_scene.hpp"
#include "platform/physics/detail/world.hpp"
#include "platform/reflect/loader.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform::physics_test {
namespace {

// The tests in this fixture share helpers that build a parent with physics objects under it, so
// one write to the parent's transform can be followed down to a body and to a collider that has
// none. `physics` and `scene()` come from the base fixture.
class Bodies : public PhysicsTest {
protected:
    /// A kinematic saw at (1, 1) under `track`; call between BeginBatch and EndBatch.
    GameObject* SawOn(GameObject& track) {
        // The saw's position is local to the track. It is also (1, 1) in the world while the track
        // stands unturned and unscaled at the origin, and the tests below derive their expected
        // numbers from that.
        GameObject* saw = scene().CreateObject("Saw", &track.transform());
        saw->transform().SetLocalPosition({1, 1});
        saw->AddComponent<Rigidbody2D>()->SetBodyType(BodyType2D::Kinematic);
        saw->AddComponent<CircleCollider2D>();
        return saw;
    }
    /// A track with a kinematic saw and a static spike collider at x 4 under it, made in one batch.
    struct Track {
        GameObject* track;
        GameObject* saw;
        GameObject* spike;
    };
    Track TrackWithSawAndSpike() {
        scene().BeginBatch();
        GameObject* track = scene().CreateObject("Track");
        // `SawOn` opens no batch of its own, so it has to be called here, between the two batch
        // calls.
        GameObject* saw = SawOn(*track);
        GameObject* spike = scene().CreateObject("Spike", &track->transform());
        spike->transform().SetLocalPosition({4, 0});
        spike->AddComponent<BoxCollider2D>();
        scene().EndBatch();
        return {track, saw, spike};
    }
};

// The cases run one after another on the same engine and differ in the length of a frame and the
// time scale. Frame time multiplied by the scale is what gets divided into steps of 1/60 s, so a
// 1/120 s frame at full speed and a 1/60 s frame at half speed both give half a step.
TEST_F(Bodies, StepsFollowTheScaledFrameTime) {
    struct Case {
        const char* name;
        double frame;
        float timeScale;
        int frames;
        std::int64_t steps;
    };
    // Ten frames of half a step make five steps, whichever half the counting starts on. In the
    // last case 0.5 s would be 30 steps a frame, but the cap leaves 4, so three frames make 12.
    const Case cases[] = {
        {"one step a frame at 60 Hz", 1.0 / 60, 1, 10, 10},
        {"two steps a frame at 30 Hz", 1.0 / 30, 1, 10, 20},
        {"every other frame at 120 Hz", 1.0 / 120, 1, 10, 5},
        {"half speed", 1.0 / 60, 0.5f, 10, 5},
        {"time stopped", 1.0 / 60, 0, 10, 0},
        {"a long frame is capped", 0.5, 1, 3, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.GetClock().frameSeconds = c.frame;
        Time::SetTimeScale(c.timeScale);
        Frames(1);  // the first frame of a new pace
        // The count is read after the settling frame, and the check uses the difference, so steps
        // from earlier cases and from the change of pace stay out of the result.
        const std::int64_t before = physics.StepCount();
        Frames(c.frames);
        EXPECT_EQ(physics.StepCount() - before, c.steps);
    }
    // The scale is set through a static call and the last case leaves it at 1 only by its own
    // table entry, so it is put back explicitly whatever the order of the cases.
    Time::SetTimeScale(1);
}

TEST_F(Bodies, NothingMovesAtTimeScaleZero) {
    GameObject* box = Body("Box", {0, 5}, {1, 1});
    Time::SetTimeScale(0);
    Frames(30);
    // The float comparison is strict enough to catch even one step of gravity: it would add
    // 9.81/60 to the speed and move the box by about 0.0027.
    EXPECT_FLOAT_EQ(box->transform().Position().y, 5);
    Time::SetTimeScale(1);
    Frames(2);
    EXPECT_LT(box->transform().Position().y, 5);
}

// With time stopped no step runs, yet a paused game still looks around (a menu's pointer, an eye).
TEST_F(Bodies, QueriesSeeObjectsMovedWhileTimeIsStopped) {
    GameObject* box = Body("Box", {0, 5}, {1, 1});
    GameObject* wall = Wall("Wall", {10, 0}, {1, 1});
    Frames(2);
    Time::SetTimeScale(0);
    // The box is put at height 0, which is the height the last position check expects after ten
    // more frames without a step.
    box->transform().SetPosition({-20, 0});
    wall->transform().SetPosition({20, 0});
    Frames(1);
    EXPECT_EQ(Physics2D::OverlapCircleAll({-20, 0}, 0.2f).size(), 1u) << "a body";
    EXPECT_EQ(Physics2D::OverlapCircleAll({20, 0}, 0.2f).size(), 1u) << "a collider alone";
    // The wall's old place must be empty, which shows that its shape was moved and not added a
    // second time.
    EXPECT_TRUE(Physics2D::OverlapCircleAll({10, 0}, 0.2f).empty());
    // The ray runs from x -25 to -15 and meets the unit box, whose near face is at x -20.5.
    EXPECT_TRUE(Physics2D::Raycast({-25, 0}, {1, 0}, 10));
    Frames(10);
    EXPECT_FLOAT_EQ(box->transform().Position().y, 0) << "still nothing falls";
    Time::SetTimeScale(1);
}

TEST_F(Bodies, GameCodeMovingATransformTeleportsTheBody) {
    GameObject* box = Body("Box", {0, 5}, {1, 1});
    auto* rb = box->GetComponent<Rigidbody2D>();
    Frames(10);
    // The speed is saved before the write, since both checks on the fall are worked out from it.
    // After about ten steps it is near -1.6.
    const Vector2 v = rb->Velocity();
    box->transform().SetPosition({7, 20});
    box->transform().SetRotation(30);
    Frames(1);
    EXPECT_NEAR(rb->Position().x, 7, 1e-3);
    // The step adds gravity to the speed as well, which shifts the result by about 9.81/3600 =
    // 0.003 from `v.y / 60`. The tolerance of 0.02 covers that.
    EXPECT_NEAR(rb->Position().y, 20 + v.y / 60, 0.02) << "moved there, then fell one step";
    EXPECT_NEAR(rb->Rotation(), 30, 1e-3);
    EXPECT_NEAR(rb->Velocity().y, v.y - 9.81f / 60, 0.01) << "a move keeps the velocity";
}

// The recorded teleports are the bodies the physics layer moved to their transforms before a step.
TEST_F(Bodies, OnlyBodiesWhoseTransformsWereWrittenAreTeleported) {
    scene().BeginBatch();
    GameObject* track = scene().CreateObject("Track");
    SawOn(*track);
    scene().EndBatch();
    GameObject* falling = Body("Falling", {0, 5}, {1, 1});
    GameObject* wall = Wall("Wall", {5, 0}, {1, 1});
    // These frames run before recording starts, so that placing the new objects does not show up
    // among the moves of the first case.
    Frames(2);

    physics_detail::World* world = Physics2DService::Current()->GetWorld();
    physics_detail::MotionLog log;
    // The world goes on writing to this local log during later frames, so it must be detached
    // before the log goes out of scope.
    world->RecordMotion(&log);
    // Reading the teleports also clears the moves, so each case sees what its own frame recorded.
    // `log.steps` is left alone and adds up over the four cases for the count at the end.
    auto teleports = [&] {
        std::vector<Vector2> at;
        for (const auto& m : log.moves)
            if (m.teleport) at.push_back({m.position.x, m.position.y});
        log.moves.clear();
        return at;
    };
    struct Case {
        const char* what;
        std::function<void()> write;
        std::vector<Vector2> teleported;
    };
    // The cases build on each other: the wall stays at (6, 0) in the last one and must not be
    // reported again. The saw's expected place is the track's new position plus its local one,
    // (-10, 0) + (1, 1) = (-9, 1).
    const Case cases[] = {
        {"nothing written: the falling body moves by itself, nothing is teleported", [] {}, {}},
        {"a write of the same place and turn", [&] {
             wall->transform().SetPosition(wall->transform().Position());
             wall->transform().SetRotation(wall->transform().Rotation());
         }, {}},
        {"a static collider's transform", [&] { wall->transform().SetPosition({6, 0}); }, {{6, 0}}},
        {"a parent moved carries its body along", [&] { track->transform().SetPosition({-10, 0}); }, {{-9, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        Frames(1);
        const std::vector<Vector2> at = teleports();
        // The sizes have to match before the loop, because it uses one index for both lists. A
        // fatal check stops the test there instead of reading past the shorter one.
        ASSERT_EQ(at.size(), c.teleported.size());
        for (std::size_t i = 0; i < at.size(); ++i) {
            EXPECT_NEAR(at[i].x, c.teleported[i].x, 1e-4);
            EXPECT_NEAR(at[i].y, c.teleported[i].y, 1e-4);
        }
    }
    EXPECT_EQ(log.steps.size(), 4u) << "one step a frame";
    // Recording is turned off while `log` still exists. The fixture is torn down after the test
    // body's locals are gone, and a frame run then would write to a dead object.
    world->RecordMotion(nullptr);
    EXPECT_LT(falling->transform().Position().y, 5) << "it fell all along";
}

// A step looks only at what was written to since the last one; whatever a walk over every body and every
// collider on a child would have found moved must be among those, whatever the write.
TEST_F(Bodies, EveryWriteThatMovesABodyOrAChildColliderIsLookedAtBeforeTheStep) {
    // The lambdas below capture these structured bindings by reference, which the language allows
    // from C++20 on.
    const auto [track, saw, spike] = TrackWithSawAndSpike();
    GameObject* runner = Body("Runner", {0, 5}, {1, 1});
    scene().BeginBatch();
    // The feet have a collider but no body of their own, so they belong to the runner's body until
    // a later case moves them under the cart.
    GameObject* feet = scene().CreateObject("Feet", &runner->transform());
    feet->transform().SetLocalPosition({0, -0.6f});
    feet->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.2f});
    scene().EndBatch();
    GameObject* cart = Body("Cart", {10, 5}, {1, 1});
    GameObject* wall = Wall("Wall", {-5, 0}, {1, 1});
    Frames(2);

    physics_detail::World* world = Physics2DService::Current()->GetWorld();
    struct Case {
        const char* what;
        std::function<void()> write;
    };
    // The order matters, as each case starts from the state the last one left. The cart is
    // switched on again in a case after the one that switched it off, the feet change body before
    // that, and a new saw is made under the track once the first is destroyed.
    const Case cases[] = {
        {"nothing written", [] {}},
        {"a static collider", [&] { wall->transform().SetPosition({-6, 0}); }},
        {"a parent of a body and of a static collider", [&] { track->transform().SetPosition({-10, 0}); }},
        {"a parent's turn and scale", [&] {
             track->transform().SetRotation(15);
             track->transform().SetLocalScale({2, 2, 1});
         }},
        {"a collider on a child, on its body", [&] { feet->transform().SetLocalPosition({0.2f, -0.6f}); }},
        {"a collider on a child, to another body", [&] { feet->transform().SetParent(&cart->transform()); }},
        {"a body switched off, moved, then on again", [&] {
             auto* rb = runner->GetComponent<Rigidbody2D>();
             // Off, moved and on again all happen before a step runs, so the body looks unchanged
             // if one compares the switch alone. The move still has to reach the simulation.
             rb->SetSimulated(false);
             runner->transform().SetPosition({3, 8});
             rb->SetSimulated(true);
         }},
        {"a body moved while switched off", [&] {
             cart->GetComponent<Rigidbody2D>()->SetSimulated(false);
             cart->transform().SetPosition({12, 6});
         }},
        {"and switched on in a later frame", [&] { cart->GetComponent<Rigidbody2D>()->SetSimulated(true); }},
        {"a body moved, then destroyed in the same frame", [&] {
             saw->transform().SetPosition({0, -20});
             Destroy(saw);
         }},
        {"a new body under a moved parent", [&] {
             track->transform().SetPosition({-12, 0});
             scene().BeginBatch();
             SawOn(*track);
             scene().EndBatch();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        // The check before the frame shows that the write itself was noticed. The one after it
        // shows that running the frame, with its step and its destroyed objects, leaves no move
        // unwatched.
        EXPECT_TRUE(world->WatchesEveryMove()) << "before the step";
        Frames(1);
        EXPECT_TRUE(world->WatchesEveryMove()) << "after the frame";
        for (const GameObject* o : {runner, cart}) {
            const Rigidbody2D* rb = o->GetComponent<Rigidbody2D>();
            // A body that is switched off is not compared with its transform: one case moves the
            // cart to (12, 6) while it is off and ends with it still off.
            if (!rb->Simulated()) continue;
            EXPECT_NEAR(rb->Position().x, o->transform().Position().x, 1e-5) << o->Name();
            EXPECT_NEAR(rb->Position().y, o->transform().Position().y, 1e-5) << o->Name();
        }
    }
    // The spike's place is read from its transform, since the track has by now been moved, turned
    // by 15 degrees and scaled by 2. Its local (4, 0) ends up near (-4.3, 2.1), and the ray passes
    // down through it from 5 above to 5 below.
    const Vector3 at = spike->transform().Position();
    const RaycastHit2D hit = Physics2D::Raycast({at.x, at.y + 5}, {0, -1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().Name(), "Spike") << "the static collider stands where its parent took it";
    EXPECT_EQ(feet->GetComponent<BoxCollider2D>()->AttachedRigidbody(), cart->GetComponent<Rigidbody2D>());
}

TEST_F(Bodies, MovingAParentMovesTheBodiesBelowIt) {
    // The binding called `world` is the track, not the physics world.
    const auto [world, saw, spike] = TrackWithSawAndSpike();
    Frames(1);

    world->transform().SetPosition({-10, 0});
    Frames(1);
    EXPECT_NEAR(saw->GetComponent<Rigidbody2D>()->Position().x, -9, 1e-4);
    // With the track at x -10 the spike's centre is at x -6 and its near face at -6.5. The ray
    // along y 0 passes below the saw at (-9, 1), so the spike is the first hit.
    const RaycastHit2D hit = Physics2D::Raycast({-10, 0}, {1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().Name(), "Spike") << "a static collider follows its moved transform";
    EXPECT_NEAR(hit.point.x, -6.5f, 1e-3);
}

TEST_F(Bodies, ScaleScalesTheShape) {
    GameObject* wall = Wall("Wall", {5, 0}, {1, 1});
    wall->transform().SetLocalScale({2, 4, 1});
    Frames(1);
    // A unit box reaches y 0.5 and would be missed at this height. Scaled by (2, 4) it covers x 4
    // to 6 and y -2 to 2, so the ray meets it at x 4.
    RaycastHit2D hit = Physics2D::Raycast({0, 1.5f}, {1, 0}, 10);
    ASSERT_TRUE(hit) << "the scaled shape reaches y = 2";
    EXPECT_NEAR(hit.point.x, 4, 1e-3);
    const Bounds2D b = wall->GetComponent<Collider2D>()->Bounds();
    EXPECT_NEAR(b.Size().x, 2, 1e-5);
    EXPECT_NEAR(b.Size().y, 4, 1e-5);

    scene().BeginBatch();
    GameObject* ball = scene().CreateObject("Ball");
    ball->transform().SetPosition({-5, 0});
    ball->transform().SetLocalScale({1, 3, 1});
    ball->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    scene().EndBatch();
    // No frame runs between the end of the batch and this ray, so the ball must be in the world
    // already. Its radius is 0.5 times the larger scale 3, so the top is at y 1.5.
    hit = Physics2D::Raycast({-5, 5}, {0, -1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3) << "a circle takes the larger scale";
}

TEST_F(Bodies, ColliderJoinsTheNearestBodyAboveAndLeavesWhenItGoes) {
    scene().BeginBatch();
    GameObject* runner = scene().CreateObject("Runner");
    runner->transform().SetPosition({0, 5});
    GameObject* arm = scene().CreateObject("Arm", &runner->transform());
    arm->transform().SetLocalPosition({1, 0});
    auto* armBox = arm->AddComponent<BoxCollider2D>();
    scene().EndBatch();
    EXPECT_EQ(armBox->AttachedRigidbody(), nullptr) << "no body yet: static";

    // The collider's owner is checked right after the body is added, with no frame between. Losing
    // the body is checked after a frame, because `Destroy` is followed by one here.
    auto* rb = runner->AddComponent<Rigidbody2D>();
    EXPECT_EQ(armBox->AttachedRigidbody(), rb) << "a body added later takes the collider";
    Frames(10);
    EXPECT_LT(arm->transform().Position().y, 5) << "the arm falls with its body";

    Destroy(rb);
    Frames(1);
    EXPECT_EQ(armBox->AttachedRigidbody(), nullptr);
    // The height is read after the frame that removed the body, so the later comparison covers
    // just the time in which the arm has none.
    const float y = arm->transform().Position().y;
    Frames(10);
    EXPECT_FLOAT_EQ(arm->transform().Position().y, y);
    EXPECT_TRUE(Physics2D::Raycast({-3, y}, {1, 0}, 10)) << "still in the world, standing alone";
}

// The count follows the existence of collider components, not whether they take part in the
// simulation. The box is destroyed while switched off, which must lower the count just like
// destroying the active wall.
TEST_F(Bodies, ColliderCountHoldsSwitchedOffCollidersUntilTheyAreDestroyed) {
    EXPECT_EQ(physics.ColliderCount(), 0u);
    GameObject* wall = Wall("Wall", {0, 0}, {1, 1});
    GameObject* box = Body("Box", {0, 3}, {1, 1});
    EXPECT_EQ(physics.ColliderCount(), 2u);
    box->SetActive(false);
    Frames(1);
    EXPECT_EQ(physics.ColliderCount(), 2u) << "switched off, it may come back";
    Destroy(wall);
    Destroy(box);
    Frames(1);
    EXPECT_EQ(physics.ColliderCount(), 0u);
}

TEST_F(Bodies, MovingAChildColliderMovesItsShapeOnTheBody) {
    scene().BeginBatch();
    GameObject* runner = scene().CreateObject("Runner");
    auto* rb = runner->AddComponent<Rigidbody2D>();
    // Without gravity the runner stays at the origin, so a change in the ray's hit can come from
    // nothing but the shield's new local position.
    rb->SetGravityScale(0);
    GameObject* shield = scene().CreateObject("Shield", &runner->transform());
    shield->AddComponent<BoxCollider2D>();
    scene().EndBatch();
    Frames(1);
    shield->transform().SetLocalPosition({3, 0});
    Frames(1);
    // The runner has no collider of its own, so the ray can hit only the shield. Its centre is at
    // x 3 and the face towards the ray at 3.5.
    const RaycastHit2D hit = Physics2D::Raycast({10, 0}, {-1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.x, 3.5f, 1e-3);
    EXPECT_NEAR(rb->Position().x, 0, 1e-4) << "the body itself stays";
}

TEST_F(Bodies, MassOverridesTheDensities) {
    GameObject* box = Body("Box", {0, 0}, {2, 1});
    auto* rb = box->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(rb->Mass(), 2, 1e-4) << "area times density 1";
    // A mass set by hand wins over the one worked out from the shapes until it is set to 0, which
    // brings back area times density. The 4 by 4 box then gives 16, and an impulse of 32 gives a
    // speed of 32 / 16 = 2. No frame runs, so each change must show at once.
    rb->SetMass(10);
    EXPECT_NEAR(rb->Mass(), 10, 1e-4);
    box->GetComponent<BoxCollider2D>()->SetSize({4, 4});
    EXPECT_NEAR(rb->Mass(), 10, 1e-4) << "kept through a shape change";
    rb->SetMass(0);
    EXPECT_NEAR(rb->Mass(), 16, 1e-3);
    rb->AddImpulse({32, 0});
    EXPECT_NEAR(rb->Velocity().x, 2, 1e-4);
}

// The tests here check joints by where the bodies end up and by `IsJoined()`, including how a
// joint outlives the bodies it was made for.
class Joints : public PhysicsTest {
protected:
    // The pose of `b` seen from `a`'s body.
    static Vector2 Offset(const Rigidbody2D& a, const Rigidbody2D& b) {
        // The world offset is turned back by `a`'s angle, converted from degrees to radians. With
        // `a` turned by 90 degrees and `b` one unit above it, d = (0, 1) becomes (1, 0).
        const float r = -a.Rotation() * 0.017453292519943295f;
        const Vector2 d = b.Position() - a.Position();
        return {d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r)};
    }
};

TEST_F(Joints, RebindingKeepsTheBodiesWhereTheyAreAtThatMoment) {
    GameObject* post = Body("Post", {0, 3}, {0.5f, 0.5f}, BodyType2D::Kinematic);
    GameObject* cart = Body("Cart", {6, 0}, {1, 0.5f}, BodyType2D::Kinematic);
    GameObject* link = Body("Link", {1, 3}, {1, 0.2f});
    auto* joint = link->AddComponent<FixedJoint2D>();
    joint->SetConnectedBody(post->GetComponent<Rigidbody2D>());
    ASSERT_TRUE(joint->IsJoined());
    Frames(30);
    EXPECT_NEAR(link->transform().Position().y, 3, 0.05) << "held up by the post";

    auto* cartBody = cart->GetComponent<Rigidbody2D>();
    cartBody->SetVelocity({2, 0});
    cartBody->SetAngularVelocity(45);
    // The cart moves and turns before the joint is rebound, so the pose to keep is neither the one
    // at creation nor the one relative to the post.
    Frames(10);
    auto* linkBody = link->GetComponent<Rigidbody2D>();
    // The offset is taken just before rebinding, as that is the moment whose pose the weld must
    // hold.
    const Vector2 before = Offset(*cartBody, *linkBody);
    joint->SetConnectedBody(cartBody);
    EXPECT_EQ(joint->ConnectedBody(), cartBody);
    Frames(60);
    // During these 60 frames the cart travels 2 units and turns 45 degrees, so the offset in world
    // axes changes a lot. Seen from the cart it has to stay the same.
    const Vector2 after = Offset(*cartBody, *linkBody);
    EXPECT_NEAR(after.x, before.x, 0.05);
    EXPECT_NEAR(after.y, before.y, 0.05);
    EXPECT_GT(Distance(link->transform().Position().XY(), {1, 3}), 1.0f) << "it went along with the cart";
}

TEST_F(Joints, JointToABodyLoadedLaterHoldsFromTheFirstStep) {
    const std::string path = FixturePath("chain.json");
    ContentLoader loader(scene(), ContentLoader::AssetRootOf(path));
    loader.LoadScene(path);
    GameObject* link = scene().Find("Link");
    // A free link would fall about 5 units in 60 steps, and six steps are enough to drop it by
    // 0.057. The tolerance of 0.05 therefore also catches a joint that is made a few steps late.
    Frames(60);
    EXPECT_TRUE(link->GetComponent<FixedJoint2D>()->IsJoined());
    EXPECT_NEAR(link->transform().Position().y, 3, 0.05);
    EXPECT_NEAR(link->transform().Position().x, 1, 0.05);
}

TEST_F(Joints, LosingTheConnectedBodyLetsGoAndLosingItsOwnWaitsForANewOne) {
    GameObject* post = Body("Post", {0, 3}, {0.5f, 0.5f}, BodyType2D::Kinematic);
    GameObject* link = Body("Link", {1, 3}, {1, 0.2f});
    auto* joint = link->AddComponent<FixedJoint2D>();
    joint->SetConnectedBody(post->GetComponent<Rigidbody2D>());
    Frames(5);

    Destroy(post);
    // A connected body that was destroyed is not treated like one that was never set, which would
    // weld the link to the world. Free for about 40 steps, the link falls some 2.2 units from y 3,
    // well below the limit of 2.
    Frames(40);
    EXPECT_FALSE(joint->IsJoined());
    EXPECT_LT(link->transform().Position().y, 2) << "falls instead of being pinned to the world";

    GameObject* other = Body("Other", {0, 10}, {0.5f, 0.5f}, BodyType2D::Kinematic);
    joint->SetConnectedBody(other->GetComponent<Rigidbody2D>());
    ASSERT_TRUE(joint->IsJoined());
    // Only the link's body goes; the joint component stays on the object and still knows the other
    // body. Once a new body is added it joins again without another `SetConnectedBody`.
    Destroy(link->GetComponent<Rigidbody2D>());
    Frames(1);
    EXPECT_FALSE(joint->IsJoined()) << "Box2D took the weld away with the body";
    link->AddComponent<Rigidbody2D>();
    Frames(1);
    EXPECT_TRUE(joint->IsJoined());
}

TEST_F(Joints, NoConnectedBodyWeldsToTheWorld) {
    GameObject* link = Body("Link", {2, 3}, {1, 0.2f});
    link->AddComponent<FixedJoint2D>();
    Frames(60);
    EXPECT_NEAR(link->transform().Position().y, 3, 0.05);
}

// This is a plain `TEST`, without the fixture that sets up the physics service, so it registers
// the types, builds the engine and shuts it down by itself. Components must keep their values,
// such as the velocity, and queries must come back empty.
TEST(PhysicsWithoutService, ComponentsDoNothingHarmful) {
    RegisterTestTypes();
    LogCapture log;
    Engine engine(Clock::Fixed(1.0 / 60));
    // Two objects with three components each would give several messages if each component
    // complained. The last check allows one for the whole run.
    for (int i = 0; i < 2; ++i) {
        GameObject* o = engine.GetScene().CreateObject("Loose");
        auto* rb = o->AddComponent<Rigidbody2D>();
        o->AddComponent<BoxCollider2D>();
        o->AddComponent<FixedJoint2D>();
        rb->SetVelocity({1, 2});
        EXPECT_NEAR(rb->Velocity().y, 2, 1e-6);
        rb->AddForce({0, 10});
        rb->SetSimulated(false);
        EXPECT_FALSE(o->GetComponent<FixedJoint2D>()->IsJoined());
    }
    for (int i = 0; i < 5; ++i) engine.RunFrame();
    EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 10));
    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, 5).empty());
    engine.Shutdown();
    EXPECT_LE(log.CountContaining("no Physics2DService"), 1u);
}

TEST_F(Bodies, ShapesThatBox2DWouldRejectAreRefusedWithAMessage) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> add;
        const char* message;
    };
    // Each entry names a part of the message it must cause. The crossing polygon has edges (0, 0)
    // to (2, 2) and (2, 0) to (0, 2), which meet at (1, 1). The edge's two points are 0.001 apart
    // and count as one, which is why it is refused for having too few.
    const Case cases[] = {
        {"a box of no size", [](GameObject& o) { o.AddComponent<BoxCollider2D>()->SetSize({0, 1}); }, "too small"},
        {"a circle of no radius", [](GameObject& o) { o.AddComponent<CircleCollider2D>()->SetRadius(0); }, "too small"},
        {"a polygon in one line",
         [](GameObject& o) { o.AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 1}, {2, 2}, {3, 3}}); },
         "not in one line"},
        {"a polygon whose edges cross",
         [](GameObject& o) { o.AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {2, 2}, {2, 0}, {0, 2}}); },
         "edges cross"},
        {"a polygon of two points", [](GameObject& o) { o.AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 0}}); },
         "at least 3"},
        {"an edge of one point", [](GameObject& o) { o.AddComponent<EdgeCollider2D>()->SetPoints({{1, 1}, {1, 1.001f}}); },
         "at least 2 points"},
        {"a box scaled to nothing",
         [](GameObject& o) {
             o.transform().SetLocalScale({1, 0, 1});
             o.AddComponent<BoxCollider2D>();
         },
         "too small"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case starts its count at zero. Exactly one message is expected
        // although three frames run, so a refused shape must not be reported again every frame.
        LogCapture log;
        scene().BeginBatch();
        GameObject* o = scene().CreateObject("Odd");
        auto* rb = o->AddComponent<Rigidbody2D>();
        c.add(*o);
        scene().EndBatch();
        Frames(3);
        EXPECT_EQ(log.CountContaining(c.message), 1u);
        EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, 5).empty());
        // The body stays without a shape and still has to be simulated with finite numbers.
        EXPECT_TRUE(std::isfinite(rb->Position().y));
        Destroy(o);
        Frames(1);
    }
}

// An L: its notch at the top right is outside the shape though inside its box.
TEST_F(Bodies, ConcaveAndLargePolygonsAreSplitIntoConvexPieces) {
    scene().BeginBatch();
    GameObject* l = scene().CreateObject("L");
    l->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});
    GameObject* disc = scene().CreateObject("Disc");
    disc->transform().SetPosition({10, 0});
    // Sixteen corners are more than the eight a Box2D polygon holds by default, so the disc needs
    // splitting although it is convex.
    std::vector<Vector2> ring;
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 16;
        ring.push_back({2 * std::cos(a), 2 * std::sin(a)});
    }
    disc->AddComponent<PolygonCollider2D>()->SetPoints(ring);
    scene().EndBatch();

    auto hits = [](Vector2 p) { return Physics2D::OverlapCircleAll(p, 0.05f).size(); };
    EXPECT_EQ(hits({2.5f, 0.5f}), 1u);
    EXPECT_EQ(hits({0.5f, 2.5f}), 1u);
    EXPECT_EQ(hits({0.5f, 0.5f}), 1u) << "one collider, however many pieces";
    EXPECT_EQ(hits({2, 2}), 0u) << "the notch is empty";
    for (int i = 0; i < 8; ++i) {
        // The extra 0.1 radian keeps the rays off the corners, which lie at multiples of 22.5
        // degrees.
        const float a = static_cast<float>(i) * 0.7853982f + 0.1f;
        const Vector2 dir{std::cos(a), std::sin(a)};
        const RaycastHit2D hit = Physics2D::Raycast(Vector2(10, 0) + dir * 5, dir * -1, 10);
        ASSERT_TRUE(hit);
        // The rays start 5 from the centre of a shape of radius 2, so a corner would be hit at 3.
        // The middle of a side is 2 * cos(11.25°) = 1.96 from the centre, which gives 3.04 and
        // stays within the tolerance.
        EXPECT_NEAR(hit.distance, 3, 0.05) << "the 16-gon is whole from every side";
    }
}

TEST_F(Bodies, EdgeChainIsAFloorFromAboveAndOpenFromBelow) {
    scene().BeginBatch();
    GameObject* floor = scene().CreateObject("Floor");
    // The points run from left to right, and for an edge listed this way the upper side is the
    // solid one.
    floor->AddComponent<EdgeCollider2D>()->SetPoints({{-5, 0}, {0, 0.5f}, {5, 0}});
    scene().EndBatch();
    GameObject* dropped = Body("Dropped", {-2, 3}, {0.5f, 0.5f});
    GameObject* thrown = Body("Thrown", {2, -2}, {0.5f, 0.5f});
    thrown->GetComponent<Rigidbody2D>()->SetVelocity({0, 8});
    Frames(120);
    // At x -2 and x 2 the chain is 0.3 high, so a box whose centre is above that rests on it. The
    // thrown box, starting at y -2 with speed 8, can rise to about 1.3, enough to pass the chain
    // before it falls back.
    EXPECT_GT(dropped->transform().Position().y, 0.3f) << "landed on the chain";
    EXPECT_GT(thrown->transform().Position().y, 0.3f) << "went up through the chain, then landed on it";
}

TEST_F(Bodies, TwoSidedEdgesStopBodiesFromBothSides) {
    for (bool twoSided : {false, true}) {
        SCOPED_TRACE(twoSided ? "two-sided" : "one-sided");
        scene().BeginBatch();
        GameObject* ledge = scene().CreateObject("Ledge");
        auto* edge = ledge->AddComponent<EdgeCollider2D>();
        edge->SetPoints({{-2, 0}, {2, 0}});
        edge->SetTwoSided(twoSided);
        scene().EndBatch();
        GameObject* box = Body("Box", {0, -2}, {0.5f, 0.5f});
        box->GetComponent<Rigidbody2D>()->SetVelocity({0, 8});
        float highest = -2;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            highest = std::max(highest, box->transform().Position().y);
        }
        // Unhindered, the box peaks near y 1.3 after about 0.8 s, inside the 60 frames. A
        // two-sided ledge at y 0 must keep its centre below 0 the whole time, so the one
        // comparison serves both rounds.
        EXPECT_EQ(highest < 0, twoSided) << "highest " << highest;
        Destroy(ledge);
        Destroy(box);
        // The frame lets the destroyed ledge and box leave the world before the next round builds
        // new ones in the same place.
        Frames(1);
    }
}

TEST_F(Bodies, BodyTypeIsReadByName) {
    struct Case {
        const char* value;
        bool ok;
        BodyType2D type;
    };
    // The raw strings keep their quotes, so the value lands in the JSON as a string, while `1`
    // lands there as a number and must be refused too. The type in the failing rows is never
    // compared.
    const Case cases[] = {
        {R"("dynamic")", true, BodyType2D::Dynamic},
        {R"("kinematic")", true, BodyType2D::Kinematic},
        {R"("static")", true, BodyType2D::Static},
        {R"("floaty")", false, {}},
        {"1", false, {}},
    };
    const test::TempDir temp("physics-types");
    const std::filesystem::path& dir = temp.Path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto file = dir / "type.json";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // completely written before the loader opens it.
        std::ofstream(file) << R"({"objects": [{"name": "B", "components": [{"type": "Rigidbody2D", "m_BodyType": )"
                            << c.value << "}]}]}";
        ContentLoader loader(scene(), dir.string());
        try {
            loader.LoadScene(file.string());
            // Reaching this line means the load did not throw, which is a failure for the rows
            // marked as not ok.
            ASSERT_TRUE(c.ok);
            GameObject* b = scene().Find("B");
            EXPECT_EQ(b->GetComponent<Rigidbody2D>()->BodyType(), c.type);
            // The object is removed before the next case, so that `Find("B")` cannot return the
            // one from this case.
            Destroy(b);
            Frames(1);
        } catch (const LoadError& e) {
            EXPECT_FALSE(c.ok) << e.what();
            // The error has to help whoever wrote the file: it must name the field and list the
            // accepted words.
            EXPECT_NE(std::string(e.what()).find("m_BodyType"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("\"dynamic\", \"kinematic\" or \"static\""), std::string::npos)
                << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform::physics_test
