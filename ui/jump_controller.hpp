// Turns a touch on the on-screen jump button (found by a ray from the camera, tag "Jump") into a press
// and a release of the virtual button it holds.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace platform {
class OnScreenButton;
}

namespace Tolvane::UI {

class JumpController : public platform::Component {
public:
    static constexpr const char* JUMP_TAG = "Jump";

    void Update() override;

private:
    platform::Vector2 initialPos;
    /// The jump button the last touch that hit one found; kept for later releases.
    platform::Ref<platform::OnScreenButton> jumpButton;
};

}  // namespace Tolvane::UI
