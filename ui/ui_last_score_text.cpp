/*
 * Picks the last run's score out of each score event and shows it through ShownLength, which
 * spares needless formatting.
 */
#include "ui/ui_last_score_text.hpp"

#include "game/game_manager.hpp"

namespace Tolvane::UI {

void UILastScoreText::Awake() {
    GameManager::OnScoreChanged.Subscribe({this, &UILastScoreText::GameManager_OnScoreChanged});
    UiText::Awake();
}

void UILastScoreText::GameManager_OnScoreChanged(float /*newScore*/, float /*highScore*/, float lastScore) {
    Show(m_shown.For(lastScore));
}

}  // namespace Tolvane::UI
