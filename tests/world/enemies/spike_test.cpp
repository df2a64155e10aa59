// The spike: it kills on the first step of a lasting touch, and hangs the ragdoll by its left hand
// until that ragdoll is switched off again.
#include "world/world_scene.hpp"

#include "characters/ardo_character.hpp"
#include "characters/skeleton.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/input/input_service.hpp"
#include "platform/physics/fixed_joint_2d.hpp"
#include "platform/physics/physics_2d.hpp"
#include "world/enemies/spike.hpp"

namespace {

using Tolvane::Enemies::Spike;

class SpikeTest : public test::WorldScene {};

TEST_F(SpikeTest, KillsOneStepLaterThanTheTouchBegins) {
    // Two characters already overlap what they stand on: a saw, which kills as the touch begins, and a
    // spike.
    Spawn("templates/world/saw.json", {0, 0.5f, 0});
    Spawn("templates/world/spike.json", {5, 0.2f, 0});
    auto* onSaw = Find<test::Victim>("Runner");
    auto* onSpike = Find<test::Victim>("Stranger");
    // Both characters overlap their enemy from the start, so both touches begin in the same step,
    // and the saw's kill marks that step.
    Place(onSaw->gameObject(), {0, 1.65f, 0});
    Place(onSpike->gameObject(), {5, 1.05f, 0});
    auto* physics = platform::Physics2DService::Current();
    const auto start = physics->StepCount();
    game->StartGame();
    ASSERT_TRUE(FramesUntil([&] { return physics->StepCount() > start; }, 5));
    // The test advances by frames while its claim is about physics steps. This makes sure the
    // frame ran just one step; two at once would hide the order.
    ASSERT_EQ(physics->StepCount(), start + 1);
    EXPECT_EQ(onSaw->dies, 1);
    EXPECT_EQ(onSpike->dies, 0) << "the first step of a touch is its beginning";
    ASSERT_TRUE(FramesUntil([&] { return physics->StepCount() > start + 1; }, 5));
    EXPECT_EQ(onSpike->dies, 1) << "the second is the first of its stay";
    EXPECT_EQ(onSpike->bloodyDies, 1);
    Frames(30);
    EXPECT_EQ(onSpike->dies, 1) << "the dead are left alone however long they lie there";
}

TEST_F(SpikeTest, PlaysTheSpikeSoundAndPinsNothingOnACharacterWithoutARagdoll) {
    Spike* spike = Spawn("templates/world/spike.json", {0, 0.2f, 0})->GetComponent<Spike>();
    auto* runner = Find<test::Victim>("Runner");
    Place(runner->gameObject(), {0, 1.2f, 0});
    game->StartGame();
    ASSERT_TRUE(FramesUntil([&] { return runner->IsDead(); }, 60));
    auto* die = Find<platform::AudioSource>("Die");
    EXPECT_EQ(die->Clip(), dynamic_cast<platform::AudioClip*>(loader->LoadAsset("sounds/jump.json")));
    EXPECT_TRUE(die->IsPlaying());
    // With no left hand to hang, the joint stays unconnected, yet the death and its sound go
    // ahead.
    EXPECT_EQ(spike->FixedJoint2D()->ConnectedBody(), nullptr);
}

class SpikeRagdollTest : public test::WorldScene {
protected:
    // This scene brings a character with a skeleton, which the victims in the tests above do
    // without.
    SpikeRagdollTest() : WorldScene("characters.scene.json") {}
    void SetUp() override {
        // Goes first, as the lines below need the engine, the game and the loaded scene.
        WorldScene::SetUp();
        ardo = engine->GetScene().FindObjectOfType<Tolvane::Characters::ArdoCharacter>();
        Object("Zibbo")->SetActive(false);
        game->setZibboIsMoving(false);
        // Holds the axis at zero, so that no input walks the character off the spike.
        platform::InputService::Current()->OverrideAxis("Horizontal", 0);
    }
    // Grows when the hand is pulled away from the rest of the ragdoll, which is how a joint still
    // holding it would show.
    float HandToBody() const {
        const Tolvane::Skeleton& s = *ardo->Skeleton();
        return platform::Distance(s.LeftHand()->Position(), s.Body()->Position());
    }
    Tolvane::Characters::ArdoCharacter* ardo = nullptr;
};

TEST_F(SpikeRagdollTest, HangsTheBodyByItsLeftHand) {
    Spike* spike = Spawn("templates/world/spike.json", {10, 0.6f, 0})->GetComponent<Spike>();
    OpenTrace();
    game->StartGame();
    Place(ardo->gameObject(), {10, 1.4f, 0});
    ASSERT_TRUE(FramesUntil([&] { return ardo->IsDead(); }, 60));
    platform::Rigidbody2D* hand = ardo->Skeleton()->LeftHand();
    EXPECT_EQ(spike->FixedJoint2D()->ConnectedBody(), hand);
    EXPECT_TRUE(spike->FixedJoint2D()->IsJoined());
    EXPECT_NE(Object("Blood"), nullptr) << "a bloody death";
    // Taken in the frame of the death. The body then has 90 frames, 1.5 s, to swing and settle,
    // while the hand may end up less than 0.05 from here.
    const platform::Vector2 pinned = hand->Position();
    Frames(90);
    EXPECT_LT(platform::Distance(hand->Position(), pinned), 0.05f) << "the hand hangs where it was pinned";
    // The whole list is compared, so a second kill traced while the body hangs on the spike would
    // fail it.
    EXPECT_EQ(TraceLines("Spike.Kill"),
              std::vector<std::string>{"\"event\": \"Spike.Kill\", \"object\": \"Spike\", \"args\": [\"Ardo\"]}"});
}

TEST_F(SpikeRagdollTest, LetsGoOnceTheRunnerIsResetSoItsNextDeathIsNotDraggedBack) {
    Spike* spike = Spawn("templates/world/spike.json", {10, 0.6f, 0})->GetComponent<Spike>();
    game->StartGame();
    Place(ardo->gameObject(), {10, 1.4f, 0});
    ASSERT_TRUE(FramesUntil([&] { return ardo->IsDead(); }, 60));
    // Makes sure there is a pin to let go of, or the null checked after the reset would prove
    // nothing.
    ASSERT_EQ(spike->FixedJoint2D()->ConnectedBody(), ardo->Skeleton()->LeftHand());

    game->Reset();  // back to the start, the ragdoll switched off
    Frames(10);
    ASSERT_FALSE(ardo->IsDead());
    EXPECT_EQ(spike->FixedJoint2D()->ConnectedBody(), nullptr) << "back to the weld it was authored with";

    // This is 15 units from the spike. A hand still pinned would be drawn back towards x = 10, and
    // the bounds on its distance from the body and on its x would catch that.
    Place(ardo->gameObject(), {25, 1.2f, 0});
    Frames(2);
    ardo->Die(true);  // dies somewhere else, by something else
    Frames(60);
    EXPECT_LT(HandToBody(), 0.6f) << "the hand stays with the body instead of flying back to the spike";
    EXPECT_GT(ardo->Skeleton()->LeftHand()->Position().x, 20);
}

}  // namespace
