// Reading and writing RIFF/WAVE files: whatever SDL's loader reads in, 16-bit PCM out.
#pragma once

#include <optional>
#include <string>

#include "platform/audio/pcm.hpp"

namespace platform {

/// Through SDL's own loader: any rate and channel count (more than two folded to stereo), integer or
/// float samples, ADPCM, a-law and mu-law, converted to 16-bit samples. A file SDL cannot read, or
/// whose chunks run past its end, gives none and one message in `error` that starts with the path.
std::optional<PcmBuffer> LoadWav(const std::string& path, std::string& error);

/// Always writes 16-bit PCM. False, with `error` set, when the buffer is malformed or the file cannot be
/// written.
bool SaveWav(const std::string& path, const PcmBuffer& pcm, std::string& error);

}  // namespace platform
