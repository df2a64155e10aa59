// The view following the runner: targets held by the minimum x and y, steps per frame, fast move.
#include <gtest/gtest.h>

#include "camera/camera_controller.hpp"
#include "platform/core/engine.hpp"
#include "game/game_types.hpp"
#include "platform/render/camera.hpp"
#include "support/set_fields.hpp"

namespace {

using Tolvane::Utilities::CameraController;

// The view is 5 units high either side of its centre and 5 * 1.6 = 8 units wide either side. With
// the minimum y at -2, the centre may go no lower than -2 + 5 = 3; on x it stops at 8, which puts
// the left edge at 0.
class CameraControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tolvane::RegisterGameTypes();
        auto& scene = engine.GetScene();
        scene.BeginBatch();
        rig = scene.CreateObject("Rig");
        rig->transform().SetPosition({0, 0, -10});
        auto* cameraObject = scene.CreateObject("Camera", &rig->transform());
        camera = cameraObject->AddComponent<platform::Camera>();
        camera->SetOrthographicSize(5);
        camera->SetAspect(1.6f);
        followee = scene.CreateObject("Runner");
        controller = rig->AddComponent<CameraController>();
        Wire();
        scene.EndBatch();
    }
    // Only the minimum y is set. The minimum x keeps its default, and the expected targets of 8
    // rest on that.
    void Wire() {
        test::SetFields(*controller, {{"m_Camera", "#Camera"}, {"m_Followee", "#Runner"}, {"m_MinY", -2}});
    }

    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    platform::GameObject* rig = nullptr;
    platform::GameObject* followee = nullptr;
    platform::Camera* camera = nullptr;
    CameraController* controller = nullptr;
};

TEST_F(CameraControllerTest, TheTargetKeepsTheViewOutOfTheVoid) {
    // A followee at x 3 or 8 gives 8, the limit, while 8.5 is followed as it is. Likewise y -10 is
    // raised to 3, but 3.5 is already above the limit and passes through.
    struct Case {
        float followX, followY, targetX, targetY;
    } cases[] = {{3, 0, 8, 3}, {8, 0, 8, 3}, {8.5f, 0, 8.5f, 3}, {20, -10, 20, 3}, {20, 3.5f, 20, 3.5f}};
    for (const Case& c : cases) {
        followee->transform().SetPosition({c.followX, c.followY, 0});
        const platform::Vector3 t = controller->Target();
        EXPECT_FLOAT_EQ(t.x, c.targetX) << c.followX;
        EXPECT_FLOAT_EQ(t.y, c.targetY) << c.followY;
        EXPECT_FLOAT_EQ(t.z, -10) << "the camera keeps its own depth";
    }
}

TEST_F(CameraControllerTest, StepsAFixedLengthPerFrameEvenWhenFrozen) {
    platform::Time::SetTimeScale(0);
    // The rig starts at y 3, the lowest target height, so the movement is along x alone and x
    // shows the whole step.
    rig->transform().SetPosition({8, 3, -10});
    followee->transform().SetPosition({11.5f, 3, 0});
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        engine.RunFrame();
        xs.push_back(rig->transform().Position().x);
    }
    // The gap of 3.5 is covered by three steps of one unit and a last one cut to 0.5. The view
    // does not overshoot, and the fifth frame leaves it where it is.
    EXPECT_EQ(xs, (std::vector<float>{9, 10, 11, 11.5f, 11.5f}));
    platform::Time::SetTimeScale(1);
}

TEST_F(CameraControllerTest, FastMoveCoversLongDistancesAndEndsOnArrival) {
    // The rig is put at depth 0, the same as the followee, because fast move ends when the rig
    // reaches the followee's own position. The 25 units take steps of 10, 10 and 5.
    rig->transform().SetPosition({8, 3, 0});
    followee->transform().SetPosition({33, 3, 0});
    controller->setFastMove(true);
    std::vector<float> xs;
    for (int i = 0; i < 3; ++i) {
        engine.RunFrame();
        xs.push_back(rig->transform().Position().x);
    }
    EXPECT_EQ(xs, (std::vector<float>{18, 28, 33}));
    EXPECT_FALSE(controller->fastMove()) << "arrived at the followee's own position";

    // Same distance, but ten units apart in depth. Five frames are more than the three needed
    // along x, so the flag staying on is down to depth and not to lack of time.
    rig->transform().SetPosition({8, 3, -10});
    controller->setFastMove(true);
    for (int i = 0; i < 5; ++i) engine.RunFrame();
    EXPECT_TRUE(controller->fastMove()) << "a camera at another depth never reaches the followee itself";
}

TEST_F(CameraControllerTest, ReportsEachMovementOnceItCounts) {
    // The rig is placed at its target and one frame is run before subscribing, so the jump from
    // the starting place is over and is not reported to the listener.
    rig->transform().SetPosition(controller->Target());
    engine.RunFrame();
    std::vector<platform::Vector3> deltas;
    CameraController::ParallaxCameraDelegate listener([&](platform::Vector3 d) { deltas.push_back(d); });
    controller->onCameraTranslate.Subscribe(listener);
    for (int i = 0; i < 4; ++i) engine.RunFrame();
    EXPECT_TRUE(deltas.empty()) << "no movement, nobody called";

    const platform::Vector3 start = rig->transform().Position();
    followee->transform().SetPosition({start.x + 1, 3, 0});
    engine.RunFrame();
    ASSERT_EQ(deltas.size(), 1u);
    // The movement is reported as the old position minus the new one: going from x 8 to 9 gives
    // -1.
    EXPECT_TRUE(deltas[0] == platform::Vector3(-1, 0, 0));

    followee->transform().SetPosition({start.x + 1.000001f, 3, 0});
    engine.RunFrame();
    EXPECT_EQ(deltas.size(), 1u) << "a movement of 1e-6 does not count";
    // The listener and the vector it fills are locals, so it is taken off the controller before
    // they go out of scope.
    controller->onCameraTranslate.Unsubscribe(listener);
}

}  // namespace
