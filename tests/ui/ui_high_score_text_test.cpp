// The best distance in the displays' fixture scene.
#include "ui/ui_high_score_text.hpp"

#include "support/display_scene.hpp"

namespace {

using Tolvane::UI::UIHighScoreText;

class UIHighScoreTextTest : public test::DisplaySceneTest {};

TEST_F(UIHighScoreTextTest, KeepsItsAuthoredTextUntilAScoreChangeThenShowsTheBest) {
    auto* text = Get<UIHighScoreText>("Best");
    ASSERT_NE(text, nullptr);
    Frames(2);
    EXPECT_EQ(text->Text(), "best");
    game->StartGame();
    // 300 units are 30 m, but the best stays at 0 while the run lasts.
    runner->SetX(300);
    Frames(1);
    EXPECT_EQ(text->Text(), "0 m") << "the best of earlier runs, during the run";
    // No frame is run after the death: the text must already have changed when Die returns.
    runner->Die();
    EXPECT_EQ(text->Text(), "30 m") << "the death made it the best";
    StartOver();
    // 120 units are 12 m, below the best of 30 m.
    DieAt(120);
    EXPECT_EQ(text->Text(), "30 m") << "a shorter run keeps the best";
}

}  // namespace
