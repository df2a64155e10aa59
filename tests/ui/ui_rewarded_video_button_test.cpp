// The rewarded-video button's control in the displays' fixture scene.
#include "ui/ui_rewarded_video_button.hpp"

#include "support/display_scene.hpp"

namespace {

using Tolvane::UI::UIRewardedVideoButton;

class UIRewardedVideoButtonTest : public test::DisplaySceneTest {};

TEST_F(UIRewardedVideoButtonTest, AClosedVideoHidesTheButtonAlsoWhenAlreadyHidden) {
    auto* control = Get<UIRewardedVideoButton>("VideoButton");
    ASSERT_NE(control, nullptr);
    platform::GameObject* button = Object("VideoButton");
    // The game announces the closed video before the control has had its first frame, so nothing
    // may happen to the button.
    game->rewardedVideoClosed();
    EXPECT_TRUE(button->ActiveSelf()) << "not subscribed before the first frame";
    Frames(1);
    ASSERT_EQ(control->Target(), button);
    game->rewardedVideoClosed();
    EXPECT_FALSE(button->ActiveSelf());
    // A second announcement must leave the button hidden; a control that merely toggled it would
    // bring it back.
    game->rewardedVideoClosed();
    EXPECT_FALSE(button->ActiveSelf());
    // The button is inactive now, so show has to reach it through the target it already holds.
    control->show();
    EXPECT_TRUE(button->ActiveSelf());
}

}  // namespace
