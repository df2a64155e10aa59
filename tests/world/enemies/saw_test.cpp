// The saw: its spin, frozen or not, and its sawing sound while the runner touches it.
#include "world/world_scene.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "support/set_fields.hpp"
#include "world/enemies/saw.hpp"

namespace {

using Tolvane::Enemies::Saw;

class SawTest : public test::WorldScene {
protected:
    Saw* SpawnSaw(platform::Vector3 at = {0, 0.5f, 0}) {
        return Spawn("templates/world/saw.json", at)->GetComponent<Saw>();
    }
    platform::AudioClip* Clip(const char* path) { return dynamic_cast<platform::AudioClip*>(loader->LoadAsset(path)); }
    // Brings an angle into one turn, counted from 0. fmod keeps the sign, so -600 becomes -240 and
    // then 120, while 362 becomes 2.
    static float Turned(float degrees) {
        const float a = std::fmod(degrees, 360.0f);
        return a < 0 ? a + 360.0f : a;
    }
};

struct Spin {
    float speed;
    bool clockwise;
    float startAngle;
    int frames;
    float expected;  // within one turn
};

class SawSpinTest : public SawTest, public ::testing::WithParamInterface<Spin> {};

// The step belongs to the frame and not to time: StartGame is not called, so the time scale stays
// 0, and the saw must still turn once for each frame run.
TEST_P(SawSpinTest, TurnsByItsStepEveryFrameEvenWhileTheRunIsFrozen) {
    const Spin& c = GetParam();
    Saw* saw = SpawnSaw();
    saw->transform().SetRotation(c.startAngle);
    test::SetFields(*saw, {{"m_Speed", c.speed}, {"m_RotateClockwise", c.clockwise}});
    ASSERT_EQ(platform::Time::TimeScale(), 0) << "the run has not started: the world is frozen";
    Frames(c.frames);
    EXPECT_NEAR(Turned(saw->transform().Rotation()), c.expected, 1e-3);
    // The angle may pass the edge of a turn by one step at most. A rotation that piled up would
    // satisfy the check above but fail here: 200 steps of 3 clockwise would read -600.
    EXPECT_GE(saw->transform().Rotation(), -c.speed) << "read back within one turn, never wound up";
    EXPECT_LE(saw->transform().Rotation(), 360 + c.speed);
}

// Both directions and both edges of a turn are covered: 10 steps of 1 clockwise from 0 end at 350,
// 355 plus 7 ends at 2, and speed 0 keeps 45.
INSTANTIATE_TEST_SUITE_P(Steps, SawSpinTest,
                         ::testing::Values(Spin{1, false, 0, 10, 10}, Spin{1, true, 0, 10, 350},
                                           Spin{3, true, 0, 200, 120},  // 600 degrees back
                                           Spin{7, false, 355, 1, 2}, Spin{0, false, 45, 30, 45}));

TEST_F(SawTest, SpinsItsTargetInsteadOfItselfWhenGivenOne) {
    Saw* saw = SpawnSaw();
    // Created before the fields are set, so that "#Blade" has an object to refer to.
    engine->GetScene().CreateObject("Blade");
    test::SetFields(*saw, {{"targetRotation", "#Blade"}, {"m_Speed", 2}});
    Frames(5);
    EXPECT_FLOAT_EQ(Object("Blade")->transform().Rotation(), 10);
    EXPECT_FLOAT_EQ(saw->transform().Rotation(), 0);
    platform::Destroy(Object("Blade"));
    Frames(2);  // a target destroyed under it stops the spin, nothing worse
    EXPECT_FLOAT_EQ(saw->transform().Rotation(), 0);
}

// The saw works out its target's world angle itself rather than asking the transform for it: the
// pose it leaves must be, to the bit, the one that reading the angle back and setting it gives, on a
// hub turned any way, still or turning, and with no hub at all.
struct Hub {
    const char* name;
    bool present;
    float start, step;  // degrees, and degrees per frame
    float speed;
    bool clockwise;
};

class SawHubTest : public SawTest, public ::testing::WithParamInterface<Hub> {};

// Two equal rigs run side by side: the saw turns "Blade", and the test turns "BladeTwin" by the
// plain read, step and set. Their local angles are compared after each frame, so a difference
// shows in the frame where it first arises.
TEST_P(SawHubTest, LeavesItsTargetAsReadingBackAndSettingTheAngleWould) {
    const Hub& c = GetParam();
    Saw* saw = SpawnSaw();
    platform::Scene& scene = engine->GetScene();
    platform::Transform* hubs[2] = {nullptr, nullptr};
    platform::Transform* blades[2];
    for (int i = 0; i < 2; ++i) {
        if (c.present) hubs[i] = &scene.CreateObject(i == 0 ? "Hub" : "HubTwin")->transform();
        blades[i] = &scene.CreateObject(i == 0 ? "Blade" : "BladeTwin", hubs[i])->transform();
        // The hub is turned before the blade gets its world angle; in the other order the hub
        // would carry the blade along with it.
        if (hubs[i]) hubs[i]->SetRotation(c.start);
        blades[i]->SetRotation(c.start + 100.3f);
    }
    test::SetFields(*saw, {{"targetRotation", "#Blade"}, {"m_Speed", c.speed}, {"m_RotateClockwise", c.clockwise}});
    // 150 frames at 6 degrees make 900, two and a half turns, and at 2.5 degrees make 375, so both
    // speeds in the table go past a full turn.
    for (int frame = 1; frame <= 150; ++frame) {
        // Both hubs move before the frame, so the saw and the twin's calculation start from the
        // same hub angle.
        for (platform::Transform* hub : hubs)
            if (hub) hub->SetRotation(c.start + c.step * static_cast<float>(frame));
        Frames(1);
        const float angle = Turned(blades[1]->Rotation());
        blades[1]->SetRotation(c.clockwise ? angle - c.speed : angle + c.speed);
        // Bits are compared rather than values, as == would accept 0 against -0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(blades[0]->LocalRotation()),
                  std::bit_cast<std::uint32_t>(blades[1]->LocalRotation()))
            << "frame " << frame << ": " << blades[0]->LocalRotation() << " against " << blades[1]->LocalRotation();
    }
}

