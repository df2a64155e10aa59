// Switched-off bodies out of Box2D's list: a world stepped that way ends exactly where one that kept
// them in the list (plain SetEnabled) ends, and the physics layer puts them back where they stood.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "physics_test_scene.hpp"
#include "platform/physics/detail/body_list.hpp"
#include "platform/physics/detail/world.hpp"

namespace platform::physics_test {
namespace {

using physics_detail::ClearForce;
using physics_detail::Listed;
using physics_detail::Relist;
using physics_detail::Unlist;

/// A ground, a pair of boxes pinned together (a two-bone ragdoll) and a box sliding towards the
/// pair, so that once on again the pair shares an island with another moving body.
struct PairScene {
    enum : std::size_t { kGround, kBoneA, kBoneB, kSlider };

    PairScene() {
        bodies.push_back(Make(b2_staticBody, {0, -0.5f}, {20, 0.5f}));
        bodies.push_back(Make(b2_dynamicBody, {0, 0.6f}, {0.3f, 0.3f}));
        bodies.push_back(Make(b2_dynamicBody, {0.7f, 0.6f}, {0.3f, 0.3f}));
        bodies.push_back(Make(b2_dynamicBody, {-4, 0.4f}, {0.4f, 0.4f}));
        b2RevoluteJointDef pin;
        pin.Initialize(bodies[kBoneA], bodies[kBoneB], {0.35f, 0.6f});
        world.CreateJoint(&pin);
        bodies[kSlider]->SetLinearVelocity({6, 0});
    }
    b2Body* Make(b2BodyType type, b2Vec2 at, b2Vec2 half) {
        b2BodyDef def;
        def.type = type;
        def.position = at;
        def.userData.pointer = bodies.size();
        b2Body* b = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(half.x, half.y);
        b->CreateFixture(&box, 1.0f)->SetFriction(0.6f);
        return b;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0f / 60, 8, 3);
    }
    /// Box2D's list as the indices of making.
    std::vector<std::uintptr_t> Order() {
        std::vector<std::uintptr_t> out;
        for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) out.push_back(b->GetUserData().pointer);
        return out;
    }

    b2World world{{0, -9.81f}};
    std::vector<b2Body*> bodies;
};

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST(BodyList, APairTakenOutWhileOffEndsBitForBitWhereSetEnabledLeavesIt) {
    PairScene kept, taken;
    kept.Steps(10);
    taken.Steps(10);
    for (std::size_t i : {PairScene::kBoneA, PairScene::kBoneB}) {
        kept.bodies[i]->SetEnabled(false);
        taken.bodies[i]->SetEnabled(false);
        Unlist(taken.world, *taken.bodies[i]);
        EXPECT_FALSE(Listed(taken.world, *taken.bodies[i]));
    }
    // A force while off lasts until the step's end in the list; out of it, the caller drops it.
    kept.bodies[PairScene::kBoneA]->ApplyForceToCenter({0, 500}, true);
    taken.bodies[PairScene::kBoneA]->ApplyForceToCenter({0, 500}, true);
    kept.Steps(1);
    taken.Steps(1);
    ClearForce(*taken.bodies[PairScene::kBoneA]);
    // A body made meanwhile goes to the head of the list, ahead of the pair.
    kept.bodies.push_back(kept.Make(b2_dynamicBody, {6, 3}, {0.2f, 0.2f}));
    taken.bodies.push_back(taken.Make(b2_dynamicBody, {6, 3}, {0.2f, 0.2f}));
    kept.Steps(20);
    taken.Steps(20);
    EXPECT_EQ(taken.Order(), (std::vector<std::uintptr_t>{4, 3, 0}));

    // Back on, in front of the slider, and back behind the bodies made after them.
    for (std::size_t i : {PairScene::kBoneA, PairScene::kBoneB}) {
        kept.bodies[i]->SetTransform(kept.bodies[i]->GetPosition() + b2Vec2{-1, 0}, 0);
        taken.bodies[i]->SetTransform(taken.bodies[i]->GetPosition() + b2Vec2{-1, 0}, 0);
        Relist(taken.world, *taken.bodies[i], taken.bodies[PairScene::kSlider]);
        kept.bodies[i]->SetEnabled(true);
        taken.bodies[i]->SetEnabled(true);
    }
    EXPECT_EQ(taken.Order(), kept.Order());
    kept.Steps(150);
    taken.Steps(150);

    ASSERT_GT(kept.world.GetContactCount(), 0) << "the slider reached the pair";
    EXPECT_EQ(taken.world.GetContactCount(), kept.world.GetContactCount());
    EXPECT_EQ(taken.world.GetBodyCount(), kept.world.GetBodyCount());
    for (std::size_t i = 0; i < kept.bodies.size(); ++i) {
        const b2Body& k = *kept.bodies[i];
        const b2Body& t = *taken.bodies[i];
        EXPECT_TRUE(SameBits(k.GetTransform(), t.GetTransform())) << "body " << i;
        EXPECT_TRUE(SameBits(k.GetLinearVelocity(), t.GetLinearVelocity())) << "body " << i;
        EXPECT_TRUE(SameBits(k.GetAngularVelocity(), t.GetAngularVelocity())) << "body " << i;
        EXPECT_EQ(k.IsAwake(), t.IsAwake()) << "body " << i;
    }
    const b2Vec2 pull = kept.world.GetJointList()->GetReactionForce(60);
    EXPECT_TRUE(SameBits(pull, taken.world.GetJointList()->GetReactionForce(60)));
}

