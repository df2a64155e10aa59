// The last finished run's distance in the displays' fixture scene.
#include "ui/ui_last_score_text.hpp"

#include "support/display_scene.hpp"

namespace {

using Tolvane::UI::UILastScoreText;

class UILastScoreTextTest : public test::DisplaySceneTest {};

TEST_F(UILastScoreTextTest, KeepsItsAuthoredTextUntilAScoreChangeThenShowsTheLastRun) {
    auto* text = Get<UILastScoreText>("Last");
    ASSERT_NE(text, nullptr);
    Frames(2);
    EXPECT_EQ(text->Text(), "last");
    // 300 units are 30 m, shown as soon as the run is over.
    DieAt(300);
    EXPECT_EQ(text->Text(), "30 m");
    StartOver();
    game->StartGame();
    // At 120 units the new run is under way, but its own distance must not show yet.
    runner->SetX(120);
    Frames(1);
    EXPECT_EQ(text->Text(), "30 m") << "the next run's changes carry the last run's score";
    runner->Die();
    // The shorter run replaces the longer one: this is the last distance, not the best.
    EXPECT_EQ(text->Text(), "12 m");
}

}  // namespace
