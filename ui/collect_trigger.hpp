// The "Collect" animation the displays play when a coin is taken or a new best is reached.
#pragma once

namespace platform {
class Component;
}

namespace Tolvane::UI {

inline constexpr const char* COLLECT_TRIGGER = "Collect";

/// Sets the "Collect" trigger on the animator of `owner`'s own object; without one, nothing.
void SetCollectTrigger(const platform::Component& owner);

}  // namespace Tolvane::UI
