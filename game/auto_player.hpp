// The bot of `ardo-run --autoplay`, a fair player: it sees only what the camera shows ahead of the
// runner (physics queries inside the view) and how the things there move, decides from that alone,
// and presses the jump a human's reaction time after it decided. It knows nothing of what the world
// will draw next. Between runs it presses Return as a player would, on the start page and on the end
// page, and counts its runs.
#pragma once

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/physics_2d.hpp"

namespace Tolvane {

class AutoPlayer final : public platform::Component {
public:
    /// From seeing to pressing, in seconds.
    float m_ReactionTime = 0.15f;

    void Describe(platform::Fields& fields) override;
    void Update() override;

    /// Runs begun so far, a second chance not counted as a new one.
    int Runs() const { return m_runs; }
    /// The longest distance of any run so far, as the game scores it.
    float BestDistance() const { return m_best; }

    /// Something seen: its box now and how fast it is moving.
    struct Seen {
        const platform::Collider2D* collider = nullptr;
        platform::Bounds2D box;
        platform::Vector2 velocity;
    };

private:
    /// Between runs: Return at a player's pace, for whatever page is in front.
    void PressOnPages(double now);
    /// What the view shows from the runner's back to `end`: ground and enemies, with their motion.
    void Look(float back, float end, float bottom, float top, double now);
    /// Ground under the runner's width at x: the highest top no higher than `reach` above `feet`.
    struct Runner {
        float x, feet, halfWidth, height, speed, jump, gravity;
    };
    /// Seconds the runner lives, up to `horizon`, when it jumps at `jumpAt` (or never, when negative).
    float Survives(const Runner& runner, bool grounded, float vy, float jumpAt, float horizon) const;

    std::vector<platform::Ref<platform::Collider2D>> m_hits;
    std::vector<Seen> m_ground;
    std::vector<Seen> m_enemies;
    std::vector<Seen> m_before;  // the enemies of the last look, to see how they move
    double m_lookedAt = -1;
    double m_pressAt = -1;  // a decided press not yet made, by the unscaled clock
    bool m_Pressed = false;
    double m_nextPageKey = 0;  // when a key may be pressed again between runs
    int m_pageKeys = 0;        // keys pressed while waiting for the current page
    bool m_inRun = false;
    int m_runs = 0;
    float m_best = 0;
};

}  // namespace Tolvane
