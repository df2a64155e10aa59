/*
 * Links the game-end event to the UI manager, which then handles closing the current page and
 * opening this one.
 */
#include "ui/ui_end_screen_opener.hpp"

#include "game/game_manager.hpp"
#include "platform/reflect/fields.hpp"
#include "ui/ui_screen.hpp"
#include "ui/ui_manager.hpp"

namespace Tolvane::UI {

void UIEndScreenOpener::Awake() {
    GameManager::OnGameEnd.Subscribe({this, &UIEndScreenOpener::GameManager_OnGameEnd});
}

void UIEndScreenOpener::GameManager_OnGameEnd(int /*coins*/) {
    // OpenScreen ignores null, so a destroyed end page leaves the current page showing.
    if (UIManager* ui = UIManager::Singleton()) ui->OpenScreen(m_EndScreen.Get());
}

void UIEndScreenOpener::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_EndScreen", m_EndScreen, platform::Required);
}

}  // namespace Tolvane::UI
