// The share fan: "Close" before the first frame, then "Open" and "Close" in turn, on every animator.
#include "ui/ui_share_buttons.hpp"

#include <gtest/gtest.h>

#include "platform/anim/animator.hpp"
#include "support/button_scene.hpp"

namespace {

class UIShareButtonsTest : public test::ButtonSceneTest {
protected:
    /// The state each animator of the fan is in.
    std::vector<std::string> States() const {
        std::vector<std::string> out;
        for (const char* name : {"Background", "One", "Two"}) out.push_back(Get<platform::Animator>(name)->CurrentState());
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(UIShareButtonsTest, TogglesOpenAndClosedOnTheBackgroundAndEveryButton) {
    auto* share = Get<Tolvane::UI::UIShareButtons>("Share");
    EXPECT_FALSE(share->IsOpen()) << "the first frame's Close leaves the flag alone";
    share->Toggle();
    Frames(30);
    EXPECT_TRUE(share->IsOpen());
    EXPECT_EQ(States(), (Names{"Opened", "Opened", "Opened"})) << "the Close sent at start does not shut it again";
    share->Toggle();
    Frames(1);
    EXPECT_FALSE(share->IsOpen());
    EXPECT_EQ(States(), (Names{"Closed", "Closed", "Closed"}));
}

}  // namespace
