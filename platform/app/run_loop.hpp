// The run loop shared by `ardo-run` and the tests: load a scene, then run it frame by frame.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/app/exit_status.hpp"
#include "platform/app/run_options.hpp"
#include "platform/core/engine.hpp"

namespace platform {

/// What a game adds to the shared loop.
struct RunHooks {
    /// Registers the game's component and data asset types.
    std::function<void()> registerTypes;
    /// Adds the engine services a run needs (window, physics, input, sound). Returns an exit status
    /// when the run cannot go on (no display), after writing one line to `err`.
    std::function<std::optional<int>(Engine&, const RunOptions&, std::ostream& err)> addServices;
    /// Called after the scene is loaded and before the first frame (the autoplay bot hooks in here).
    std::function<void(Engine&, const RunOptions&)> beforeFirstFrame;
    /// Says what happened, after the last frame and before the scene is torn down.
    std::function<void(Engine&, const RunOptions&, long long framesPlayed, std::ostream& out)> summary;
    /// The scene played when the options name none.
    std::string defaultScene;
};

/// Runs a scene as `ardo-run` does and returns the exit status. Every input is checked before any
/// output is created: a run refused for its scene or script leaves no trace file behind.
int RunScene(const RunOptions& options, const RunHooks& hooks, std::ostream& out, std::ostream& err);

}  // namespace platform
