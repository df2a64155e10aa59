// The end screen's "continue for 100 coins" control: shows its button (tag "Coin") only while the
// player owns enough coins for a second chance.
#pragma once

#include "ui/ui_button.hpp"
#include "ui/tagged_toggle.hpp"

namespace Tolvane::UI {

class UICoinButton : public TaggedToggle<UIButton> {
public:
    static constexpr const char* TAG = "Coin";
    UICoinButton() : TaggedToggle(TAG) {}

    /// Shown from the price of a second chance on, hidden below it.
    void setCoinButton();

    void Start() override;
    void Describe(platform::Fields& fields) override;
};

}  // namespace Tolvane::UI
