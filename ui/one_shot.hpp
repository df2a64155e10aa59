// One-shot events of pages and windows: raised, then emptied, so a subscriber hears one finish only.
#pragma once

#include "platform/core/event.hpp"

namespace Tolvane::UI {

inline void RaiseOnce(platform::Event<>& event) {
    event.Raise();
    event.Clear();
}

}  // namespace Tolvane::UI
