// What pages and windows share: one-shot events (raised, then emptied, so a subscriber hears one
// finish only), and a canvas group that takes presses and blocks what lies below only while open.
#pragma once

#include "platform/core/event.hpp"
#include "platform/ui/ui_group.hpp"

namespace Tolvane::UI {

inline void RaiseOnce(platform::Event<>& event) {
    event.Raise();
    event.Clear();
}

inline void GroupFollowsOpen(platform::UiGroup* group, bool open) {
    if (!group) return;
    group->SetInteractable(open);
    group->SetBlocksInput(open);
}

}  // namespace Tolvane::UI
