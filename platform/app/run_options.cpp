/*
 * Turns the arguments into filled options, a help or version request, or a usage error.
 * ParseCommandLine walks them once, left to right, and returns at the first that settles the
 * result, so a bad switch before --help wins over it. Numbers go through ParseNumber; a rule that
 * spans several switches waits in ProblemBetweenSwitches until all are read. HelpText only builds
 * the usage text.
 */
#include "platform/app/run_options.hpp"

#include <charconv>
#include <cmath>
#include <optional>

namespace platform {
namespace {

// Succeeds only when the whole text is one number: "12x" fails in both branches because parsing
// stops before the end. `out` may have changed even on false, so callers use it only after true.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            out = static_cast<T>(std::stod(text, &used));
            // stod reads "inf" and "nan" as numbers. NaN would also slip past the range test of
            // --dt, since `dt <= 0` and `dt > 1` are both false for it.
            return used == text.size() && std::isfinite(out);
        } catch (...) {
            return false;
        }
    } else {
        // from_chars takes no leading space or plus sign, and no minus sign for an unsigned type,
        // so "--seed -1" is an error and not a huge wrapped seed. A value too large for the type
        // sets `ec`.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

}  // namespace

std::string HelpText(const std::string& otherCommands) {
    // The defaults named here (600 frames, 1/60 second, seed 1) are typed out, not taken from
    // RunOptions, so a changed default must be changed here too.
    return R"(Usage: ardo-run [options]

Ardo Run: run right, jump over spikes, saws, maces and water, collect coins.

Options:
  --help                 show this help and exit
  --version              show the version and exit
  --headless             run without a window or sound device, with a fixed frame time
  --frames N             stop after N frames (headless default: 600); 0 loads the scene and the
                         script, checks them and plays nothing
  --dt S                 frame time of a headless run, in seconds (default 1/60)
  --seed N               seed of the random source (default 1)
  --scene PATH           scene file to play (default: the main scene)
  --log DEST             debug log: a file, or - for standard error
                         (default: $XDG_STATE_HOME/ardo-run/ardo-run.log); a line repeated at once
                         is written once with its count
  --script FILE          JSON lines run at given frames, for example
                         {"frame": 10, "call": "GameManager.StartGame"}
                         {"frame": 12, "call": "GameManager.SetAudioEnabled", "arg": false}
                         {"frame": 14, "call": "Ardo/ArdoCharacter.Jump"}
                         {"frame": 546, "press": "Jump"}
  --trace FILE           write one JSON line per raise of the game's events (- for standard output)
  --screenshot FILE      headless: write a PNG of the frame given by --screenshot-frame
  --screenshot-frame N   the frame to capture (default 0), before the last one played
  --autoplay             let a fair bot play: it sees what the camera shows and reacts in 150 ms
  --stats FILE           write one JSON line per simulated second: frame, time, distance, live
                         objects, components, physics bodies and resident memory (rss_kib)
  --ads MODE             the local test adverts: show, fail-load or fail-show (as an unreachable
                         service would); default: show in a window, fail-load headless

Every input is checked before any file is written; --trace, --log and --screenshot may not name
the scene or the script.
)" + otherCommands + R"(
Exit status:
  0   done
  64  bad command line (an unknown switch, a screenshot frame past the last frame, an output
      naming an input)
  65  bad content or script (a missing or broken scene, template, asset or script line)
  69  no display (run with --headless)
  70  a frame failed: a fault of the game
  73  the trace or the screenshot cannot be written (a missing folder, a full disk)
)";
}

namespace {

/// What no single switch can say wrong on its own.
std::optional<std::string> ProblemBetweenSwitches(const RunOptions& options) {
    if (options.screenshotPath.empty()) return std::nullopt;
    std::optional<long long> frames = options.frames;
    // Fills in a local copy; options.frames stays empty, so later code can still tell that no
    // count was given.
    if (!frames && options.headless) frames = RunOptions::kDefaultHeadlessFrames;
    // Frames count from 0: with --frames 10, frame 9 passes and frame 10 is refused. A window run
    // without --frames has no known end, so no frame is too late for it.
    if (!frames || options.screenshotFrame < *frames) return std::nullopt;
    const std::string shot = "--screenshot-frame " + std::to_string(options.screenshotFrame) + " is never played: ";
    if (*frames == 0) return shot + "--frames 0 plays nothing";
    return shot + std::to_string(*frames) + " frames are frames 0 to " + std::to_string(*frames - 1);
    return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    RunOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on to the switch's value, so that the loop does not read it as a switch
        // itself. The value is taken as it stands, which lets "-" through for --log and --trace.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") return HelpRequest{};
        if (a == "--version") return VersionRequest{};
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--autoplay") {
            options.autoplay = true;
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return UsageError{"--frames needs a count of frames"};
            options.frames = n;
        } else if (a == "--dt") {
            double dt = 0;
            if (!value(v) || !ParseNumber(v, dt) || dt <= 0 || dt > 1) return UsageError{"--dt needs seconds between 0 and 1"};
            options.dt = dt;
        } else if (a == "--seed") {
            std::uint64_t seed = 0;
            if (!value(v) || !ParseNumber(v, seed)) return UsageError{"--seed needs a whole number"};
            options.seed = seed;
        } else if (a == "--scene") {
            if (!value(options.scenePath)) return UsageError{"--scene needs a file"};
        } else if (a == "--log") {
            if (!value(options.logDest)) return UsageError{"--log needs a file or -"};
        } else if (a == "--script") {
            if (!value(options.scriptPath)) return UsageError{"--script needs a file"};
        } else if (a == "--trace") {
            if (!value(options.tracePath)) return UsageError{"--trace needs a file or -"};
        } else if (a == "--stats") {
            if (!value(options.statsPath)) return UsageError{"--stats needs a file"};
        } else if (a == "--ads") {
            if (!value(options.ads) || (options.ads != "show" && options.ads != "fail-load" && options.ads != "fail-show"))
                return UsageError{"--ads needs show, fail-load or fail-show"};
        } else if (a == "--screenshot") {
            if (!value(options.screenshotPath)) return UsageError{"--screenshot needs a file"};
        } else if (a == "--screenshot-frame") {
            long long n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return UsageError{"--screenshot-frame needs a frame number"};
            options.screenshotFrame = n;
        } else {
            return UsageError{"unknown option '" + a + "'"};
        }
    }
    // Has to follow the loop because switches come in any order: --headless, which brings the
    // default frame count, may stand after --screenshot.
    if (auto problem = ProblemBetweenSwitches(options)) return UsageError{*problem};
    return options;
}

}  // namespace platform
