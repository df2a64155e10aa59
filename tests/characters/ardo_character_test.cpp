// The runner: its gate, its run, its jump and actions, its death into a ragdoll and its resets.
#include "support/character_scene.hpp"

#include "camera/camera_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_service.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/collider_2d.hpp"
#include "support/probe.hpp"

namespace {

using test::CharacterScene;

class ArdoCharacterTest : public CharacterScene {
protected:
    // Takes two frames: one with the button down and one with it up, so that the next Press of the
    // same button counts as a new press.
    void Press(const char* button) {
        platform::Input::PressVirtualButton(button);
        Frames(1);
        platform::Input::ReleaseVirtualButton(button);
        Frames(1);
    }
    void Axis(float value) { platform::InputService::Current()->OverrideAxis("Horizontal", value); }
    platform::Vector3 Position() const { return ardo->transform().Position(); }
};

TEST_F(ArdoCharacterTest, WaitsWhileTheSecondCharacterRunsButStillFeedsItsAnimator) {
    game->StartGame();
    ASSERT_TRUE(game->isZibboIsMoving());
    // Placed left of the 0.1 limit and over the ground. A runner under control would be moved to
    // 0.1 and then run on, so an unchanged x shows that neither happened.
    Teleport(&ardo->gameObject(), {0.05f, 1.2f, 0});
    Frames(30);
    EXPECT_NEAR(Position().x, 0.05f, 1e-4) << "not held right of 0.1 and not running";
    EXPECT_FALSE(ardo->IsDead());
    EXPECT_TRUE(ardo->Animator()->GetBool("IsGrounded")) << "the parameters are set after every frame";
    game->StopGame();
    // A height of -3 is below 0, where a running game kills the runner. Stopping the game first is
    // what keeps it alive here.
    Teleport(&ardo->gameObject(), {5, -3, 0});
    Frames(5);
    EXPECT_FALSE(ardo->IsDead()) << "a paused run does not kill";
}

TEST_F(ArdoCharacterTest, RunsFromTheBaseSpeedAndBuildsUpTowardsTheMaximum) {
    // Lets the runner land before control begins, so the first controlled frame is measured on the
    // ground.
    Frames(2);  // settle on the ground
    StartWithoutZibbo();
    Frames(1);
    EXPECT_FLOAT_EQ(body->Velocity().x, 5) << "the first controlled frame applies exactly the run speed";
    EXPECT_FLOAT_EQ(ardo->CurrentRunSpeed(), 5);
    Frames(2);
    EXPECT_GT(ardo->CurrentRunSpeed(), 5) << "measured speed reached the run speed: the build-up starts";
    float previous = ardo->CurrentRunSpeed();
    // Over two seconds the speed may stand still but never drop, and it must still be short of the
    // maximum of 8 at the end.
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        ASSERT_GE(ardo->CurrentRunSpeed(), previous);
        previous = ardo->CurrentRunSpeed();
    }
    EXPECT_LT(previous, 8);
    EXPECT_GT(ardo->transform().LocalScale().x, 0);
}

TEST_F(ArdoCharacterTest, TheAxisSetsVelocityAndFacing) {
    // A scale of 2 tells apart keeping the scale and rewriting it: an axis of 0 leaves the 2,
    // while -1 stores a plain -1 rather than -2.
    ardo->transform().SetLocalScale({2, 1, 1});
    StartWithoutZibbo();
    Axis(0);
    Frames(2);
    EXPECT_FLOAT_EQ(body->Velocity().x, 0);
    EXPECT_FLOAT_EQ(ardo->transform().LocalScale().x, 2) << "an axis of 0 keeps the facing";
    Axis(-1);
    // Moves the runner away from the left limit, so that running left at 5 is not cut short by it.
    Teleport(&ardo->gameObject(), {10, 1.2f, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(body->Velocity().x, -5);
    EXPECT_FLOAT_EQ(ardo->transform().LocalScale().x, -1) << "the authored magnitude is lost";
    // The position breaks two rules at once: x is left of 0.1 and z is off the plane. One frame
    // brings x to 0.1 and z to 0.
    Teleport(&ardo->gameObject(), {0.05f, 1.2f, 0.5f});
    Frames(1);
    EXPECT_FLOAT_EQ(Position().x, 0.1f);
    EXPECT_FLOAT_EQ(Position().z, 0);
}

TEST_F(ArdoCharacterTest, JumpsOnlyFromTheGroundWithExactlyItsStrength) {
    StartWithoutZibbo();
    Frames(10);
    ASSERT_TRUE(ardo->GroundCheck()->IsGrounded());
    platform::Input::PressVirtualButton("Jump");
    Frames(1);
    EXPECT_FLOAT_EQ(body->Velocity().y, 10);
    EXPECT_TRUE(ardo->JumpParticleSystem()->IsPlaying());
    // The button is released before the second attempt, so that attempt is a fresh press and what
    // refuses it is being in the air.
    platform::Input::ReleaseVirtualButton("Jump");
    Frames(8);
    ASSERT_FALSE(ardo->GroundCheck()->IsGrounded());
    const float vy = body->Velocity().y;
    platform::Input::PressVirtualButton("Jump");
    Frames(1);
    platform::Input::ReleaseVirtualButton("Jump");
    EXPECT_LT(body->Velocity().y, vy) << "no second jump in the air";
    for (int i = 0; i < 120 && !ardo->GroundCheck()->IsGrounded(); ++i) Frames(1);
    EXPECT_TRUE(ardo->GroundCheck()->IsGrounded());
    ardo->Die();
    // Jump is called directly, past the button handling, so the refusal has to come from the
    // runner itself.
    ardo->Jump();
    EXPECT_NE(body->Velocity().y, 10) << "the dead do not jump";
}

TEST_F(ArdoCharacterTest, GuardFireAndRoll) {
    StartWithoutZibbo();
    // With the axis at 0 the runner stands still, so the change in x measured further down comes
    // from the roll and not from running.
    Axis(0);
    Frames(5);
    Press("Fire");
    EXPECT_EQ(ardo->CurrentActionIndex(), 0) << "fire without guard does nothing";
    Press("Guard");
    EXPECT_TRUE(ardo->Guard());
    std::vector<std::string> fired;
    for (int i = 0; i < 3; ++i) {
        // The action is read before the button is pressed, since firing moves the index on. Two
        // actions in turn give Wave, Punch, Wave, and three shots from index 0 leave it at 1.
        fired.push_back(ardo->CurrentAction());
        Press("Fire");
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"Wave", "Punch", "Wave"}));
    EXPECT_EQ(ardo->CurrentActionIndex(), 1);
    Press("Guard");
    EXPECT_FALSE(ardo->Guard()) << "guard pressed twice is off again";

    for (float facing : {1.0f, -1.0f}) {
        ardo->transform().SetLocalScale({facing, 1, 1});
        const float before = Position().x;
        Press("Roll");
        // Multiplying by the facing turns a push to the left into a positive number: a move of
        // -0.2 while facing -1 gives 0.2. One check thus serves both directions.
        EXPECT_GT((Position().x - before) * facing, 0) << "a roll pushes the way the runner faces";
    }
}

