/*
 * Flips the game's audio setting on a press, but takes the picture from the event that reports the
 * setting, so the press itself never sets a sprite.
 */
#include "ui/ui_sound_button.hpp"

#include "game/game_manager.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/render/sprite.hpp"

namespace Tolvane::UI {

void UISoundButton::Awake() {
    // Kept before subscribing, because the handler needs it to bring the sound-on picture back.
    m_DefaultSprite = GetSprite();
    GameManager::OnAudioEnabled.Subscribe({this, &UISoundButton::GameManager_OnAudioEnabled});
}

void UISoundButton::OnPointerDown(bool usable) {
    if (GameManager* game = GameManager::Singleton()) game->SetAudioEnabled(!game->audioEnabled());
    UIButton::OnPointerDown(usable);
}

void UISoundButton::GameManager_OnAudioEnabled(bool active) {
    SetSprite(active ? m_DefaultSprite.Get() : m_DisabledSoundSprite.Get());
}

void UISoundButton::Describe(platform::Fields& f) {
    UIButton::Describe(f);
    f.Field("m_DisabledSoundSprite", m_DisabledSoundSprite);
}

}  // namespace Tolvane::UI
