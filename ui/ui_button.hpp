// The game's button: the toolkit's button that plays the click sound when a pointer comes down on it.
#pragma once

#include "platform/ui/ui_button.hpp"

namespace Tolvane::UI {

class UIButton : public platform::UiButton {
public:
    void OnPointerDown(bool usable) override;
};

}  // namespace Tolvane::UI
