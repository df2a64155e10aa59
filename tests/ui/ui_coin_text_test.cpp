// The coin count in the displays' fixture scene.
#include "ui/ui_coin_text.hpp"

#include "platform/anim/animator.hpp"
#include "support/display_scene.hpp"

namespace {

using Tolvane::GameManager;
using Tolvane::UI::UICoinText;

class UICoinTextTest : public test::DisplaySceneTest {};

TEST_F(UICoinTextTest, ShowsTheCountInItsFormatAndPlaysCollectPerCoin) {
    auto* text = Get<UICoinText>("Coins");
    auto* plain = Get<UICoinText>("PlainCoins");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(text->CoinTextFormat(), "x {0}");
    // Raised by hand with a count of 0: the text is written, but the animation trigger must stay
    // unset.
    GameManager::OnCoinChanged.Raise(0);
    EXPECT_EQ(text->Text(), "x 0");
    auto* animator = text->GetComponent<platform::Animator>();
    EXPECT_FALSE(animator->GetTrigger("Collect"));
    CollectCoins(1);
    EXPECT_EQ(text->Text(), "x 1");
    EXPECT_TRUE(animator->GetTrigger("Collect"));
    // 1 + 1233 = 1234, written without a thousands separator.
    CollectCoins(1233);
    EXPECT_EQ(text->Text(), "x 1234");
    // Only {0} is replaced by the count; other braces, such as {total}, stay in the text as they
    // are.
    EXPECT_EQ(plain->Text(), "1234 coins {total}") << "an authored format; no animator, no trouble";
}

}  // namespace
