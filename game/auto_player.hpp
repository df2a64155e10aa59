// The bot of `ardo-run --autoplay`: jumps when the runner's way ahead has no ground.
#pragma once

#include "platform/core/component.hpp"

namespace Tolvane {

class AutoPlayer final : public platform::Component {
public:
    /// How far ahead the bot looks, in seconds of the runner's current speed.
    float m_LookAhead = 0.18f;
    /// The lowest ground it still counts as a way on, below the runner's feet.
    float m_Depth = 2.5f;

    void Describe(platform::Fields& fields) override;
    void Update() override;

private:
    bool m_Pressed = false;
};

}  // namespace Tolvane
