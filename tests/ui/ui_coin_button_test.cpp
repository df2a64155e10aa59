// The coin button's control in the displays' fixture scene.
#include "ui/ui_coin_button.hpp"

#include "support/display_scene.hpp"
#include "ui/ui_coin_text.hpp"

namespace {

using Tolvane::UI::UICoinButton;

class UICoinButtonTest : public test::DisplaySceneTest {};

// The limit is 100 coins, tried from both sides: 99 hides the button and one more brings it back.
// The control is called by method name each time, since collecting coins alone is not expected to
// refresh it here.
TEST_F(UICoinButtonTest, ShowsTheButtonFromTheSecondChancesPriceOn) {
    auto* control = Get<UICoinButton>("CoinButton");
    ASSERT_NE(control, nullptr);
    Frames(1);
    platform::GameObject* button = Object("CoinButton");
    EXPECT_EQ(control->Target(), button) << "found by its tag before the first frame";
    CollectCoins(99);
    Call(*control, "setCoinButton");
    EXPECT_FALSE(button->ActiveSelf()) << "99 coins";
    CollectCoins(1);
    Call(*control, "setCoinButton");
    EXPECT_TRUE(button->ActiveSelf()) << "100 coins, through the kept target although the tag lookup no longer finds it";
}

TEST_F(UICoinButtonTest, ShowAndHideUseTheKeptTarget) {
    auto* control = Get<UICoinButton>("CoinButton");
    ASSERT_NE(control, nullptr);
    Frames(1);
    Call(*control, "hide");
    // The hidden button can no longer be found by its tag, so the show below can only work through
    // the target kept from before.
    EXPECT_EQ(engine->GetScene().FindWithTag("Coin"), nullptr);
    Call(*control, "show");
    EXPECT_TRUE(Object("CoinButton")->ActiveSelf());
}

TEST_F(UICoinButtonTest, ABoughtSecondChanceHidesTheButtonAndASecondTapBuysNothing) {
    auto* control = Get<UICoinButton>("CoinButton");
    auto* coins = Get<Tolvane::UI::UICoinText>("Coins");
    ASSERT_NE(control, nullptr);
    ASSERT_NE(coins, nullptr);
    Frames(1);
    // The price of 100 leaves 130 - 100 = 30 coins, too few for another second chance.
    CollectCoins(130);
    DieAt(50);
    AwaitEnd();
    Call(*control, "setCoinButton");
    ASSERT_TRUE(Object("CoinButton")->ActiveSelf());
    game->useCoinsForRespawn();
    EXPECT_EQ(coins->Text(), "x 30");
    // With 30 coins left the same check that showed the button now hides it.
    Call(*control, "setCoinButton");
    EXPECT_FALSE(Object("CoinButton")->ActiveSelf());
    game->useCoinsForRespawn();  // a second tap while the page closes
    // The second call takes nothing: the balance neither drops below zero nor changes.
    EXPECT_EQ(game->coin(), 30);
    EXPECT_EQ(coins->Text(), "x 30");
}

}  // namespace