TEST_F(ArdoCharacterTest, FallingIntoThePitDiesOnceIntoTheRagdoll) {
    int deaths = 0;
    // Starts as true, so it can only end up false if the listener ran and found the runner not yet
    // marked dead.
    bool deadSeen = true;
    Tolvane::Characters::Character::DeadHandler listener([&] {
        ++deaths;
        deadSeen = ardo->IsDead();
    });
    ardo->SubscribeOnDead(listener);
    std::vector<bool> skeleton;
    Tolvane::Skeleton::ActiveChangedHandler watch([&](bool on) { skeleton.push_back(on); });
    ardo->Skeleton()->OnActiveChanged.Subscribe(watch);
    StartWithoutZibbo();
    // The ground ends near x 40, so at 50 there is nothing below the runner and it falls past 0.
    // Two seconds of frames then keep it there long enough for a repeated death to show in the
    // count.
    Teleport(&ardo->gameObject(), {50, 1.2f, 0});
    for (int i = 0; i < 120; ++i) Frames(1);

    EXPECT_EQ(deaths, 1) << "below 0 every frame, but one death";
    EXPECT_FALSE(deadSeen) << "listeners run before the runner is marked dead";
    EXPECT_TRUE(ardo->IsDead());
    // The ragdoll takes over as the runner's own parts go off: one change to active, with the
    // animator, the collider and the main body disabled and the skeleton's body simulated instead.
    EXPECT_EQ(skeleton, (std::vector<bool>{true}));
    EXPECT_FALSE(ardo->Animator()->Enabled());
    EXPECT_FALSE(ardo->Collider2D()->Enabled());
    EXPECT_FALSE(body->Simulated());
    EXPECT_TRUE(ardo->Skeleton()->Body()->Simulated());
    EXPECT_TRUE(Tolvane::Utilities::CameraController::Singleton()->fastMove());
    EXPECT_EQ(Object("DeadWatcher")->GetComponent<test::Probe>()->hits, 1) << "the scene-wired dead event";
    EXPECT_EQ(Object("Blood"), nullptr) << "a fall does not bleed";
    // A second death is ignored even when it asks for blood; the count stays at 1.
    ardo->Die(true);
    EXPECT_EQ(deaths, 1);
    ardo->UnsubscribeOnDead(listener);
}

TEST_F(ArdoCharacterTest, ABloodyDeathLeavesABurstThatGoesAway) {
    StartWithoutZibbo();
    Frames(2);
    ardo->Die(true);
    Frames(1);
    platform::GameObject* blood = Object("Blood");
    ASSERT_NE(blood, nullptr);
    // What is found is the copy made for this death, not the template it came from.
    EXPECT_FALSE(blood->IsTemplate());
    EXPECT_GT(blood->GetComponent<platform::ParticleSystem>()->ParticleCount(), 0) << "starts by itself";
    // 40 frames are about 0.67 s, which outlasts the burst.
    Frames(40);
    EXPECT_EQ(Object("Blood"), nullptr) << "destroyed after the template's duration";
}