TEST(BodyList, ABodyOutOfTheListIsDestroyedAsUsual) {
    PairScene scene;
    b2Body* bone = scene.bodies[PairScene::kBoneA];
    bone->SetEnabled(false);
    Unlist(scene.world, *bone);
    Unlist(scene.world, *bone);  // out already: nothing
    scene.world.DestroyBody(bone);
    EXPECT_EQ(scene.world.GetBodyCount(), 3);
    EXPECT_EQ(scene.Order(), (std::vector<std::uintptr_t>{3, 2, 0}));
    EXPECT_EQ(scene.world.GetJointCount(), 0);
    scene.Steps(5);
}

class SwitchedOffBodies : public PhysicsTest {
protected:
    /// Box2D's list as the names of the objects the bodies are of (the ground body has none).
    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (b2Body* b = physics.GetWorld()->Box2DWorld().GetBodyList(); b; b = b->GetNext()) {
            const auto* slot = reinterpret_cast<const physics_detail::BodySlot*>(b->GetUserData().pointer);
            names.push_back(slot ? slot->transform->gameObject().Name() : "?");
        }
        return names;
    }
};

TEST_F(SwitchedOffBodies, LeaveBox2DsListAndComeBackWhereTheyStood) {
    Wall("Floor", {0, -1}, {20, 1});
    GameObject* a = Body("A", {0, 1}, {1, 1});
    GameObject* b = Body("B", {2, 1}, {1, 1});
    b->GetComponent<Rigidbody2D>()->SetSimulated(false);
    a->SetActive(false);
    Frames(2);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Floor"}));

    Body("C", {4, 1}, {1, 1});
    // Made switched off: out of the list from the start.
    scene().BeginBatch();
    GameObject* d = scene().CreateObject("D");
    d->transform().SetPosition({-4, 1});
    d->AddComponent<Rigidbody2D>()->SetSimulated(false);
    d->AddComponent<BoxCollider2D>();
    scene().EndBatch();
    Frames(2);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"C", "Floor"}));

    b->GetComponent<Rigidbody2D>()->SetSimulated(true);
    d->GetComponent<Rigidbody2D>()->SetSimulated(true);
    a->SetActive(true);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"D", "C", "B", "A", "Floor"}));
    Frames(30);
    EXPECT_LT(a->transform().Position().y, 1.0f) << "back on, it falls";

    // Forces put on a body while it is off go with the step's end, as in Box2D's list.
    b->GetComponent<Rigidbody2D>()->SetSimulated(false);
    b->GetComponent<Rigidbody2D>()->AddForce({0, 5000});
    Frames(1);
    b->GetComponent<Rigidbody2D>()->SetSimulated(true);
    const float y = b->transform().Position().y;
    Frames(1);
    EXPECT_LE(b->transform().Position().y, y + 1e-4f);

    b->GetComponent<Rigidbody2D>()->SetSimulated(false);
    Destroy(b);
    Frames(1);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"D", "C", "A", "Floor"}));
}

}  // namespace
}  // namespace platform::physics_test
