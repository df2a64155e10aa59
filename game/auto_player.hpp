// The bot of `ardo-run --autoplay`, a fair player: it sees only what the camera shows ahead of the
// runner (physics queries inside the view), decides from that alone, and presses the jump a human's
// reaction time after it decided. It knows nothing of what the world will draw next.
#pragma once

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/physics_2d.hpp"


namespace Tolvane {

class AutoPlayer final : public platform::Component {
public:
    /// From seeing to pressing, in seconds.
    float m_ReactionTime = 0.15f;
    /// Ground this far below the runner's feet, or none above the death line, is a hole.
    float m_Depth = 1.0f;

    void Describe(platform::Fields& fields) override;
    void Update() override;

    /// Something to jump over, as x from its left to its right edge; a step up has both at its face.
    struct Span {
        float left = 0, right = 0;
        bool step = false;
    };

private:
    /// What the view shows ahead, nearest first, neighbours too close to land between merged.
    void Look(float front, float feet, float end, float top, float bottom, float gap);

    std::vector<platform::Ref<platform::Collider2D>> m_seen;
    std::vector<Span> m_ground;  // ground seen, as spans; `step` when too high to walk onto
    std::vector<Span> m_spans;
    double m_pressAt = -1;  // a decided press not yet made, by the unscaled clock
    bool m_Pressed = false;
};

}  // namespace Tolvane
