// The checks of a run's files before anything is opened for writing: a refused run leaves no output.
#pragma once

#include <optional>
#include <string>

#include "platform/app/run_options.hpp"

namespace platform {

/// Why a run cannot start: the exit status and one line to say.
struct RunRefusal {
    int status;
    std::string message;
};

/// The scene and the script must be regular files that can be read (65); the trace, the log and the
/// screenshot must not name either of them (64); the trace and the screenshot must go into a folder
/// that exists, and an existing screenshot must be a regular file (73). A log that cannot be opened
/// is not a refusal: the log goes to standard error.
std::optional<RunRefusal> CheckRunFiles(const RunOptions& options, const std::string& scenePath);

/// Why a file cannot be read ("there is no scene file x", "x is a folder, not a scene file"), or none.
std::optional<std::string> ProblemReading(const std::string& path, const std::string& kind);
/// Why a file cannot be created where it is named (its folder is missing, it is a folder), or none.
std::optional<std::string> ProblemCreating(const std::string& path, const std::string& kind);

}  // namespace platform
