/*
 * Matches the tagged button's visibility to the player's coins whenever setCoinButton is called.
 */
#include "ui/ui_coin_button.hpp"

#include "game/game_manager.hpp"

namespace Tolvane::UI {

void UICoinButton::Start() {
    FindTarget();
    TaggedToggle::Start();
}

void UICoinButton::setCoinButton() {
    const GameManager* game = GameManager::Singleton();
    // Owning exactly the price is enough; without a game manager the button is hidden.
    setEnable(game && game->coin() >= GameManager::RESPAWN_PRICE);
}

void UICoinButton::Describe(platform::Fields& fields) {
    TaggedToggle::Describe(fields);
    fields.Operation("setCoinButton", &UICoinButton::setCoinButton);
}

}  // namespace Tolvane::UI
