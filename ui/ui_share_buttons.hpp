// A fan of share buttons opened and closed by the animation triggers "Open" and "Close".
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace platform {
class Animator;
}

namespace Tolvane::UI {

class UIShareButtons : public platform::Component {
public:
    void Toggle();
    /// Sets `trigger` on the background, then on each share button in order.
    void SetTrigger(std::string trigger);
    bool IsOpen() const { return m_IsOpen; }

    void Describe(platform::Fields& fields) override;
    void Start() override;

private:
    platform::Ref<platform::Animator> m_ShareBackground;
    std::vector<platform::Ref<platform::Animator>> m_ShareButtons;
    bool m_IsOpen = false;
};

}  // namespace Tolvane::UI
