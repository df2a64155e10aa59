// Contact messages: their order, their normals, triggers, filtering, and handlers that change the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "physics_test_scene.hpp"
#include "platform/reflect/loader.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform::physics_test {
namespace {

// Drives small scenes frame by frame and checks what Recorder components on the touching objects
// wrote down. A test builds its objects by hand or loads them from a fixture, runs until an
// awaited message turns up or a frame limit is reached, and then compares kind, counterpart,
// normal, velocity and step. Both sides of a contact can carry a Recorder, so the two views of one
// touch can be compared. Layers, ignored pairs and gravity are set through static calls of Layers
// and Physics2D, not on the scene.
class Contacts : public PhysicsTest {
protected:
    // Loads into the scene the test already holds, with the asset root worked out from the
    // fixture's own path. The objects are then looked up by name.
    void Load(const std::string& name) {
        const std::string path = FixturePath(name);
        ContentLoader loader(scene(), ContentLoader::AssetRootOf(path));
        loader.LoadScene(path);
    }
    // The name must belong to an object in the scene that carries a Recorder, as both lookups are
    // dereferenced. The reference is to the live component, so its counts go on growing as frames
    // run.
    Recorder& RecorderOf(const std::string& name) { return *scene().Find(name)->GetComponent<Recorder>(); }
};

// Returns copies in recorded order, so the result is a snapshot: messages that arrive later need a
// new call. The match is on the name stored with the message, not on the object.
std::vector<Message> With(const Recorder& r, const std::string& other) {
    std::vector<Message> out;
    for (const auto& m : r.messages)
        if (m.other == other) out.push_back(m);
    return out;
}

// Puts a filtered list into a temporary Recorder to reuse its Story. A run of stays reads as one
// word: ten frames of resting still give "enter stay exit".
std::string StoryOf(const std::vector<Message>& messages) {
    Recorder r;
    r.messages = messages;
    return r.Story();
}

TEST_F(Contacts, LandingGivesEnterThenStaysThenExitOnJump) {
    Load("landing.json");
    Recorder& runner = RecorderOf("Runner");
    Recorder& ground = RecorderOf("Ground");
    ASSERT_TRUE(RunUntil([&] { return runner.Count("enter") > 0; }, 120));
    // Leaves time for stays to be recorded before the first one is looked up.
    Frames(10);

    const Message* enter = runner.First("enter");
    EXPECT_EQ(enter->other, "Ground");
    ASSERT_GT(enter->contacts, 0u);
    EXPECT_NEAR(enter->normal.x, 0, 1e-4);
    EXPECT_NEAR(enter->normal.y, 1, 1e-4);
    // Velocity of the other as seen by the receiver, other minus own: a runner falling at -5 on a
    // still ground reads 0 - (-5) = 5. The ground's record below has the opposite sign.
    EXPECT_GT(enter->relativeVelocity.y, 1.0f) << "the ground comes up at the falling runner";
    const Message* stay = runner.First("stay");
    ASSERT_NE(stay, nullptr);
    EXPECT_EQ(stay->step, enter->step + 1) << "stays begin with the step after the enter";

    const auto groundSide = With(ground, "Runner");
    ASSERT_FALSE(groundSide.empty());
    EXPECT_EQ(groundSide.front().kind, "enter");
    EXPECT_EQ(groundSide.front().step, enter->step);
    EXPECT_NEAR(groundSide.front().normal.y, -1, 1e-4) << "the ground's normal points at itself";
    EXPECT_LT(groundSide.front().relativeVelocity.y, -1.0f);

    // An upward speed lifts the runner off the ground, which is what ends the contact here.
    scene().Find("Runner")->GetComponent<Rigidbody2D>()->SetVelocity({0, 8});
    ASSERT_TRUE(RunUntil([&] { return runner.Count("exit") > 0; }, 30));
    EXPECT_EQ(StoryOf(With(runner, "Ground")), "enter stay exit");
    EXPECT_EQ(StoryOf(With(ground, "Runner")), "enter stay exit");
    // By the time of an exit the shapes are apart, so the message has no contact points.
    EXPECT_EQ(runner.First("exit")->contacts, 0u);
}

TEST_F(Contacts, StaysPauseWhileBothBodiesSleep) {
    Load("landing.json");
    auto* rb = scene().Find("Runner")->GetComponent<Rigidbody2D>();
    Recorder& runner = RecorderOf("Runner");
    // Waits for the landing as well as for sleep, so that the stay count taken next belongs to a
    // contact that exists and has gone quiet.
    ASSERT_TRUE(RunUntil([&] { return runner.Count("enter") > 0 && !rb->IsAwake(); }, 600));
    const std::size_t stays = runner.Count("stay");
    Frames(10);
    EXPECT_EQ(runner.Count("stay"), stays);
    rb->WakeUp();
    Frames(2);
    EXPECT_GT(runner.Count("stay"), stays);
    EXPECT_EQ(runner.Count("exit"), 0u) << "sleeping is not leaving";
}

TEST_F(Contacts, LayerMatrixFromSceneData) {
    Load("landing.json");
    Recorder& runner = RecorderOf("Runner");
    Recorder& follower = RecorderOf("Follower");
    // Waiting for the follower's first contact gives the two characters time to meet, so the empty
    // list checked next means something.
    ASSERT_TRUE(RunUntil([&] { return follower.Count("enter") > 0; }, 180));
    EXPECT_TRUE(With(runner, "Follower").empty()) << "Characters do not collide with Characters";
    EXPECT_EQ(follower.First("enter")->other, "Ground");

    // Ghosts do not collide with Ground: changing the layer at run time ends the contact.
    Frames(5);
    scene().Find("Runner")->SetLayer(Layers::NameToLayer("Ghosts"));
    ASSERT_TRUE(RunUntil([&] { return runner.Count("exit") > 0; }, 5));
    Frames(30);
    EXPECT_LT(scene().Find("Runner")->transform().Position().y, -0.5f) << "fell through the ground";
}

TEST_F(Contacts, ALayerChangeIsSeenAfterOtherCollidersHaveGone) {
    // The world keeps its colliders in a list that closes gaps by moving the last one in: the floor,
    // made last, takes a destroyed wall's place, and its layer change must still end the contact.
    Layers::Define({"Default", "Ghosts"});
    // Layers are given by index in the order defined above: 0 is Default, where the objects start,
    // and 1 is Ghosts.
    Physics2D::IgnoreLayerCollision(0, 1);
    // Made before the other colliders, so destroying it opens a gap ahead of the floor.
    GameObject* left = Wall("Left", {-20, 0}, {1, 1});
    Wall("Right", {20, 0}, {1, 1});
    GameObject* box = Body("Box", {0, 1}, {1, 1});
    GameObject* floor = Wall("Floor", {0, -0.5f}, {20, 1});
    auto* rec = box->AddComponent<Recorder>();
    ASSERT_TRUE(RunUntil([&] { return rec->Count("stay") > 0; }, 120));
    Destroy(left);
    Frames(2);
    // The layer of the static side changes here and the box is left alone, so the world has to
    // find the contact through the floor's collider.
    floor->SetLayer(1);
    ASSERT_TRUE(RunUntil([&] { return rec->Count("exit") > 0; }, 5)) << "the floor's new layer does not collide";
    Frames(30);
    // The floor's top is at -0.5 + 0.5 = 0 and the box is 1 high, so a centre below -0.5 puts the
    // whole box beneath the surface.
    EXPECT_LT(box->transform().Position().y, -0.5f) << "fell through the floor";
}

TEST_F(Contacts, IgnoreLayerCollisionAtRunTime) {
    Layers::Define({"Default", "Player"});
    Wall("Ground", {0, -0.5f}, {20, 1});
    GameObject* box = Body("Box", {0, 1}, {1, 1});
    box->SetLayer(1);
    auto* rec = box->AddComponent<Recorder>();
    ASSERT_TRUE(RunUntil([&] { return rec->Count("stay") > 0; }, 120));
    Physics2D::IgnoreLayerCollision(0, 1);
    // Asked with the layers swapped, since an ignored pair has no order.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(1, 0));
    ASSERT_TRUE(RunUntil([&] { return rec->Count("exit") > 0; }, 3));
    Physics2D::IgnoreLayerCollision(0, 1, false);
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, 1));
}