TEST_F(ArdoCharacterTest, TheEyesCloseInTenStepsAfterAPause) {
    StartWithoutZibbo();
    Frames(2);
    ardo->Die();
    platform::Transform& right = ardo->Skeleton()->RightEye()->transform();
    platform::Transform& left = ardo->Skeleton()->LeftEye()->transform();
    std::vector<float> steps;
    for (int frame = 0; frame < 120; ++frame) {
        const float before = right.LocalScale().y;
        Frames(1);
        // Records a height when it differs from the frame before, so the list holds the steps
        // themselves and not the waiting between them.
        if (right.LocalScale().y != before) steps.push_back(right.LocalScale().y);
        // Frames count from 0, so frame 35 is the 36th: 36 / 60 = 0.6 s have passed and the eye is
        // still fully open.
        if (frame == 35) {
            EXPECT_FLOAT_EQ(right.LocalScale().y, 1) << "0.6 s pass first";
        }
    }
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_NEAR(steps.front(), 0.9f, 1e-6);
    // Ten steps of 0.1 from 1 need not reach exactly 0 in floating point. The last height may be a
    // hair below, but not above, and within a millionth.
    EXPECT_LE(steps.back(), 0);
    EXPECT_NEAR(steps.back(), 0, 1e-6);
    EXPECT_FLOAT_EQ(left.LocalScale().y, right.LocalScale().y);
    EXPECT_TRUE(ardo->ClosingEye());
}

TEST_F(ArdoCharacterTest, ANewRunResetsTwiceTheSecondTimeAfterATenthOfASecond) {
    StartWithoutZibbo();
    // Half a second of running takes the runner away from its starting place, so being back there
    // is the work of the reset.
    Frames(30);
    ardo->Die();
    Frames(2);
    std::vector<bool> skeleton;
    Tolvane::Skeleton::ActiveChangedHandler watch([&](bool on) { skeleton.push_back(on); });
    // Subscribed after the death, so the change to active is not recorded and the single false
    // belongs to the reset.
    ardo->Skeleton()->OnActiveChanged.Subscribe(watch);

    game->Reset();
    EXPECT_FALSE(ardo->IsDead());
    EXPECT_TRUE(Position() == ardo->InitialPosition());
    EXPECT_EQ(skeleton, (std::vector<bool>{false})) << "the second reset finds a living runner: no event";
    EXPECT_TRUE(ardo->Animator()->Enabled());
    EXPECT_TRUE(ardo->Collider2D()->Enabled());
    EXPECT_TRUE(body->Simulated());

    // Guard is switched on between the two resets as a marker: the second reset shows itself by
    // switching it off again.
    platform::Input::PressVirtualButton("Guard");
    Frames(1);
    platform::Input::ReleaseVirtualButton("Guard");
    ASSERT_TRUE(ardo->Guard());
    game->StopGame();
    // 20 frames are a third of a second, well past the tenth if frozen frames counted.
    Frames(20);
    EXPECT_TRUE(ardo->Guard()) << "frozen: the second reset waits";
    game->ResumeGame();
    // Together with the frame used for the guard press this makes 7 frames, about 0.117 s of game
    // time, just past the tenth.
    Frames(6);
    EXPECT_FALSE(ardo->Guard()) << "the second reset, 0.1 s of game time later";
    EXPECT_EQ(skeleton.size(), 1u);
}

TEST_F(ArdoCharacterTest, LandingWhileDeadPlaysNeitherDustNorSound) {
    StartWithoutZibbo();
    Frames(5);
    platform::AudioSource* landing = nullptr;
    for (auto* s : ardo->gameObject().transform().Children())
        if (s->gameObject().Name() == "JumpAudio") landing = s->gameObject().GetComponent<platform::AudioSource>();
    ASSERT_NE(landing, nullptr);

    // Dropped from height 3 so that the runner leaves the ground and lands while alive. This
    // proves the sound and dust do work before their absence is tested.
    Teleport(&ardo->gameObject(), {10, 3, 0});
    for (int i = 0; i < 60 && !ardo->GroundCheck()->IsGrounded(); ++i) Frames(1);
    EXPECT_TRUE(landing->IsPlaying()) << "alive: a landing sound";
    EXPECT_TRUE(ardo->JumpParticleSystem()->IsAlive());

    ardo->Die();
    // Sound and dust of the living landing are removed, particles already in the air included, so
    // whatever is found afterwards could come only from the landing while dead.
    landing->Stop();
    ardo->JumpParticleSystem()->Clear();
    ardo->JumpParticleSystem()->Stop();
    // Death stops the simulation of the body, so it will not fall by itself. It is held in the air
    // for two frames, for the sensor to lose the ground, and then set down at standing height to
    // make a landing.
    Teleport(&ardo->gameObject(), {12, 5, 0});
    Frames(2);
    Teleport(&ardo->gameObject(), {12, 1.2f, 0});
    Frames(2);
    EXPECT_TRUE(ardo->GroundCheck()->IsGrounded());
    EXPECT_FALSE(landing->IsPlaying());
    EXPECT_FALSE(ardo->JumpParticleSystem()->IsAlive());
}

}  // namespace
