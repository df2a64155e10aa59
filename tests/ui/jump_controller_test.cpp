// The jump button found by a ray from the camera: one finger presses and releases the virtual "Jump".
#include "ui/jump_controller.hpp"

#include <gtest/gtest.h>

#include "platform/input/on_screen_button.hpp"
#include "platform/ui/ui_image.hpp"
#include "support/button_scene.hpp"

namespace {

using platform::Input;
using platform::TouchPhase;

// The jump button fills the bottom-right 200 x 200 of the 1280 x 720 picture, an untagged plate the
// top-right; the middle is empty.
constexpr platform::Vector2 kOnJump{1180, 620}, kOnPlate{1180, 100}, kNowhere{640, 360};

class JumpControllerTest : public test::ButtonSceneTest {
protected:
    platform::OnScreenButton* Jump() const { return Get<platform::OnScreenButton>("JumpButton"); }
};

TEST_F(JumpControllerTest, ATouchOnTheButtonHoldsJumpUntilItEndsOrIsCancelled) {
    for (TouchPhase end : {TouchPhase::Ended, TouchPhase::Cancelled}) {
        Touch(0, TouchPhase::Began, kOnJump);
        Frames(2);  // pressed in the touch's frame, read from the next
        EXPECT_TRUE(Input::GetButton("Jump"));
        Frames(3);
        EXPECT_TRUE(Input::GetButton("Jump")) << "held while the finger stays";
        Touch(0, end);
        Frames(2);
        EXPECT_FALSE(Input::GetButton("Jump"));
    }
    EXPECT_GT(LogCount("Touch begins."), 0);
    EXPECT_EQ(LogCount("Name: JumpButton tag: Jump"), 2) << "each touch names what it hit";
}

TEST_F(JumpControllerTest, TwoFingersNeitherPressNorRelease) {
    Touch(0, TouchPhase::Began, kOnJump);
    Touch(1, TouchPhase::Began, kNowhere);
    Frames(2);
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_FALSE(Jump()->Pressed());

    Jump()->Press();
    Touch(0, TouchPhase::Ended);
    Frames(2);
    EXPECT_TRUE(Jump()->Pressed()) << "an ending finger among two releases nothing";
}

TEST_F(JumpControllerTest, TheLastButtonFoundIsReleasedByALaterTouchElsewhere) {
    Tap(kOnJump);
    Frames(1);
    Jump()->Press();
    Tap(kNowhere);
    EXPECT_FALSE(Jump()->Pressed()) << "the button stays found after its own touch";
}

TEST_F(JumpControllerTest, AnotherObjectOrNothingPressesNothing) {
    Tap(kOnPlate);
    Tap(kNowhere);
    Frames(1);
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_EQ(LogCount("Game object from tag not found."), 1) << "said for the plate only, not for the empty sky";
    EXPECT_EQ(LogCount("Name: Plate tag: Untagged"), 1);
}

TEST_F(JumpControllerTest, AHiddenButtonIsOutOfTheRaysReach) {
    Object("JumpButton")->GetComponent<platform::UiImage>()->SetEnabled(false);
    Frames(1);
    Tap(kOnJump);
    Frames(1);
    EXPECT_FALSE(Input::GetButton("Jump"));
}

}  // namespace
