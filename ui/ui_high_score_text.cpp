/*
 * Picks the best score out of each score event and shows it through ShownLength, which spares
 * needless formatting.
 */
#include "ui/ui_high_score_text.hpp"

#include "game/game_manager.hpp"

namespace Tolvane::UI {

void UIHighScoreText::Awake() {
    GameManager::OnScoreChanged.Subscribe({this, &UIHighScoreText::GameManager_OnScoreChanged});
    UiText::Awake();
}

void UIHighScoreText::GameManager_OnScoreChanged(float /*newScore*/, float highScore, float /*lastScore*/) {
    Show(m_shown.For(highScore));
}

}  // namespace Tolvane::UI
