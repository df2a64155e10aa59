// The button that switches all sound on and off, and shows which is current: its own picture while
// sound is on, `m_DisabledSoundSprite` while it is off.
#pragma once

#include "platform/core/object.hpp"
#include "ui/ui_button.hpp"

namespace platform {
class Sprite;
}

namespace Tolvane::UI {

class UISoundButton : public UIButton {
public:
    /// Sound is switched first, so a click that turns sound off is not heard and one that turns it on is.
    void OnPointerDown(bool usable) override;

    void Describe(platform::Fields& fields) override;
    void Awake() override;

private:
    void GameManager_OnAudioEnabled(bool active);

    platform::Ref<platform::Sprite> m_DisabledSoundSprite;
    platform::Ref<platform::Sprite> m_DefaultSprite;
};

}  // namespace Tolvane::UI
