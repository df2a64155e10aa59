/*
 * Shows and hides the picture through its alpha in answer to the game's end and reset events, so
 * the object itself is not deactivated.
 */
#include "ui/ui_end_game_coin_image.hpp"

#include "game/game_manager.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::UI {

void UIEndGameCoinImage::Awake() {
    GameManager::OnGameEnd.Subscribe({this, &UIEndGameCoinImage::GameManager_OnGameEnd});
    GameManager::OnReset.Subscribe({this, &UIEndGameCoinImage::GameManager_OnReset});
    UiImage::Awake();
}

void UIEndGameCoinImage::hide() { SetAlpha(0); }

void UIEndGameCoinImage::GameManager_OnGameEnd(int /*coin*/) { SetAlpha(1); }

void UIEndGameCoinImage::GameManager_OnReset() { SetAlpha(0); }

// Reads the current colour back and replaces its alpha alone, so a tint set elsewhere survives
// showing and hiding.
void UIEndGameCoinImage::SetAlpha(float alpha) {
    platform::Color color = GetColor();
    color.a = alpha;
    SetColor(color);
}

void UIEndGameCoinImage::Describe(platform::Fields& fields) {
    UiImage::Describe(fields);
    fields.Operation("hide", &UIEndGameCoinImage::hide);
}

}  // namespace Tolvane::UI
