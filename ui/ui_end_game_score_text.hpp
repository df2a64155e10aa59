// The end screen's distance: filled in when the run is announced over, emptied by a reset.
#pragma once

#include "platform/ui/ui_text.hpp"

namespace Tolvane::UI {

class UIEndGameScoreText : public platform::UiText {
public:
    void Awake() override;

private:
    void GameManager_onEnd(float lastScore);
    void GameManager_OnReset();
};

}  // namespace Tolvane::UI