// The receiver's normal for a body hitting a static wall from each side.
TEST_F(Contacts, NormalsPointFromTheOtherTowardsTheReceiver) {
    // One approach to a wall. bodyNormal is the unit normal the body should receive, and the wall
    // should receive its negative.
    struct Case {
        const char* name;
        Vector2 wallCentre, wallSize, velocity, bodyNormal;
    };
    const Case cases[] = {
        {"landing on a floor", {0, -2}, {10, 1}, {0, -5}, {0, 1}},
        {"running into a wall", {2, 0}, {1, 10}, {5, 0}, {-1, 0}},
        {"jumping into a ceiling", {0, 2}, {10, 1}, {0, 5}, {0, -1}},
        {"backing into a wall", {-2, 0}, {1, 10}, {-5, 0}, {1, 0}},
    };
    // Without gravity the body keeps exactly the velocity of its case, so the sideways and upward
    // runs hit as squarely as the downward one.
    Physics2D::SetGravity({0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* wall = Wall("Wall", c.wallCentre, c.wallSize);
        GameObject* body = Body("Body", {0, 0}, {1, 1});
        body->GetComponent<Rigidbody2D>()->SetVelocity(c.velocity);
        auto* bodyRec = body->AddComponent<Recorder>();
        auto* wallRec = wall->AddComponent<Recorder>();
        // In each case the faces start 1 apart and close at 5 per second, so they meet after about
        // 0.2 seconds.
        ASSERT_TRUE(RunUntil([&] { return bodyRec->Count("enter") > 0; }, 60));
        const Message& b = *bodyRec->First("enter");
        // Read in the same frame as the body's message: both sides must have been told by then.
        const Message& w = *wallRec->First("enter");
        EXPECT_NEAR(b.normal.x, c.bodyNormal.x, 1e-4);
        EXPECT_NEAR(b.normal.y, c.bodyNormal.y, 1e-4);
        EXPECT_NEAR(w.normal.x, -c.bodyNormal.x, 1e-4);
        EXPECT_NEAR(w.normal.y, -c.bodyNormal.y, 1e-4);
        // The dot product is the speed at which the wall comes at the body along its normal. For
        // the floor it is (0, 5) on (0, 1) = 5, and the limit of 4 leaves some room.
        EXPECT_GT(b.relativeVelocity.x * c.bodyNormal.x + b.relativeVelocity.y * c.bodyNormal.y, 4.0f);
        Destroy(wall);
        Destroy(body);
        // Lets the old pair go before the next case puts a new body at the origin.
        Frames(1);
    }
}

TEST_F(Contacts, TriggerIsEnteredOnceAndDoesNotStopTheBody) {
    GameObject* zone = Wall("Zone", {0, 2}, {4, 1});
    zone->GetComponent<BoxCollider2D>()->SetTrigger(true);
    Wall("Floor", {0, -0.5f}, {10, 1});
    GameObject* box = Body("Box", {0, 5}, {1, 1});
    auto* boxRec = box->AddComponent<Recorder>();
    auto* zoneRec = zone->AddComponent<Recorder>();
    // Triggers are recorded under a kind of their own, so "enter" here can only be a solid
    // contact, after the box has fallen through the zone.
    ASSERT_TRUE(RunUntil([&] { return boxRec->First("enter") != nullptr; }, 240));
    Frames(30);

    ASSERT_EQ(boxRec->Count("trigger"), 1u);
    EXPECT_EQ(boxRec->First("trigger")->other, "Zone");
    ASSERT_EQ(zoneRec->Count("trigger"), 1u);
    EXPECT_EQ(zoneRec->First("trigger")->other, "Box");
    // The one message about the zone is the trigger counted above, which leaves no room for an
    // enter, stay or exit.
    EXPECT_TRUE(With(*boxRec, "Zone").size() == 1) << "no collision messages with a trigger";
    EXPECT_EQ(boxRec->First("enter")->other, "Floor");
    EXPECT_NEAR(box->transform().Position().y, 0.5f, 0.05f) << "passed through the trigger and landed";
}

TEST_F(Contacts, ReshapingKeepsTouchingPairsTouching) {
    GameObject* zone = Wall("Zone", {0, 1}, {6, 4});
    zone->GetComponent<BoxCollider2D>()->SetTrigger(true);
    Wall("Floor", {0, -0.5f}, {10, 1});
    GameObject* box = Body("Box", {0, 0.5f}, {1, 1});
    auto* rec = box->AddComponent<Recorder>();
    ASSERT_TRUE(RunUntil([&] { return rec->Count("stay") > 0; }, 60));
    ASSERT_EQ(rec->Count("trigger"), 1u);

    // A pulsing trigger and a runner that slims: neither leaves what it touches.
    auto* boxShape = box->GetComponent<BoxCollider2D>();
    for (int i = 0; i < 20; ++i) {
        // The scale runs through 1, 1.02, 1.04, 1.06 and 1.08 and starts over. The zone covers the
        // box at every size, so the touch never really ends.
        zone->transform().SetLocalScale({1 + 0.02f * static_cast<float>(i % 5), 1, 1});
        // The width alternates between 1 and 0.8 while the height stays, so the box keeps resting
        // on the floor through each change of shape.
        boxShape->SetSize({i % 2 ? 0.8f : 1.0f, 1});
        Frames(1);
    }
    EXPECT_EQ(rec->Count("trigger"), 1u);
    EXPECT_EQ(rec->Count("enter"), 1u);
    EXPECT_EQ(rec->Count("exit"), 0u);

    boxShape->SetTrigger(true);  // a different kind of touching: the pair starts again
    Frames(2);
    // Turning the box into a trigger ends its solid contact with the floor, giving the exit that
    // reshaping alone must not give.
    EXPECT_EQ(rec->Count("exit"), 1u);
}

TEST_F(Contacts, ChildColliderMessagesAlsoReachTheBodyObject) {
    Wall("Ground", {0, -0.5f}, {10, 1});
    // Batched so that the body, the child and its collider are put together as one hierarchy
    // before the scene goes on with them.
    scene().BeginBatch();
    GameObject* runner = scene().CreateObject("Runner");
    runner->transform().SetPosition({0, 2});
    auto* rb = runner->AddComponent<Rigidbody2D>();
    auto* bodyRec = runner->AddComponent<Recorder>();
    GameObject* feet = scene().CreateObject("Feet", &runner->transform());
    feet->transform().SetLocalPosition({0, -0.5f});
    // The child has no Rigidbody2D of its own, so its shape belongs to the body of the parent.
    auto* feetBox = feet->AddComponent<BoxCollider2D>();
    feetBox->SetSize({0.5f, 0.2f});
    auto* feetRec = feet->AddComponent<Recorder>();
    scene().EndBatch();

    EXPECT_EQ(feetBox->AttachedRigidbody(), rb);
    ASSERT_TRUE(RunUntil([&] { return feetRec->Count("enter") > 0; }, 120));
    ASSERT_EQ(bodyRec->Count("enter"), 1u);
    // The body's object is told which of its colliders touched, as the shape may sit on a child.
    EXPECT_EQ(bodyRec->First("enter")->ownCollider, "Feet");
    EXPECT_NEAR(bodyRec->First("enter")->normal.y, 1, 1e-4);
    Frames(30);
    // The feet are centred 0.5 below the runner and are 0.2 high, so on a ground with its top at 0
    // the runner rests at 0.5 + 0.1 = 0.6.
    EXPECT_NEAR(runner->transform().Position().y, 0.6f, 0.03f) << "the child's shape holds the body up";
}

// A handler that changes the world while messages go out.
class OnEnterDo : public Component {
public:
    // Gets the component itself as well as the collision, so an action without captures can still
    // reach the scene. While it is empty, enters are ignored.
    std::function<void(OnEnterDo&, const Collision2D&)> action;
    void OnCollisionEnter2D(const Collision2D& c) override {
        if (!action) return;
        // Moved to a local and cleared before the call, so the action runs once even if what it
        // does brings further enters. The explicit null is needed because a moved-from
        // std::function has no specified content.
        auto once = std::move(action);
        action = nullptr;
        once(*this, c);
    }
};

TEST_F(Contacts, HandlersMayChangeTheWorldDuringDelivery) {
    struct Case {
        const char* name;
        std::function<void(OnEnterDo&, const Collision2D&)> action;
        // Whether the ground must have recorded an exit after the action. Spawning leaves the box
        // lying where it is, so those cases expect none.
        bool groundGetsExit;
    };
    const Case cases[] = {
        {"destroy the other object", [](OnEnterDo&, const Collision2D& c) { Destroy(c.gameObject()); }, true},
        {"deactivate the other object", [](OnEnterDo&, const Collision2D& c) { c.gameObject()->SetActive(false); },
         true},
        {"switch the other's simulation off", [](OnEnterDo&, const Collision2D& c) { c.rigidbody()->SetSimulated(false); },
         true},
        {"disable its own collider", [](OnEnterDo&, const Collision2D& c) { c.otherCollider()->SetEnabled(false); },
         true},
        {"destroy the other's Rigidbody2D only", [](OnEnterDo&, const Collision2D& c) { Destroy(c.rigidbody()); },
         true},
        {"make the other a trigger", [](OnEnterDo&, const Collision2D& c) { c.collider()->SetTrigger(true); }, true},
        {"spawn a falling body",
         [](OnEnterDo& self, const Collision2D&) {
             GameObject* o = self.scene().CreateObject("Spawned");
             o->transform().SetPosition({3, 2});
             o->AddComponent<Rigidbody2D>();
             o->AddComponent<CircleCollider2D>();
         },
         false},
        // Enough colliders at once that the world grows its lists while the messages are being read.
        {"spawn a piece's worth of falling bodies",
         [](OnEnterDo& self, const Collision2D&) {
             self.scene().BeginBatch();
             for (int i = 0; i < 40; ++i) {
                 GameObject* o = self.scene().CreateObject("Spawned");
                 // Spreads the circles from x = -4 to -4 + 0.2 * 39 = 3.8, in four heights from 2
                 // to 3.5, so all of them come down on the ground, which reaches from -5 to 5.
                 o->transform().SetPosition({-4 + 0.2f * static_cast<float>(i), 2 + 0.5f * static_cast<float>(i % 4)});
                 o->AddComponent<Rigidbody2D>();
                 o->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
             }
             self.scene().EndBatch();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* ground = Wall("Ground", {0, -0.5f}, {10, 1});
        auto* handler = ground->AddComponent<OnEnterDo>();
        handler->action = c.action;
        auto* rec = ground->AddComponent<Recorder>();
        // Held through a Ref because the first case destroys the box, and the clean-up below still
        // has to ask for it.
        Ref<GameObject> box = Body("Box", {0, 1}, {1, 1});
        ASSERT_TRUE(RunUntil([&] { return rec->Count("enter") > 0; }, 120));
        // Long enough for an exit to arrive, or for the spawned bodies to fall and touch the
        // ground.
        Frames(40);
        EXPECT_EQ(rec->Count("exit") > 0, c.groundGetsExit);
        if (c.groundGetsExit) {
            const Message* exit = rec->First("exit");
            if (std::string(c.name) == "destroy the other object") EXPECT_EQ(exit->other, "") << "the other is gone";
            else EXPECT_EQ(exit->other, "Box");
        } else {
            // The contact with the box must carry on undisturbed, and the newcomers must start
            // with an enter of their own.
            EXPECT_NE(rec->First("stay"), nullptr);
            const auto spawned = With(*rec, "Spawned");
            ASSERT_FALSE(spawned.empty());
            EXPECT_EQ(spawned.front().kind, "enter");
        }
        Destroy(ground);
        Destroy(box.Get());
        // The spawned bodies are known only by their name, so they are swept up that way before
        // the next case.
        for (GameObject* o : scene().AllObjects())
            if (o->Name() == "Spawned") Destroy(o);
        Frames(2);
    }
}

TEST_F(Contacts, IgnoringAPairEndsItsContactAndUnignoringRestoresIt) {
    GameObject* ground = Wall("Ground", {0, -0.5f}, {10, 1});
    GameObject* box = Body("Box", {0, 0.5f}, {1, 1});
    auto* rec = box->AddComponent<Recorder>();
    auto* a = box->GetComponent<Collider2D>();
    auto* b = ground->GetComponent<Collider2D>();
    ASSERT_TRUE(RunUntil([&] { return rec->Count("stay") > 0; }, 60));
    // Resting height with the contact in place, the measure for how far the box may sink later.
    const float rest = box->transform().Position().y;

    Physics2D::IgnoreCollision(*a, *b);
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(*b, *a));
    Frames(1);
    EXPECT_EQ(rec->Count("exit"), 1u);

    // Un-ignored while the shapes still overlap: the contact comes back at once, before the box sinks.
    Physics2D::IgnoreCollision(*a, *b, false);
    EXPECT_FALSE(Physics2D::GetIgnoreCollision(*a, *b));
    // The count covers the whole test: one enter from the first landing and one from the contact
    // coming back.
    ASSERT_TRUE(RunUntil([&] { return rec->Count("enter") == 2; }, 3));
    float lowest = box->transform().Position().y;
    // Follows the lowest point over all the frames, since a box that sank and was pushed back up
    // would look right at the end.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        lowest = std::min(lowest, box->transform().Position().y);
    }
    EXPECT_GT(lowest, rest - 0.03f);
}

TEST_F(Contacts, SimulationOffLeavesTheWorldAndOnComesBackAtTheTransform) {
    Wall("Ground", {0, -0.5f}, {10, 1});
    GameObject* box = Body("Box", {0, 0.5f}, {1, 1});
    auto* rb = box->GetComponent<Rigidbody2D>();
    auto* rec = box->AddComponent<Recorder>();
    ASSERT_TRUE(RunUntil([&] { return rec->Count("stay") > 0; }, 60));

    rb->SetSimulated(false);
    Frames(1);
    EXPECT_EQ(rec->Count("exit"), 1u);
    // The ray runs from x = -3 to 3 at height 0.5, through the middle of where the box stood and
    // clear of the ground's top at 0, so the box was the only thing it could hit.
    EXPECT_FALSE(Physics2D::Raycast({-3, 0.5f}, {1, 0}, 6)) << "out of the world, out of the queries";
    // Moved while the body is off, so coming back at the old place would show in the checks below.
    box->transform().SetPosition({2, 4});
    Frames(30);
    EXPECT_NEAR(box->transform().Position().y, 4, 1e-5) << "no gravity while off";

    rb->SetSimulated(true);
    // Read before another frame runs: switching on must take over the transform at once, not at
    // the next step.
    EXPECT_NEAR(rb->Position().x, 2, 1e-5);
    EXPECT_NEAR(rb->Position().y, 4, 1e-5);
    Frames(5);
    EXPECT_LT(box->transform().Position().y, 4) << "falls from where it was put";
    EXPECT_NEAR(box->transform().Position().x, 2, 1e-3);
}

// Each broken section must raise a LoadError that names both the place in the file and the reason.
TEST_F(Contacts, BadPhysicsSectionIsRefusedWithItsPath) {
    struct Case {
        const char* section;
        // Place of the fault as a slash-separated path with list positions from 0:
        // /physics/ignore/0/1 is the second name of the first pair.
        const char* path;
        const char* what;
    };
    const Case cases[] = {
        {R"({"gravity": [0]})", "/physics/gravity", "2D vector"},
        {R"({"gravity": "down"})", "/physics/gravity", "2D vector"},
        {R"({"ignore": [["Default", "Nope"]]})", "/physics/ignore/0/1", "unknown layer 'Nope'"},
        {R"({"ignore": [["Default"]]})", "/physics/ignore/0", "pair"},
        {R"({"ignore": {"Default": "Default"}})", "/physics/ignore", "list"},
        {R"({"drag": 1})", "/physics/drag", "unknown key"},
        {R"([0, -9.81])", "/physics", "expected an object"},
    };
    const test::TempDir temp("physics-sections");
    const std::filesystem::path& dir = temp.Path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const auto file = dir / "bad.json";
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the loader opens the file. Each case overwrites the one before.
        std::ofstream(file) << R"({"physics": )" << c.section << R"(, "objects": []})";
        ContentLoader loader(scene(), dir.string());
        try {
            loader.LoadScene(file.string());
            // Reached only if the load did not throw. It records the failure without leaving the
            // loop, so the other sections are still tried.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.path), std::string::npos) << what;
            EXPECT_NE(what.find(c.what), std::string::npos) << what;
        }
    }
    std::filesystem::remove_all(dir);
    // Checked after all the cases, the two with a malformed gravity among them, so nothing of a
    // refused section may have been applied.
    EXPECT_NEAR(Physics2D::Gravity().y, -9.81f, 1e-5) << "a refused section changes nothing";
}

}  // namespace
}  // namespace platform::physics_test