INSTANTIATE_TEST_SUITE_P(Hubs, SawHubTest,
                         ::testing::Values(Hub{"NoHub", false, 0, 0, 6, true}, Hub{"StraightHub", true, 0, 0, 6, true},
                                           Hub{"TurnedHub", true, 33.3f, 0, 2.5f, false},
                                           Hub{"UpsideDownHub", true, -170.25f, 0, 6, true},
                                           Hub{"TurningHub", true, 10, 7.1f, 2.5f, false}),
                         [](const ::testing::TestParamInfo<Hub>& info) { return std::string(info.param.name); });

TEST_F(SawTest, SawsWhileTheRunnerTouchesItAndFallsBackWhenItLeaves) {
    Saw* saw = SpawnSaw();
    auto* audio = saw->GetComponent<platform::AudioSource>();
    auto* runner = Find<test::Victim>("Runner");
    Place(runner->gameObject(), {0, 1.75f, 0});
    game->StartGame();
    // This stops in the frame of the kill, and the checks below count their single frames from
    // there.
    ASSERT_TRUE(FramesUntil([&] { return runner->dies > 0; }, 30)) << "the touch begins";
    EXPECT_EQ(audio->Clip(), nullptr) << "the first step of the touch only kills";
    Frames(1);
    EXPECT_EQ(audio->Clip(), Clip("sounds/jump.json")) << "the next one switches to the sawing clip";
    EXPECT_FALSE(audio->IsPlaying()) << "and leaves it for the step after";
    Frames(1);
    EXPECT_TRUE(audio->IsPlaying());

    Place(runner->gameObject(), {10, 0.7f, 0});
    Frames(2);
    EXPECT_EQ(audio->Clip(), Clip("sounds/step1.json"));
    EXPECT_TRUE(audio->IsPlaying()) << "the default clip starts as the runner leaves";
}

TEST_F(SawTest, OnlyTheRunnersTouchChangesTheSound) {
    Saw* saw = SpawnSaw();
    auto* stranger = Find<test::Victim>("Stranger");  // a character, but not tagged "Player"
    // Placed exactly where the runner stood in the test above, so the touch is the same and the
    // tag makes the difference.
    Place(stranger->gameObject(), {0, 1.75f, 0});
    game->StartGame();
    Frames(20);
    // Shows that the touch took place; without it the empty clip below would prove nothing.
    EXPECT_EQ(stranger->dies, 1) << "the saw kills any character";
    Place(stranger->gameObject(), {10, 0.7f, 0});
    // The leaving is covered too: no default clip may be set when somebody other than the runner
    // goes.
    Frames(3);
    EXPECT_EQ(saw->GetComponent<platform::AudioSource>()->Clip(), nullptr);
}

}  // namespace
