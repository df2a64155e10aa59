#include "platform/app/platform_types.hpp"
#include "platform/app/run_loop.hpp"

#include <filesystem>
#include <ostream>

#include "platform/app/script.hpp"
#include "platform/app/trace.hpp"
#include "platform/core/application.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {
namespace {

/// Puts the previous log sink back when the run is over (tests run many scenes in one process).
class LogScope {
public:
    LogScope(const RunOptions& options, std::ostream& err) {
        std::shared_ptr<LogSink> sink;
        if (options.logDest == "-") {
            sink = MakeStderrLogSink();
        } else {
            std::string error;
            const std::string path = options.logDest.empty() ? DefaultLogPath() : options.logDest;
            sink = MakeFileLogSink(path, error);
            if (!sink) {
                err << "ardo-run: " << error << "; logging to standard error\n";
                sink = MakeStderrLogSink();
            }
        }
        m_previous = SetLogSink(std::move(sink));
    }
    ~LogScope() { SetLogSink(std::move(m_previous)); }

private:
    std::shared_ptr<LogSink> m_previous;
};

}  // namespace

int RunScene(const RunOptions& options, const RunHooks& hooks, std::ostream& out, std::ostream& err) {
    LogScope log(options, err);
    RegisterPlatformTypes();
    if (hooks.registerTypes) hooks.registerTypes();
    Random::ClearScript();
    Random::Seed(options.seed);
    Application::ResetQuit();

    const std::string scenePath = options.scenePath.empty() ? hooks.defaultScene : options.scenePath;
    if (!std::filesystem::exists(scenePath)) {
        err << "ardo-run: there is no scene file " << scenePath << "\n";
        return kExitDataError;
    }

    TraceWriter trace;
    Engine engine(options.headless ? Clock::Fixed(options.dt) : Clock::Real());
    if (hooks.addServices) {
        if (auto status = hooks.addServices(engine, options, err)) return *status;
    }

    // Open before loading: the scene raises events as it wakes.
    if (!options.tracePath.empty()) {
        std::string error;
        if (!trace.Open(options.tracePath, error)) {
            err << "ardo-run: " << error << "\n";
            return kExitCannotCreate;
        }
    }
    try {
        ContentLoader loader(engine.GetScene(), ContentLoader::AssetRootOf(scenePath));
        loader.LoadScene(scenePath);
    } catch (const LoadError& e) {
        err << e.what() << "\n";
        return kExitDataError;
    }

    Script script;
    if (!options.scriptPath.empty()) {
        std::string error;
        if (!script.Load(options.scriptPath, engine.GetScene(), error)) {
            err << error << "\n";
            return kExitDataError;
        }
    }
    engine.SetFrameStartHook([&script] { script.RunFrame(Time::FrameCount()); });
    if (hooks.beforeFirstFrame) hooks.beforeFirstFrame(engine, options);

    std::optional<long long> frames = options.frames;
    if (!frames && options.headless) frames = RunOptions::kDefaultHeadlessFrames;
    for (long long frame = 0; !frames || frame < *frames; ++frame) {
        engine.RunFrame();
        if (Application::QuitRequested()) break;
    }
    if (hooks.summary) hooks.summary(engine, options, out);
    engine.Shutdown();
    FlushLog();
    return kExitOk;
}

}  // namespace platform
