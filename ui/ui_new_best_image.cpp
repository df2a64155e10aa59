/*
 * Shows or hides the badge by the manager's high-score flag at the moment setImagelVisible is
 * called; without a manager it is hidden.
 */
#include "ui/ui_new_best_image.hpp"

#include "game/game_manager.hpp"

namespace Tolvane::UI {

void UINewBestImage::setImagelVisible() {
    const GameManager* game = GameManager::Singleton();
    setEnable(game && game->isHighScoreAchieved());
}

void UINewBestImage::Describe(platform::Fields& fields) {
    TaggedToggle::Describe(fields);
    fields.Operation("setImagelVisible", &UINewBestImage::setImagelVisible);
}

}  // namespace Tolvane::UI
