// The running distance in the displays' fixture scene.
#include "ui/ui_score_text.hpp"

#include "platform/anim/animator.hpp"
#include "support/display_scene.hpp"

namespace {

using Tolvane::GameManager;
using Tolvane::UI::UIScoreText;

// The tests read the "Collect" trigger through Fired. Each test must set `text` itself before
// calling it, as it starts out null and Fired does not check.
class UIScoreTextTest : public test::DisplaySceneTest {
protected:
    /// Whether the last event set "Collect" (cleared after reading, so every fire counts once).
    bool Fired() {
        auto* animator = text->GetComponent<platform::Animator>();
        const bool fired = animator->GetTrigger("Collect");
        // Left set, the trigger would make the next Fired report this same event again.
        animator->ResetTrigger("Collect");
        return fired;
    }
    UIScoreText* text = nullptr;
};

TEST_F(UIScoreTextTest, ShowsEveryScoreAsALength) {
    text = Get<UIScoreText>("Score");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "0 m") << "authored until the first change";
    game->StartGame();
    // 123.4 units are 12.34 m, shown in whole metres.
    runner->SetX(123.4f);
    Frames(1);
    EXPECT_EQ(text->Text(), "12 m");
    // 123456 units are 12345.6 m, past the switch to kilometres, and round to 12.35 km.
    runner->SetX(123456);
    Frames(1);
    EXPECT_EQ(text->Text(), "12.35 km");
}

TEST_F(UIScoreTextTest, PlaysTheNewBestOnceARunUntilTheNextReset) {
    text = Get<UIScoreText>("Score");
    ASSERT_NE(text, nullptr);
    // The second value is the best to beat. Score and best are both 80 here, and only a higher
    // score counts.
    GameManager::OnScoreChanged.Raise(80, 80, 0);
    EXPECT_FALSE(Fired()) << "equal to the best is not above it";
    EXPECT_FALSE(text->Collected());
    // Three scores above the best come before a single read, which tells that the trigger was set
    // but not how often. The raise of 84 after it shows that no further one sets it.
    for (float score : {81.0f, 82.0f, 83.0f}) GameManager::OnScoreChanged.Raise(score, 80, 0);
    EXPECT_TRUE(Fired());
    GameManager::OnScoreChanged.Raise(84, 80, 0);
    EXPECT_FALSE(Fired()) << "once per run";
    EXPECT_TRUE(text->Collected());

    GameManager::OnReset.Raise();
    EXPECT_FALSE(text->Collected());
    // This is still the 84 raised last: 8.4 m, shown as 8 m.
    EXPECT_EQ(text->Text(), "8 m") << "a reset leaves the text";
    GameManager::OnScoreChanged.Raise(90, 84, 84);
    EXPECT_TRUE(Fired()) << "armed again by the reset";
}

TEST_F(UIScoreTextTest, TheNewBestFollowsTheRealRun) {
    text = Get<UIScoreText>("Score");
    ASSERT_NE(text, nullptr);
    DieAt(50);  // best 50
    EXPECT_TRUE(text->Collected()) << "the first run beats a best of 0";
    StartOver();
    EXPECT_FALSE(text->Collected());
    game->StartGame();
    // 40 lies under the best of 50 set by the first run, and 51 further down lies just over it.
    runner->SetX(40);
    Frames(1);
    EXPECT_FALSE(text->Collected()) << "below the best";
    runner->SetX(51);
    Frames(1);
    EXPECT_TRUE(text->Collected()) << "past the best of earlier runs";
}

}  // namespace
