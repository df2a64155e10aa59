// The end screen's coin picture in the displays' fixture scene.
#include "ui/ui_end_game_coin_image.hpp"

#include "support/display_scene.hpp"

namespace {

using platform::Color;
using Tolvane::UI::UIEndGameCoinImage;

class UIEndGameCoinImageTest : public test::DisplaySceneTest {};

TEST_F(UIEndGameCoinImageTest, OnlyItsAlphaFollowsTheEndAndTheReset) {
    auto* image = Get<UIEndGameCoinImage>("EndCoinImage");
    ASSERT_NE(image, nullptr);
    // The three colour parts differ from one another, so a change to any of them would show in the
    // later comparisons.
    EXPECT_EQ(image->GetColor(), Color(0.2f, 0.4f, 0.6f, 0.5f));
    DieAt(50);
    AwaitEnd();
    EXPECT_EQ(image->GetColor(), Color(0.2f, 0.4f, 0.6f, 1));
    StartOver();
    EXPECT_EQ(image->GetColor(), Color(0.2f, 0.4f, 0.6f, 0));
    // The reset has already left the alpha at 0, so the end is announced once more to give hide
    // something to undo.
    Tolvane::GameManager::OnGameEnd.Raise(3);
    Call(*image, "hide");
    EXPECT_EQ(image->GetColor(), Color(0.2f, 0.4f, 0.6f, 0));
}

}  // namespace
