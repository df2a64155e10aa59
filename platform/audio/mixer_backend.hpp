// The backend that plays through SDL2_mixer on the machine's sound device.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_backend.hpp"

namespace platform {

/// Opens the device (44100 Hz stereo, or whatever the device makes of that). None, with SDL's reason
/// in `error`, when there is no device or no driver; nothing is left open then. Only one can be open
/// at a time.
std::unique_ptr<AudioBackend> OpenMixerBackend(std::string& error);

}  // namespace platform
