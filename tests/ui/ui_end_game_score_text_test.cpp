// The end screen's distance in the displays' fixture scene.
#include "ui/ui_end_game_score_text.hpp"

#include "support/display_scene.hpp"

namespace {

using Tolvane::UI::UIEndGameScoreText;

class UIEndGameScoreTextTest : public test::DisplaySceneTest {};

TEST_F(UIEndGameScoreTextTest, FillsInWhenTheEndIsAnnouncedAndEmptiesOnReset) {
    auto* text = Get<UIEndGameScoreText>("EndScore");
    ASSERT_NE(text, nullptr);
    // Ten units make a metre, so 10010 is 1001 m, or 1.001 km, shown as "01.00 km" with two digits
    // on each side of the point.
    DieAt(10010);
    Frames(60);
    EXPECT_EQ(text->Text(), "authored") << "not before the end of the run is announced";
    AwaitEnd();
    EXPECT_EQ(text->Text(), "01.00 km");
    StartOver();
    EXPECT_EQ(text->Text(), "");
    // A new run starts and its score moves, yet only another announced end may fill the text.
    game->StartGame();
    runner->SetX(50);
    Frames(5);
    EXPECT_EQ(text->Text(), "") << "score changes during a run leave it empty";
}

}  // namespace
