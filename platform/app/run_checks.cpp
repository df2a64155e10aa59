/*
 * Looks at the files a run names and answers with the first reason not to start, as an exit status
 * and a line to print. Inputs are tested first, then outputs are compared with them, then the
 * places of the outputs are looked at; the comparison counts on the inputs being there. Only file
 * status is read and nothing is opened, so a file that passes can still fail to open later.
 */
#include "platform/app/run_checks.hpp"

#include <filesystem>
#include <system_error>

#include "platform/app/exit_status.hpp"

namespace platform {
namespace fs = std::filesystem;

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    // Equivalent, not equal: "./x", a link to x and x itself are one file. A file that does not exist
    // yet is none of the inputs, which all exist by now.
    std::error_code ec;
    // A comparison that fails counts as two different files, and the error code keeps it from
    // throwing.
    return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::optional<std::string> ProblemReading(const std::string& path, const std::string& kind) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A missing path can set ec as well, so this test comes before the one on ec to give the
    // plainer message. Links are followed: a link to a regular file passes.
    if (status.type() == fs::file_type::not_found) return "there is no " + kind + " " + path;
    if (ec) return path + ": the " + kind + " cannot be read (" + ec.message() + ")";
    if (status.type() == fs::file_type::directory) return path + " is a folder, not a " + kind;
    if (status.type() != fs::file_type::regular) return path + " is not a regular file; a " + kind + " must be one";
    return std::nullopt;
}

std::optional<std::string> ProblemCreating(const std::string& path, const std::string& kind) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "cannot write the " + kind + " " + path + ": it is a folder";
    fs::path folder = fs::path(path).parent_path();
    // A bare "shot.png" has an empty parent and means the current folder; "out/shot.png" looks at
    // "out".
    if (folder.empty()) folder = ".";
    const fs::file_status status = fs::status(folder, ec);
    if (status.type() == fs::file_type::not_found)
        return "cannot write the " + kind + " " + path + ": the folder " + folder.string() + " does not exist";
    if (ec) return "cannot write the " + kind + " " + path + " (" + ec.message() + ")";
    if (status.type() != fs::file_type::directory)
        return "cannot write the " + kind + " " + path + ": " + folder.string() + " is not a folder";
    return std::nullopt;
}

// The first problem found wins: a missing scene together with a trace in a missing folder gives
// 65, not 73.
std::optional<RunRefusal> CheckRunFiles(const RunOptions& options, const std::string& scenePath) {
    if (auto problem = ProblemReading(scenePath, "scene file")) return RunRefusal{kExitDataError, "ardo-run: " + *problem};
    if (!options.scriptPath.empty()) {
        if (auto problem = ProblemReading(options.scriptPath, "script file"))
            return RunRefusal{kExitDataError, "ardo-run: " + *problem};
    }
    // Opening an output truncates it: one that names an input would erase it before it is read.
    const struct {
        const char* option;
        // The tables refer to the strings of options and scenePath and copy none, so they are good
        // only within this call.
        const std::string& path;
    } outputs[] = {{"--trace", options.tracePath}, {"--log", options.logDest}, {"--screenshot", options.screenshotPath},
                 {"--stats", options.statsPath}};
    const struct {
        const char* what;
        const std::string& path;
    } inputs[] = {{"scene", scenePath}, {"script", options.scriptPath}};
    for (const auto& output : outputs) {
        // An empty path is an option not given, and "-" is not compared as a file; for the log it
        // means standard error.
        if (output.path.empty() || output.path == "-") continue;
        for (const auto& input : inputs) {
            // Without a script its path is empty and is passed over.
            if (!input.path.empty() && SameFile(output.path, input.path))
                return RunRefusal{kExitUsage, "ardo-run: " + std::string(output.option) + " " + output.path + " is the " +
                                          input.what + " itself; writing it would erase it"};
        }
    }
    if (!options.tracePath.empty() && options.tracePath != "-") {
        if (auto problem = ProblemCreating(options.tracePath, "trace file")) return RunRefusal{kExitCannotCreate, "ardo-run: " + *problem};
    }
    if (!options.statsPath.empty()) {
        if (auto problem = ProblemCreating(options.statsPath, "statistics file"))
            return RunRefusal{kExitCannotCreate, "ardo-run: " + *problem};
    }
    if (!options.screenshotPath.empty()) {
        if (auto problem = ProblemCreating(options.screenshotPath, "screenshot"))
            return RunRefusal{kExitCannotCreate, "ardo-run: " + *problem};
        // The PNG writer removes what it failed to write: never hand it a device or a pipe.
        std::error_code ec;
        const auto type = fs::status(options.screenshotPath, ec).type();
        // A screenshot not there yet is fine, as its folder was checked above. ec is not read: a
        // lookup that fails gives neither of these two types, so it is refused as well.
        if (type != fs::file_type::not_found && type != fs::file_type::regular)
            return RunRefusal{kExitCannotCreate, "ardo-run: cannot write the screenshot " + options.screenshotPath +
                                                     ": it is not a regular file"};
    }
    return std::nullopt;
}

}  // namespace platform
