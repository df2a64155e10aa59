// The sound button: it switches sound before its click, and its picture follows the game's sound state.
#include "ui/ui_sound_button.hpp"

#include <gtest/gtest.h>

#include "game/game_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/listener.hpp"
#include "platform/render/sprite.hpp"
#include "support/button_scene.hpp"

namespace {

using Tolvane::GameManager;

constexpr platform::Vector2 kOnSound{250, 670};

// Finds the button and the click sound once for all tests. The tests tell on from off by comparing
// picture names, so they need not know what either is called.
class UISoundButtonTest : public test::ButtonSceneTest {
protected:
    void SetUp() override {
        // The base builds the scene first; the lookups below would have nothing to find without
        // it.
        ButtonSceneTest::SetUp();
        button = Get<Tolvane::UI::UISoundButton>("Sound");
        click = Get<platform::AudioSource>("Click");
        ASSERT_NE(button, nullptr);
    }
    // Without a sprite the name is empty, which keeps the comparison from following a null
    // pointer.
    std::string Picture() const { return button->GetSprite() ? button->GetSprite()->DisplayName() : ""; }
    /// A tap on the button; whether its click began to play.
    bool TapClicks() {
        // A click still playing from the tap before would pass for this one's.
        click->Stop();
        Tap(kOnSound);
        return click->IsPlaying();
    }

    Tolvane::UI::UISoundButton* button = nullptr;
    platform::AudioSource* click = nullptr;
};

TEST_F(UISoundButtonTest, APressSwitchesSoundFirstThenClicks) {
    const std::string on = Picture();
    ASSERT_TRUE(GameManager::Singleton()->audioEnabled());
    // The switch comes first, so the first click starts when the volume is already 0. On the
    // second tap the same order makes the click heard.
    EXPECT_TRUE(TapClicks()) << "played, at volume 0: not heard";
    EXPECT_FALSE(GameManager::Singleton()->audioEnabled());
    EXPECT_EQ(platform::AudioListener::Volume(), 0);
    EXPECT_NE(Picture(), on) << "the sound-off picture";
    EXPECT_TRUE(TapClicks()) << "sound comes back before the click, which is heard";
    EXPECT_TRUE(GameManager::Singleton()->audioEnabled());
    EXPECT_EQ(platform::AudioListener::Volume(), 1);
    EXPECT_EQ(Picture(), on);
}

// Only the click depends on the button being usable; the sound is switched by the press either
// way.
TEST_F(UISoundButtonTest, ADisabledButtonStillSwitchesButDoesNotClick) {
    button->SetInteractable(false);
    EXPECT_FALSE(TapClicks());
    EXPECT_FALSE(GameManager::Singleton()->audioEnabled());
}

TEST_F(UISoundButtonTest, ThePictureFollowsTheSwitchWhoeverThrowsIt) {
    const std::string on = Picture();
    // The state is changed on the manager without touching the button, so the picture can only
    // follow by listening to the game.
    GameManager::Singleton()->SetAudioEnabled(false);  // the M key, say
    EXPECT_NE(Picture(), on);
    GameManager::Singleton()->SetAudioEnabled(true);
    EXPECT_EQ(Picture(), on);
}

}  // namespace
