// A synthesis recipe as its reader leaves it and the synthesiser renders it (see synth.hpp for the
// format). Internal to platform/audio.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/pcm.hpp"

namespace platform::synth_detail {

inline constexpr double kMaxSeconds = 120.0;
// A recipe whose notes together would take this long to render would stall loading; it is refused instead.
inline constexpr double kMaxRenderedSeconds = 1200.0;
inline constexpr double kMinAttack = 0.002;
inline constexpr double kMinRelease = 0.005;

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class Slide { Exp, Linear };

struct Envelope {
    double attack = 0.005;
    double decay = 0.0;
    double sustain = 1.0;
    double release = 0.02;
};

struct Tone {
    Wave wave = Wave::Sine;
    double duty = 0.5;
    double volume = 1.0;
    Envelope envelope;
    std::optional<double> lowpass;
    std::optional<double> lowpassTo;
    std::optional<double> highpass;
};

/// One sounding event, whether an effect's voice or a note of a track.
struct Strike {
    double freq = 440.0;
    double toFreq = 440.0;
    Slide slide = Slide::Exp;
    double slideTime = 0.0;
    double held = 0.0;
    double gain = 1.0;
};

struct Timing {
    int64_t steps = 0;
    double stepSeconds = 0.0;
};

struct Hit {
    double step = 0.0;
    Strike strike;
};

struct Track {
    Tone tone;
    double bend = 0.0;
    std::optional<double> bendTime;
    Slide slide = Slide::Exp;
    int64_t loop = 0;
    std::vector<Hit> hits;  // one per pitch, so a chord gives several
};

inline std::size_t SamplesFor(double seconds, int sampleRate) {
    return static_cast<std::size_t>(std::ceil(seconds * sampleRate));
}

/// An effect's voice and where in the effect it starts.
struct PlacedVoice {
    Tone tone;
    Strike strike;
    std::size_t offset = 0;
};

/// A whole recipe: an effect (voices) or a loop of music (tracks), never both.
struct SynthRecipe {
    int sampleRate = 44100;
    double peak = 0.8;
    uint64_t seed = 1;
    std::vector<PlacedVoice> voices;
    std::size_t voiceSamples = 0;  // the effect's length
    Timing timing;
    std::vector<Track> tracks;
};

/// Reads and checks a recipe. None, with one message in `error` that starts with the JSON pointer
/// of the offending value, when it is not valid.
std::optional<SynthRecipe> ReadSynthRecipe(const nlohmann::json& recipe, std::string& error);

/// Renders a recipe that has been read; the same recipe always gives the same samples.
PcmBuffer RenderSynthRecipe(const SynthRecipe& recipe);
/// How many samples the render of `recipe` gives, known without rendering it.
std::size_t RenderedSamples(const SynthRecipe& recipe);

}  // namespace platform::synth_detail
