// The distance of the last finished run, as a length; authored text until the first score change.
#pragma once

#include "platform/ui/ui_text.hpp"
#include "ui/shown_length.hpp"

namespace Tolvane::UI {

class UILastScoreText : public platform::UiText {
public:
    void Awake() override;

private:
    void GameManager_OnScoreChanged(float newScore, float highScore, float lastScore);

    ShownLength m_shown;
};

}  // namespace Tolvane::UI
