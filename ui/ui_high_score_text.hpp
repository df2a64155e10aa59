// The best distance since launch, as a length; it keeps its authored text until the first score change.
#pragma once

#include "platform/ui/ui_text.hpp"
#include "ui/shown_length.hpp"

namespace Tolvane::UI {

class UIHighScoreText : public platform::UiText {
public:
    void Awake() override;

private:
    void GameManager_OnScoreChanged(float newScore, float highScore, float lastScore);

    ShownLength m_shown;
};

}  // namespace Tolvane::UI
