// The new-best badge's control in the displays' fixture scene.
#include "ui/ui_new_best_image.hpp"

#include "support/display_scene.hpp"

namespace {

using Tolvane::UI::UINewBestImage;

class UINewBestImageTest : public test::DisplaySceneTest {};

// The runs build on each other, as each leaves its best for the next: 80 beats 0, a second 80 only
// equals it, 50 falls short and 80.5 is just above. The order of the cases therefore matters.
TEST_F(UINewBestImageTest, ShownOnlyAfterARunThatBeatTheBest) {
    auto* control = Get<UINewBestImage>("End");
    ASSERT_NE(control, nullptr);
    Frames(1);
    platform::GameObject* badge = Object("NewBest");
    struct Case {
        float score;
        bool shown;
    } cases[] = {{80, true}, {80, false}, {50, false}, {80.5f, true}};  // best 0, then 80, 80, 80
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        DieAt(c.score);
        control->setImagelVisible();
        EXPECT_EQ(badge->ActiveSelf(), c.shown);
        StartOver();
    }
}

}  // namespace
