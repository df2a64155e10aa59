#include "ui/ui_high_score_text.hpp"

#include "game/extensions.hpp"
#include "game/game_manager.hpp"

namespace Tolvane::UI {

void UIHighScoreText::Awake() {
    GameManager::OnScoreChanged.Subscribe({this, &UIHighScoreText::GameManager_OnScoreChanged});
    UiText::Awake();
}

void UIHighScoreText::GameManager_OnScoreChanged(float /*newScore*/, float highScore, float /*lastScore*/) {
    SetText(Extensions::ToLength(highScore));
}

}  // namespace Tolvane::UI
