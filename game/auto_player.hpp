// The bot of `ardo-run --autoplay`, a fair player: it sees only what the camera shows ahead of the
// runner (physics queries inside the view) and how the things there move, decides from that alone,
// and presses the jump a human's reaction time after it decided. It knows nothing of what the world
// will draw next. Between runs it presses Return as a player would, on the start page and on the end
// page, and counts its runs.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/physics/view_overlap.hpp"

namespace Tolvane {

class AutoPlayer final : public platform::Component {
public:
    /// From seeing to pressing, in seconds.
    float m_ReactionTime = 0.15f;

    void Describe(platform::Fields& fields) override;
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    /// Runs begun so far, a second chance not counted as a new one.
    int Runs() const { return m_runs; }
    /// The longest distance of any run so far, as the game scores it.
    float BestDistance() const { return m_best; }
    /// Whether what is sure is settled at a glance (on by default): a plan that lives to its end, a
    /// frame high above all the ground, a frame far from every danger, frames running on level ground
    /// with nothing ahead. Off, everything is imagined in full, frame by frame; the presses are the same
    /// either way, and a test shows it.
    void SetProofs(bool on) { m_proofs = on; }
    /// Plans proved to live at a glance so far.
    long long Proofs() const { return m_proved; }

    /// Something seen: its box now and how fast it is moving.
    struct Seen {
        const platform::Collider2D* collider = nullptr;
        platform::Bounds2D box;
        platform::Vector2 velocity;
    };

private:
    /// Makes room in every list for all the colliders the world holds, and half as many again and 64
    /// more, when it holds more than there is room for. Done on waking and whenever a piece is placed
    /// (the world grows with pieces, a few coins aside), so a frame that places nothing never makes its
    /// lists grow, whether the bot looked in the frame that placed the piece or not.
    void KeepRoom();
    void OnPiecePlaced(const std::string& /*file*/, float /*x*/) { KeepRoom(); }
    /// Between runs: Return at a player's pace, for whatever page is in front.
    void PressOnPages(double now);
    /// What the view shows from the runner's back to `end`: ground and enemies, with their motion.
    void Look(float back, float end, float bottom, float top, double now);
    /// What each standing collider of the region the view walked last is, read once per walk.
    void Learn();
    /// An enemy seen now with its box, and its motion since the last look.
    void SeeEnemy(const platform::Collider2D& collider, const platform::Bounds2D& box, double elapsed);
    /// The imagined runner: ground under the runner's width at x, its size, speed and jump.
    struct Runner {
        float x, feet, halfWidth, height, speed, jump, gravity;
    };
    /// Where the imagined runner is at the start of a frame of the plan.
    struct State {
        float t, x, feet, v;
        bool onGround;
    };
    /// True when going on from `from` without a new jump is sure to live to `horizon`, proved without
    /// imagining it frame by frame: the ground within reach has one level that covers the whole way and
    /// that the runner runs on or lands on, nothing else rises above it but what passes overhead, and no
    /// hazard's motion comes near. False says nothing.
    bool SurelyLives(const Runner& r, const State& from, float horizon) const;
    /// SurelyLives when proofs are on; where checks are on, also held against the imagined frames.
    bool Proved(const Runner& r, const State& from, float horizon) const;
    bool LivesFrameByFrame(const Runner& r, State s, float horizon) const;
    /// What every imagined frame of this look may ask first: the highest top of the ground seen, and a
    /// box around every place a danger can be while its motion is carried on.
    void Survey();
    /// One imagined frame from `s` at time s.t; false when the runner dies or is stopped in it.
    bool Advance(const Runner& r, State& s) const;
    /// Running on the ground from `x` with the feet at `level`, the x short of which a frame does nothing
    /// but move the runner on: no wall, rise, drop or danger comes within reach before it. Minus infinity
    /// where there is none.
    float LevelRunEnd(const Runner& r, float x, float level) const;
    /// Whether the imagined frame from `s` only moves the runner on, as LevelRunEnd has it: for checked builds.
    bool MovesOn(const Runner& r, State s) const;
    /// The level a LevelRunEnd was worked out for, its answer, and whether it let any frame through.
    struct LevelRun {
        float level = std::numeric_limits<float>::quiet_NaN();
        float end = 0;
        bool gave = false;
    };
    /// LevelRunEnd for a runner on the ground at `x` and `feet`, taken from `run` while it still holds.
    float RunEnd(const Runner& r, float x, float feet, LevelRun& run) const;
    /// Imagines the runner going on without a jump, keeping where it is at each frame; the seconds it lives.
    float Coast(const Runner& r, bool grounded, float vy, float horizon);
    /// Seconds the runner lives, up to `horizon`, when it jumps at `jumpAt`: the frames before the jump
    /// are those of the last Coast.
    float Survives(const Runner& r, float jumpAt, float horizon) const;

    /// Whether colliders met are parts of hazards, each remembered from one pass over them to the next
    /// for as long as it is met in every pass.
    class Kinds {
    public:
        void Reserve(std::size_t colliders);
        void Begin();
        bool IsEnemy(const platform::Collider2D& collider);
        /// What was met before and not in this pass is forgotten.
        void End();

    private:
        /// A collider met, whether it is a hazard's, and its life (held, so the same life is the same collider).
        struct Known {
            const platform::Collider2D* collider = nullptr;
            std::shared_ptr<platform::Object::Life> life;
            bool enemy = false;
        };
        std::vector<Known> m_known;  // of the last pass, in the order it met them
        std::vector<Known> m_next;   // being made by this pass
        std::size_t m_hint = 0;      // where the next collider of this pass most likely is in m_known
    };
    /// What a standing collider of the walked region is to the runner; its box is read once it is seen.
    struct Standing {
        platform::Bounds2D box;
        bool ground = false;
        bool enemy = false;
        bool boxRead = false;
    };

    platform::ViewOverlap m_view;
    std::uint64_t m_walksLearned = 0;
    std::vector<Standing> m_standing;            // beside m_view.Found()
    std::vector<std::uint32_t> m_standingSeen;   // this look's, as places in m_view.Found()
    std::vector<platform::Collider2D*> m_movingSeen;
    Kinds m_standingKinds;  // passes are walks
    Kinds m_movingKinds;    // passes are looks
    std::vector<Seen> m_ground;
    std::vector<Seen> m_enemies;
    std::vector<Seen> m_before;  // the enemies of the last look, to see how they move
    std::vector<State> m_coast;      // the frames of the last Coast
    float m_groundTop = 0;           // of the last Survey
    platform::Bounds2D m_danger;
    std::size_t m_room = 0;          // what the lists of colliders seen have room for
    float m_coastLives = 0;
    double m_lookedAt = -1;
    double m_pressAt = -1;  // a decided press not yet made, by the unscaled clock
    bool m_Pressed = false;
    bool m_proofs = true;
    mutable long long m_proved = 0;  // counted by the planning, which changes nothing else
    double m_nextPageKey = 0;  // when a key may be pressed again between runs
    int m_pageKeys = 0;        // keys pressed while waiting for the current page
    bool m_inRun = false;
    int m_runs = 0;
    float m_best = 0;
};

}  // namespace Tolvane
