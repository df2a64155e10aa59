// The second-chance panel's control in the displays' fixture scene.
#include "ui/ui_second_chance_panel.hpp"

#include "support/display_scene.hpp"

namespace {

using Tolvane::UI::UISecondChancePanel;

class UISecondChancePanelTest : public test::DisplaySceneTest {};

// The calls go by method name, the way the scene refers to them.
TEST_F(UISecondChancePanelTest, HidesAndShowsThePanelThroughTheScenesWiring) {
    auto* control = Get<UISecondChancePanel>("End");
    ASSERT_NE(control, nullptr);
    Frames(1);
    platform::GameObject* panel = Object("SecondChance");
    ASSERT_EQ(control->Target(), panel);
    Call(*control, "hide");
    EXPECT_FALSE(panel->ActiveSelf());
    // ActiveInHierarchy takes the parents into account, so a button under a hidden panel counts as
    // off.
    EXPECT_FALSE(Object("CoinButton")->ActiveInHierarchy()) << "the panel's buttons go with it";
    // The panel is inactive at this point, and show must still reach it.
    Call(*control, "show");
    EXPECT_TRUE(panel->ActiveSelf());
}

}  // namespace
