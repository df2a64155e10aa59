// One run of the runner over terrain pieces placed end to end, replayed from nothing in a world of
// its own, with jumps pressed where the runner's x reaches given places. The physics is deterministic,
// so the same presses always end the same way.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Tolvane {

/// Where the runner comes from and which pieces it meets.
struct PieceWorld {
    std::string scenePath;     // a scene holding the game controller and its main character
    std::string settingsPath;  // terrain settings, relative to the asset root; empty: the scene's generator's
};

/// The pieces of the settings' middle section, by template file, in their order there. Throws
/// `platform::LoadError` for bad content and `std::runtime_error` for a scene without what a check needs.
std::vector<std::string> MiddlePieces(const PieceWorld& world);

struct PieceRunResult {
    enum class End { Passed, Died, Stuck, Cleared };
    End end = End::Died;
    float x = 0;        // the runner's x at the end, from the first piece's left edge
    int frames = 0;
};

/// What a run is asked: the pieces (template files), the speed, and where to stop.
struct PieceRunSetup {
    std::vector<std::string> pieces;
    float speed = 5;
    /// Stop as `Cleared` once the runner stands on ground again beyond this x after its last press
    /// (a jump that got past an obstacle there); below 0: run to the end.
    float clearX = -1;
};

/// Runs the runner over the pieces at a constant speed, pressing the jump on the first frame its x
/// (from the first piece's left edge) reaches each of `presses` (ascending). Passed: it reached the
/// last piece's right edge alive. Stuck: it made no headway for half a second.
class PieceRunner {
public:
    explicit PieceRunner(PieceWorld world);
    ~PieceRunner();

    PieceRunResult Run(const PieceRunSetup& setup, const std::vector<float>& presses);
    /// The frame time of every run.
    static constexpr float kFrameTime = 1.0f / 60.0f;
    /// How long the runner is in the air after a jump from flat ground, in seconds (known after a run).
    float AirTime() const { return m_airTime; }
    /// The total width of `pieces`.
    float Width(const std::vector<std::string>& pieces);
    /// How many runs have been played, for the report.
    long long Runs() const { return m_runs; }

private:
    struct World;
    std::unique_ptr<World> Build(const std::vector<std::string>& pieces, float speed);
    static PieceRunResult Play(World& world, const PieceRunSetup& setup, const std::vector<float>& presses);

    PieceWorld m_world;
    long long m_runs = 0;
    float m_airTime = 0;
    std::unique_ptr<World> m_built;  // the world of the last run's pieces and speed, before its first frame
    std::vector<std::string> m_builtPieces;
    float m_builtSpeed = 0;
};

}  // namespace Tolvane
