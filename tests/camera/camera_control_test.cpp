// Gliding the camera rig and shaking the view.
#include <gtest/gtest.h>

#include "camera/camera_control.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/random.hpp"

namespace {

// The rig rests at (10, 2, -10) and the shaken axis hangs below it at local (0.5, 0.25, 1). That
// resting place is off the origin on purpose of the checks: coming home can be told from merely
// returning to zero.
class CameraControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& scene = engine.GetScene();
        main = scene.CreateObject("MainAxis");
        main->transform().SetPosition({10, 2, -10});
        shakeAxis = scene.CreateObject("ShakeAxis", &main->transform());
        shakeAxis->transform().SetLocalPosition({0.5f, 0.25f, 1});
        // Both axes are assigned before the batch ends, so the control has them when it starts and
        // the first frame can record where they rest.
        scene.BeginBatch();
        control = main->AddComponent<CameraControl>();
        control->MainAxis = &main->transform();
        control->ShakeAxis = &shakeAxis->transform();
        scene.EndBatch();
        engine.RunFrame();  // takes the resting place and goes idle
    }
    void TearDown() override { platform::Random::ClearScript(); }

    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    platform::GameObject* main = nullptr;
    platform::GameObject* shakeAxis = nullptr;
    CameraControl* control = nullptr;
};

TEST_F(CameraControlTest, IsIdleUntilAskedAndMovesToItsSnappedTarget) {
    EXPECT_FALSE(control->Enabled());
    // The arguments are an offset from the present place, not a destination: x goes from 10 to 13.
    control->Move(3, 0, -1);  // no positive speed: MoveSpeed
    EXPECT_TRUE(control->IsMoving());
    int frames = 0;
    // The limit of 100 frames ends the loop even if the rig never arrives; the frame count below
    // then fails instead of the test hanging.
    while (control->IsMoving() && frames < 100) {
        engine.RunFrame();
        ++frames;
    }
    // Seventeen steps of 1/6 cover about 2.83 of the 3 units, so the remaining 0.17 comes from the
    // snap.
    EXPECT_TRUE(main->transform().Position() == platform::Vector3(13, 2, -10));
    EXPECT_EQ(frames, 17) << "10 units/s, 1/6 unit a frame: within 0.25 of the target after 17 frames";
    EXPECT_FALSE(control->Enabled());
}

TEST_F(CameraControlTest, AShakeOfThreeLegsVisitsTwoPointsAndComesHome) {
    // Two draws make one point, so four draws serve the two points. The third leg leads home and
    // needs none.
    platform::Random::Script({0.5, -0.5, -1, 1});
    control->Shake(1, 3, 20);
    EXPECT_TRUE(control->NextShakePosition() == platform::Vector3(0.5f, -0.5f, 1)) << "x first, local z kept";
    std::vector<int> counts{control->ShakeCount()};
    for (int i = 0; i < 200 && control->IsShaking(); ++i) {
        engine.RunFrame();
        // Notes the count when it changes, so the list shows the legs being used up whatever
        // number of frames each takes.
        if (counts.back() != control->ShakeCount()) counts.push_back(control->ShakeCount());
        if (control->ShakeCount() == 2) {
            EXPECT_TRUE(control->NextShakePosition() == platform::Vector3(-1, 1, 1));
        }
    }
    EXPECT_EQ(counts, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(shakeAxis->transform().LocalPosition() == platform::Vector3(0.5f, 0.25f, 1)) << "home, snapped";
    EXPECT_FALSE(control->Enabled());
}

TEST_F(CameraControlTest, OneLegShakesSnapBackAndNothingMovesWhileFrozen) {
    for (int shakes : {1, 0}) {
        // The scripted point (0.8, 0.8) lies away from home, so an axis left there would fail the
        // check. Asking for 0 legs must end at home just as 1 does.
        platform::Random::Script({0.8, 0.8});
        control->Shake(1, shakes, 20);
        for (int i = 0; i < 100 && control->IsShaking(); ++i) engine.RunFrame();
        EXPECT_FALSE(control->IsShaking());
        EXPECT_TRUE(shakeAxis->transform().LocalPosition() == platform::Vector3(0.5f, 0.25f, 1));
    }
    // With the time scale at 0 both requests are accepted but neither axis may advance. The scale
    // is static and is put back to 1 for the tests that follow.
    platform::Time::SetTimeScale(0);
    control->Move(3, 0, 10);
    control->Shake(1, 3, 20);
    const auto before = shakeAxis->transform().LocalPosition();
    for (int i = 0; i < 30; ++i) engine.RunFrame();
    EXPECT_TRUE(main->transform().Position() == platform::Vector3(10, 2, -10));
    EXPECT_TRUE(shakeAxis->transform().LocalPosition() == before);
    platform::Time::SetTimeScale(1);
}

}  // namespace
