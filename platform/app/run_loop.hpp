// The run loop shared by `ardo-run` and the tests: load a scene, then run it frame by frame.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/app/run_options.hpp"
#include "platform/core/engine.hpp"

namespace platform {

/// Exit statuses, as sysexits names them.
enum ExitStatus : int {
    kExitOk = 0,
    kExitUsage = 64,
    kExitDataError = 65,
    kExitUnavailable = 69,
    kExitCannotCreate = 73,
    kExitSoftware = 70,
};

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
    std::function<void(Engine&, const RunOptions&, std::ostream& out)> summary;
    /// The scene played when the options name none.
    std::string defaultScene;
};

/// Runs a scene as `ardo-run` does and returns the exit status.
int RunScene(const RunOptions& options, const RunHooks& hooks, std::ostream& out, std::ostream& err);

}  // namespace platform
