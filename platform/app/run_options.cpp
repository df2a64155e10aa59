#include "platform/app/run_options.hpp"

#include <charconv>
#include <cmath>

namespace platform {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            out = static_cast<T>(std::stod(text, &used));
            return used == text.size() && std::isfinite(out);
        } catch (...) {
            return false;
        }
    } else {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

}  // namespace

std::string HelpText() {
    return R"(Usage: ardo-run [options]

Ardo Run: run right, jump over spikes, saws, maces and water, collect coins.

Options:
  --help                 show this help and exit
  --version              show the version and exit
  --headless             run without a window or sound device, with a fixed frame time
  --frames N             stop after N frames (headless default: 600)
  --dt S                 frame time of a headless run, in seconds (default 1/60)
  --seed N               seed of the random source (default 1)
  --scene PATH           scene file to play (default: the main scene)
  --log DEST             debug log: a file, or - for standard error
                         (default: $XDG_STATE_HOME/ardo-run/ardo-run.log)
  --script FILE          JSON lines run at given frames, for example
                         {"frame": 10, "call": "GameManager.StartGame"}
                         {"frame": 12, "call": "GameManager.SetAudioEnabled", "arg": false}
                         {"frame": 14, "call": "Ardo/ArdoCharacter.Jump"}
  --trace FILE           write one JSON line per raise of the game's events (- for standard output)
  --screenshot FILE      headless: write a PNG of the frame given by --screenshot-frame
  --screenshot-frame N   the frame to capture (default 0)
  --autoplay             let a simple bot play

Exit status: 0 done, 64 bad command line, 65 bad content or script, 69 no display,
73 the trace file cannot be written.
)";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    RunOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
    return options;
}

}  // namespace platform
