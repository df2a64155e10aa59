// Decoded audio held in memory: interleaved signed 16-bit samples, the form the mixer plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct PcmBuffer {
    int sampleRate = 44100;
    int channels = 1;
    /// Interleaved frames: left then right when there are two channels.
    std::vector<int16_t> samples;

    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double Seconds() const {
        return sampleRate > 0 ? static_cast<double>(Frames()) / static_cast<double>(sampleRate) : 0.0;
    }
};

}  // namespace platform
