#include "platform/app/services.hpp"

#include <ostream>

#include "platform/advert/local_advertising_service.hpp"
#include "platform/anim/animation_service.hpp"
#include "platform/app/exit_status.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/input/input_service.hpp"
#include "platform/net/offline_run.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/render/render_service.hpp"

namespace platform {

namespace {

LocalAdvertisingService::Outcome AdsOutcomeOf(const RunOptions& options) {
    using Outcome = LocalAdvertisingService::Outcome;
    if (options.ads == "show") return Outcome::Deliver;
    if (options.ads == "fail-show") return Outcome::FailShowing;
    if (options.ads == "fail-load") return Outcome::FailLoading;
    return options.headless ? Outcome::FailLoading : Outcome::Deliver;
}

}  // namespace

std::optional<int> AddStandardServices(Engine& engine, const RunOptions& options, std::ostream& err) {
    RenderService::Options render;
    render.headless = options.headless;
    render.screenshotPath = options.screenshotPath;
    render.screenshotFrame = options.screenshotFrame;
    // Nobody sees the frames of a headless run but the one captured.
    render.drawEveryFrame = !options.headless;
    if (!options.headless) {
        std::string why;
        if (!RenderService::DisplayAvailable(why)) {
            err << "ardo-run: no display found (" << why << "); run with --headless to play without a window\n";
            return kExitUnavailable;
        }
    }
    std::string error;
    std::unique_ptr<RenderService> renderer = RenderService::Create(render, error);
    if (!renderer) {
        err << "ardo-run: " << error << (options.headless ? "" : "; run with --headless to play without a window")
            << "\n";
        return kExitUnavailable;
    }
    // Input first, so that everything after it sees this frame's input; drawing and sound last.
    // A controller plugged in must not change a scripted headless run.
    auto& input =
        engine.AddService(std::make_unique<InputService>(InputService::Settings{.openControllers = !options.headless}));
    renderer->SetDrawingAreaListener([&input](const PixelRect& area) { input.SetScreenSize(area.w, area.h); });
    Physics2D::ResetSettings();  // the scene's "physics" section starts from the defaults
    engine.AddService(std::make_unique<Physics2DService>());
    engine.AddService(std::make_unique<AnimationService>());
    engine.AddService(std::move(renderer));
    engine.AddService(
        std::make_unique<AudioService>(options.headless ? AudioService::Mode::Silent : AudioService::Mode::Device));
    // A headless run repeats exactly only if nothing from outside can change its course.
    if (options.headless) engine.AddService(std::make_unique<OfflineRun>());
    engine.AddService(std::make_unique<LocalAdvertisingService>(LocalAdvertisingService::Settings{
        .outcome = AdsOutcomeOf(options)}));
    return std::nullopt;
}

}  // namespace platform
