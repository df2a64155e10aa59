#include "ui/pause_on_focus_loss.hpp"

#include "characters/character.hpp"
#include "game/game_manager.hpp"
#include "platform/reflect/fields.hpp"
#include "ui/ui_screen.hpp"
#include "ui/ui_manager.hpp"

namespace Tolvane::UI {

void PauseOnFocusLoss::OnApplicationPause(bool paused) {
    GameManager* game = GameManager::Singleton();
    // Only a run under way: not the start page, not a pause already, not the wait after a death.
    if (!paused || !game || !game->gameRunning()) return;
    if (const Characters::Character* runner = game->MainCharacter(); runner && runner->IsDead()) return;
    game->StopGame();
    if (UIManager* ui = UIManager::Singleton(); ui && m_PauseScreen) ui->OpenScreen(m_PauseScreen.Get());
}

void PauseOnFocusLoss::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_PauseScreen", m_PauseScreen, platform::Required);
}

}  // namespace Tolvane::UI
