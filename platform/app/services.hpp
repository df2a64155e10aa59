// The engine services a run of the game uses, in their frame order.
#pragma once

#include <iosfwd>
#include <optional>

#include "platform/app/run_options.hpp"
#include "platform/core/engine.hpp"

namespace platform {

/// Input first (later services see this frame's input), then sound, then adverts. Returns an exit status, after
/// one line to `err`, when the run cannot go on.
std::optional<int> AddStandardServices(Engine& engine, const RunOptions& options, std::ostream& err);

}  // namespace platform
