#include "platform/app/services.hpp"

#include "platform/audio/audio_service.hpp"
#include "platform/input/input_service.hpp"

namespace platform {

std::optional<int> AddStandardServices(Engine& engine, const RunOptions& options, std::ostream& /*err*/) {
    // A controller plugged in must not change a scripted headless run.
    engine.AddService(std::make_unique<InputService>(InputService::Settings{.openControllers = !options.headless}));
    engine.AddService(
        std::make_unique<AudioService>(options.headless ? AudioService::Mode::Silent : AudioService::Mode::Device));
    return std::nullopt;
}

}  // namespace platform
