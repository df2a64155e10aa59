/*
 * A press asks for the click sound if the button is active, enabled and usable.
 */
#include "ui/ui_button.hpp"

#include "audio/audio_manager.hpp"

namespace Tolvane::UI {

void UIButton::OnPointerDown(bool usable) {
    if (!IsActiveAndEnabled() || !usable) return;
    if (AudioManager* audio = AudioManager::Singleton()) audio->PlayClickSound();
}

}  // namespace Tolvane::UI
