// The bot of `ardo-run --autoplay`: jumps when the runner's way ahead has no ground.
#pragma once

#include "platform/core/component.hpp"

namespace Tolvane {

class AutoPlayer final : public platform::Component {
public:
    /// How far ahead the bot looks, in seconds of the runner's current speed.
    float m_LookAhead = 0.18f;
    /// How far below the runner's feet ground still counts as a way on; deeper is a hole, floor or not.
    float m_Depth = 1.0f;

    void Describe(platform::Fields& fields) override;
    void Update() override;

private:
    bool m_Pressed = false;
};

}  // namespace Tolvane
