#include "platform/app/platform_types.hpp"
#include "platform/app/run_loop.hpp"

#include <new>
#include <optional>
#include <ostream>

#include "platform/app/run_checks.hpp"
#include "platform/app/script.hpp"
#include "platform/app/trace.hpp"
#include "platform/core/application.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/reflect/content_file.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_service.hpp"

namespace platform {
namespace {

/// Puts the previous log sink back when the run is over (tests run many scenes in one process).
class LogScope {
public:
    LogScope(const RunOptions& options, std::ostream& err) {
        std::shared_ptr<LogSink> sink;
        if (options.logDest != "-") {
            std::string error;
            sink = options.logDest.empty() ? MakeDefaultLogSink(error) : MakeFileLogSink(options.logDest, error);
            if (!sink) err << "ardo-run: " << error << "; logging to standard error\n";
        }
        if (!sink) sink = MakeStderrLogSink();
        m_previous = SetLogSink(std::move(sink));
    }
    ~LogScope() { SetLogSink(std::move(m_previous)); }

private:
    std::shared_ptr<LogSink> m_previous;
};

/// An exception's text on one line, however it was written.
std::string OneLine(const char* text) {
    std::string line = text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return line;
}

/// The screenshot asked for and not written, with why; empty when there is nothing to say.
std::string ScreenshotProblem(Engine& engine, const RunOptions& options) {
    if (options.screenshotPath.empty()) return {};
    const auto* render = engine.GetService<RenderService>();
    if (!render || render->ScreenshotWritten()) return {};
    const std::string why = render->ScreenshotError().empty()
                                ? "the run ended before frame " + std::to_string(options.screenshotFrame)
                                : render->ScreenshotError();
    return "ardo-run: the screenshot " + options.screenshotPath + " was not written: " + OneLine(why.c_str());
}

}  // namespace

int RunScene(const RunOptions& options, const RunHooks& hooks, std::ostream& out, std::ostream& err) {
    const std::string scenePath = options.scenePath.empty() ? hooks.defaultScene : options.scenePath;
    if (auto refusal = CheckRunFiles(options, scenePath)) {
        err << refusal->message << "\n";
        return refusal->status;
    }
    LogScope log(options, err);
    RegisterPlatformTypes();
    if (hooks.registerTypes) hooks.registerTypes();
    Random::ClearScript();
    Random::Seed(options.seed);
    Application::ResetQuit();

    TraceWriter trace;
    Engine engine(options.headless ? Clock::Fixed(options.dt) : Clock::Real());
    // Kept until the run ends: its workers free the documents of the load while the first frames play.
    // The scene and the files it names are read on them while the services start (the types they
    // need are registered by now).
    std::optional<ContentLoader> loader;
    try {
        loader.emplace(engine.GetScene(), ContentLoader::AssetRootOf(scenePath));
        loader->PrefetchScene(scenePath);
    } catch (const std::exception&) {
        loader.reset();  // made again below, where a failure is reported
    }
    if (hooks.addServices) {
        if (auto status = hooks.addServices(engine, options, err)) return *status;
    }

    // Listen before loading: the scene raises events as it wakes. The file is made only once the
    // content has proved good.
    if (!options.tracePath.empty()) trace.Listen();
    Script script;
    try {
        if (!loader) loader.emplace(engine.GetScene(), ContentLoader::AssetRootOf(scenePath));
        loader->LoadScene(scenePath);
        loader->FinishLoading();
        if (!options.scriptPath.empty()) {
            std::string error;
            if (!script.Load(options.scriptPath, engine.GetScene(), error)) {
                err << OneLine(error.c_str()) << "\n";
                return kExitDataError;
            }
        }
    } catch (const LoadError& e) {
        err << OneLine(e.what()) << "\n";
        return kExitDataError;
    } catch (const std::bad_alloc&) {
        err << "ardo-run: " << scenePath << ": the content needs more memory than there is\n";
        return kExitDataError;
    } catch (const std::exception& e) {
        // Whatever a reader let through is still a fault of the content, not of the game.
        err << "ardo-run: " << scenePath << ": cannot be loaded: " << OneLine(e.what()) << "\n";
        return kExitDataError;
    }
    if (!options.tracePath.empty()) {
        std::string error;
        if (!trace.Open(options.tracePath, error)) {
            err << "ardo-run: " << error << "\n";
            return kExitCannotCreate;
        }
    }
    engine.SetFrameStartHook([&script] { script.RunFrame(Time::FrameCount()); });
    if (hooks.beforeFirstFrame) hooks.beforeFirstFrame(engine, options);

    std::optional<long long> frames = options.frames;
    if (!frames && options.headless) frames = RunOptions::kDefaultHeadlessFrames;
    long long played = 0;
    try {
        while (!frames || played < *frames) {
            engine.RunFrame();
            ++played;
            if (Application::QuitRequested()) break;
        }
    } catch (const std::exception& e) {
        err << "ardo-run: frame " << played << " failed: " << OneLine(e.what()) << "\n";
        return kExitSoftware;
    }
    if (hooks.summary) hooks.summary(engine, options, played, out);
    const std::string screenshotProblem = ScreenshotProblem(engine, options);
    engine.Shutdown();
    FlushLog();
    std::string error;
    if (!trace.Close(error)) {
        err << "ardo-run: " << error << "\n";
        return kExitCannotCreate;
    }
    if (!screenshotProblem.empty()) {
        err << screenshotProblem << "\n";
        return kExitCannotCreate;
    }
    return kExitOk;
}

}  // namespace platform
