// The game's button clicks as a pointer comes down on it, only while it can be used.
#include "ui/ui_button.hpp"

#include <gtest/gtest.h>

#include "platform/audio/audio_source.hpp"
#include "platform/ui/ui_group.hpp"
#include "support/button_scene.hpp"

namespace {

constexpr platform::Vector2 kOnPlain{50, 670};

class UIButtonTest : public test::ButtonSceneTest {
protected:
    // Presses and releases on the plain button and tells whether the click sound began at the
    // press. The release is always sent, so no touch is left down for the next tap.
    bool TapClicks() {
        auto* click = Get<platform::AudioSource>("Click");
        // Silences a click left over from an earlier tap, which would otherwise be taken for this
        // one's.
        click->Stop();
        Touch(0, platform::TouchPhase::Began, kOnPlain);
        Frames(1);
        const bool playing = click->IsPlaying();  // at the press, before the release
        Touch(0, platform::TouchPhase::Ended);
        Frames(1);
        return playing;
    }
};

TEST_F(UIButtonTest, ClicksOnThePressWhenUsable) {
    auto* button = Get<Tolvane::UI::UIButton>("Plain");
    int clicks = 0;
    button->OnClicked += [&] { ++clicks; };
    EXPECT_TRUE(TapClicks());
    EXPECT_EQ(clicks, 1) << "and the toolkit's press still clicks at the release";
    button->SetInteractable(false);
    EXPECT_FALSE(TapClicks());
    // The button itself is usable again, so only the group above it can stop the next click.
    button->SetInteractable(true);
    auto* group = Object("UI")->AddComponent<platform::UiGroup>();
    group->SetInteractable(false);
    Frames(1);
    EXPECT_FALSE(TapClicks()) << "a page that cannot be used clicks nothing";
    // Neither unusable tap raised OnClicked either, so the count is still that of the first tap.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
