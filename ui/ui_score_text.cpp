/*
 * Shows the running score and sets the "Collect" trigger once when it passes the best; m_Collected
 * remembers this until a reset.
 */
#include "ui/ui_score_text.hpp"

#include "game/game_manager.hpp"
#include "platform/reflect/fields.hpp"
#include "ui/collect_trigger.hpp"

namespace Tolvane::UI {

void UIScoreText::Awake() {
    GameManager::OnScoreChanged.Subscribe({this, &UIScoreText::GameManager_OnScoreChanged});
    GameManager::OnReset.Subscribe({this, &UIScoreText::GameManager_OnReset});
    UiText::Awake();
}

void UIScoreText::GameManager_OnScoreChanged(float newScore, float highScore, float /*lastScore*/) {
    Show(m_shown.For(newScore));
    // The score must exceed the best: with a best of 120, 120 does nothing, 120.5 triggers, and
    // 121 is then held back by m_Collected.
    if (newScore > highScore && !m_Collected) {
        m_Collected = true;
        SetCollectTrigger(*this);
    }
}

void UIScoreText::GameManager_OnReset() { m_Collected = false; }

void UIScoreText::Describe(platform::Fields& fields) {
    UiText::Describe(fields);
    fields.Field("m_Collected", m_Collected);
}

}  // namespace Tolvane::UI
