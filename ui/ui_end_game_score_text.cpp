/*
 * Formats the score carried by OnEnd as a length and clears it on reset; the end screen's coin
 * displays listen to OnGameEnd instead, which carries coins.
 */
#include "ui/ui_end_game_score_text.hpp"

#include "game/extensions.hpp"
#include "game/game_manager.hpp"

namespace Tolvane::UI {

void UIEndGameScoreText::Awake() {
    GameManager::OnEnd.Subscribe({this, &UIEndGameScoreText::GameManager_onEnd});
    GameManager::OnReset.Subscribe({this, &UIEndGameScoreText::GameManager_OnReset});
    UiText::Awake();
}

void UIEndGameScoreText::GameManager_onEnd(float lastScore) { SetText(Extensions::ToLength(lastScore)); }

void UIEndGameScoreText::GameManager_OnReset() { SetText({}); }

}  // namespace Tolvane::UI
