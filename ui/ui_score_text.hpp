// The running distance: follows every score change, and plays "Collect" once a run when the score
// passes the best of earlier runs.
#pragma once

#include "platform/ui/ui_text.hpp"
#include "ui/shown_length.hpp"

namespace Tolvane::UI {

class UIScoreText : public platform::UiText {
public:
    /// The new-best animation has played in this run.
    bool Collected() const { return m_Collected; }

    void Awake() override;
    void Describe(platform::Fields& fields) override;

private:
    void GameManager_OnScoreChanged(float newScore, float highScore, float lastScore);
    void GameManager_OnReset();

    bool m_Collected = false;
    ShownLength m_shown;
};

}  // namespace Tolvane::UI
