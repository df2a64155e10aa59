// The end screen's "watch a video for a second chance" control: its button (tag "Respawn") hides
// itself once a rewarded video has closed.
#pragma once

#include "ui/ui_button.hpp"
#include "ui/tagged_toggle.hpp"

namespace Tolvane::UI {

class UIRewardedVideoButton : public TaggedToggle<UIButton> {
public:
    static constexpr const char* TAG = "Respawn";
    UIRewardedVideoButton() : TaggedToggle(TAG) {}

    void Start() override;

private:
    void GameManager_OnRewardLoaded() { setEnable(false); }
};

}  // namespace Tolvane::UI
