// The end screen's second-chance offer (tag "SecondChance"), shown and hidden by the screen's wiring.
#pragma once

#include "platform/core/component.hpp"
#include "ui/tagged_toggle.hpp"

namespace Tolvane::UI {

class UISecondChancePanel : public TaggedToggle<platform::Component> {
public:
    static constexpr const char* TAG = "SecondChance";
    UISecondChancePanel() : TaggedToggle(TAG) {}

    void Start() override { FindTarget(); }
};

}  // namespace Tolvane::UI
