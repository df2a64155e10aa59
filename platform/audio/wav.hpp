// Reading and writing RIFF/WAVE files: PCM 8/16-bit or 32-bit float in, 16-bit PCM out.
#pragma once

#include <optional>
#include <string>

#include "platform/audio/pcm.hpp"

namespace platform {

/// Mono or stereo, any rate; 8-bit, 16-bit or 32-bit float samples (WAVE_FORMAT_EXTENSIBLE too, when it
/// wraps one of those). Everything else, and any file whose chunks run past its end, gives none and one
/// message in `error` that starts with the path.
std::optional<PcmBuffer> LoadWav(const std::string& path, std::string& error);

/// Always writes 16-bit PCM. False, with `error` set, when the buffer is malformed or the file cannot be
/// written.
bool SaveWav(const std::string& path, const PcmBuffer& pcm, std::string& error);

}  // namespace platform
