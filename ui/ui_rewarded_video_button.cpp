/*
 * Finds its tagged button at start and hides it when the reward event arrives.
 */
#include "ui/ui_rewarded_video_button.hpp"

#include "game/game_manager.hpp"

namespace Tolvane::UI {

void UIRewardedVideoButton::Start() {
    GameManager::OnRewardLoaded.Subscribe({this, &UIRewardedVideoButton::GameManager_OnRewardLoaded});
    FindTarget();
    TaggedToggle::Start();
}

}  // namespace Tolvane::UI
