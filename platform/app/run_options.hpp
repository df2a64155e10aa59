// What one run of the game is asked to do: the switches of `ardo-run`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct RunOptions {
    bool headless = false;
    std::optional<long long> frames;  // headless runs default to kDefaultHeadlessFrames
    double dt = 1.0 / 60.0;
    std::uint64_t seed = 1;
    std::string scenePath;    // empty: the main scene
    std::string logDest;      // empty: the default log file; "-": standard error
    std::string scriptPath;
    std::string tracePath;    // "-": standard output
    std::string screenshotPath;
    long long screenshotFrame = 0;
    bool autoplay = false;
    std::string statsPath;    // one JSON line of run statistics per simulated second
    /// The local advertising service: "show" (test adverts), "fail-load" or "fail-show"; empty takes
    /// "show" in a window and "fail-load" headless, where nobody could close an advert.
    std::string ads;

    static constexpr long long kDefaultHeadlessFrames = 600;
};

struct HelpRequest {};
struct VersionRequest {};
struct UsageError {
    std::string message;
};

using CommandLine = std::variant<RunOptions, HelpRequest, VersionRequest, UsageError>;

CommandLine ParseCommandLine(const std::vector<std::string>& args);
/// `otherCommands` (the game's own commands, already laid out) stands before the exit statuses.
std::string HelpText(const std::string& otherCommands = {});

}  // namespace platform
