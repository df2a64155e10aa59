// The end screen's coin count in the displays' fixture scene.
#include "ui/ui_end_game_coin_text.hpp"

#include "support/display_scene.hpp"

namespace {

using Tolvane::UI::UIEndGameCoinText;

class UIEndGameCoinTextTest : public test::DisplaySceneTest {};

TEST_F(UIEndGameCoinTextTest, FillsInWhenTheEndIsAnnouncedAndEmptiesOnReset) {
    auto* text = Get<UIEndGameCoinText>("EndCoins");
    ASSERT_NE(text, nullptr);
    CollectCoins(7);
    DieAt(50);
    EXPECT_EQ(text->Text(), "authored");
    CollectCoins(2);  // coins spilled after the death still count at the announcement
    AwaitEnd();
    EXPECT_EQ(text->Text(), "x 9");
    StartOver();
    EXPECT_EQ(text->Text(), "");
    CollectCoins(1);
    EXPECT_EQ(text->Text(), "") << "coins taken during a run do not show here";
}

}  // namespace
