/*
 * Renders a checked recipe into samples. Synthesize has the JSON read into a SynthRecipe;
 * RenderSynthRecipe then mixes its voices or tracks into one buffer of doubles, finds the loudest
 * sample and scales the whole to 16 bits. Both mixers use Render, which produces one strike and
 * passes its samples to a callback that either adds them in a straight line or wraps them round
 * the loop. The arithmetic here relies on limits the reader has enforced, such as an attack and
 * release above zero.
 */
#include "platform/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/synth_recipe.hpp"
#include "platform/reflect/content_file.hpp"

namespace platform {
namespace {

using namespace synth_detail;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// SplitMix64: tiny, fast and fully determined by its seed, which is all noise for sound effects needs.
class NoiseSource {
public:
    explicit NoiseSource(uint64_t seed) : m_state(seed) {}
    uint64_t NextBits() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits, times 2^-52, give 0 to just under 2, so the result lies in [-1, 1).
    double Next() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-52 - 1.0; }

private:
    uint64_t m_state;
};

// Each voice or track gets its own stream, so adding one leaves the noise of the others untouched.
NoiseSource StreamFor(uint64_t seed, std::size_t index) {
    // With index + 1 the first stream is mixed too, instead of using the seed as it is. One draw
    // then scatters the starting states of neighbouring streams.
    NoiseSource mixer(seed ^ (0xD1B54A32D192ED03ull * (index + 1)));
    return NoiseSource(mixer.NextBits());
}

// Rounds off the corners of naive square and saw waves, which would otherwise alias audibly.
double PolyBlep(double t, double dt) {
    // `t` is the phase since the jump and `dt` the phase per sample. The correction is zero except
    // within one sample of the jump: it climbs from 0 to 1 before it and from -1 to 0 after it.
    // With dt 0.1, t = 0.05 gives -0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double EnvelopeLevel(const Envelope& e, double held, double t) {
    const auto onLevel = [&e](double at) {
        if (at < e.attack) return at / e.attack;
        if (at < e.attack + e.decay) {
            const double left = 1.0 - (at - e.attack) / e.decay;
            return e.sustain + (1.0 - e.sustain) * left * left;
        }
        return e.sustain;
    };
    if (t < held) return onLevel(t);
    const double left = 1.0 - (t - held) / e.release;
    return left > 0.0 ? onLevel(held) * left * left : 0.0;
}

/// Calls `add(i, value)` for every sample i of the strike, counted from its start.
template <typename Add>
void Render(const Tone& tone, const Strike& strike, int sampleRate, NoiseSource& noise, Add&& add) {
    const double rate = sampleRate;
    // Keeps the pitch below half the sample rate. It also holds dt under 0.5, so a single
    // subtraction is enough to wrap the phase.
    const double nyquistGuard = 0.49 * rate;
    const double seconds = strike.held + tone.envelope.release;
    const std::size_t count = SamplesFor(seconds, sampleRate);
    // At least one, because a slide too short for a sample would otherwise divide by zero below.
    const std::size_t slideSamples = std::max<std::size_t>(1, SamplesFor(strike.slideTime, sampleRate));

    double freq = strike.freq;
    const bool sliding = strike.toFreq != strike.freq;
    // A factor or an increment per sample: 440 to 880 Hz over 100 samples is times 2^(1/100), or
    // plus 4.4.
    const double freqStep =
        strike.slide == Slide::Exp
            ? std::pow(strike.toFreq / strike.freq, 1.0 / static_cast<double>(slideSamples))
            : (strike.toFreq - strike.freq) / static_cast<double>(slideSamples);

    // The share of the gap to the input that a one-pole filter closes per sample: about 0.133 for
    // 1000 Hz at a rate of 44100.
    const auto coefficient = [rate](double cutoff) { return 1.0 - std::exp(-kTwoPi * cutoff / rate); };
    double lowCut = tone.lowpass.value_or(0.0);
    // The sweep is spread over the release as well as the held part. A `lowpassTo` comes with a
    // `lowpass`, so lowCut is not zero here.
    const double lowCutStep =
        tone.lowpassTo
            ? std::pow(*tone.lowpassTo / lowCut, 1.0 / static_cast<double>(std::max<std::size_t>(1, count)))
            : 1.0;
    double lowA = tone.lowpass ? coefficient(lowCut) : 1.0;
    const double highA = tone.highpass ? coefficient(*tone.highpass) : 0.0;
    double lowState = 0.0;
    double highState = 0.0;
    double phase = 0.0;

    for (std::size_t i = 0; i < count; ++i) {
        const double dt = std::min(freq, nyquistGuard) / rate;
        double x = 0.0;
        switch (tone.wave) {
            case Wave::Sine:
                x = std::sin(kTwoPi * phase);
                break;
            case Wave::Square: {
                // Centred on zero: a narrow pulse otherwise carries a large offset that thumps as the
                // envelope opens and closes.
                x = (phase < tone.duty ? 1.0 : -1.0) + 1.0 - 2.0 * tone.duty + PolyBlep(phase, dt);
                // The phase counted from the falling edge: with duty 0.25, phase 0.25 gives 0.
                // This edge goes down, so its correction is subtracted.
                double fall = phase + 1.0 - tone.duty;
                if (fall >= 1.0) fall -= 1.0;
                x -= PolyBlep(fall, dt);
                break;
            }
            case Wave::Triangle: {
                // The quarter-cycle shift starts the wave at zero, rising, as a sine does: phase 0
                // gives 0 and phase 0.25 gives 1.
                double shifted = phase + 0.25;
                if (shifted >= 1.0) shifted -= 1.0;
                x = 1.0 - 4.0 * std::abs(shifted - 0.5);
                break;
            }
            case Wave::Saw:
                x = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
                break;
            case Wave::Noise:
                x = noise.Next();
                break;
        }
        if (tone.lowpass) {
            lowState += lowA * (x - lowState);
            x = lowState;
            if (tone.lowpassTo) {
                lowCut *= lowCutStep;
                lowA = coefficient(lowCut);
            }
        }
        if (tone.highpass) {
            highState += highA * (x - highState);
            x -= highState;
        }
        add(i, x * EnvelopeLevel(tone.envelope, strike.held, static_cast<double>(i) / rate) * strike.gain);

        // Accumulated, not computed from i, so a changing pitch bends the wave without a break.
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        if (sliding && i < slideSamples)
            freq = strike.slide == Slide::Exp ? freq * freqStep : freq + freqStep;
    }
}

void RenderVoices(const SynthRecipe& recipe, std::vector<double>& samples) {
    samples.assign(RenderedSamples(recipe), 0.0);
    for (std::size_t i = 0; i < recipe.voices.size(); ++i) {
        NoiseSource noise = StreamFor(recipe.seed, i);
        // The reader sized the buffer to the latest voice end with the same count Render uses, so
        // offset + k stays inside it.
        double* out = samples.data() + recipe.voices[i].offset;
        Render(recipe.voices[i].tone, recipe.voices[i].strike, recipe.sampleRate, noise,
               [out](std::size_t k, double x) { out[k] += x; });
    }
}

void RenderMusic(const SynthRecipe& recipe, std::vector<double>& samples) {
    const Timing& timing = recipe.timing;
    const std::vector<Track>& tracks = recipe.tracks;
    // Note starts are rounded from an exact step grid rather than accumulated, so no drift builds up.
    const double samplesPerStep = timing.stepSeconds * recipe.sampleRate;
    samples.assign(RenderedSamples(recipe), 0.0);
    double* out = samples.data();
    const std::size_t size = samples.size();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        NoiseSource noise = StreamFor(recipe.seed, t);
        // A 16-step pattern in 40 steps starts at 0, 16 and 32; in the last copy, notes from step
        // 8 on are skipped.
        for (int64_t base = 0; base < timing.steps; base += tracks[t].loop) {
            for (const Hit& hit : tracks[t].hits) {
                const double step = static_cast<double>(base) + hit.step;
                if (step >= static_cast<double>(timing.steps)) continue;
                // A note just before the end can round up to `size` itself; the modulo puts it at
                // sample 0.
                const std::size_t offset =
                    static_cast<std::size_t>(std::lround(step * samplesPerStep)) % size;
                Render(tracks[t].tone, hit.strike, recipe.sampleRate, noise,
                       [out, offset, size](std::size_t k, double x) { out[(offset + k) % size] += x; });
            }
        }
    }
}

}  // namespace

namespace synth_detail {

std::size_t RenderedSamples(const SynthRecipe& recipe) {
    if (recipe.tracks.empty()) return recipe.voiceSamples;
    // A loop of music: its whole number of steps, on the same grid its notes are placed on.
    const double samplesPerStep = recipe.timing.stepSeconds * recipe.sampleRate;
    const auto total = static_cast<std::size_t>(std::lround(samplesPerStep * static_cast<double>(recipe.timing.steps)));
    // At least one sample, since RenderMusic takes offsets modulo this size.
    return std::max<std::size_t>(total, 1);
}

PcmBuffer RenderSynthRecipe(const SynthRecipe& recipe) {
    const SynthRecipe* mix = &recipe;
    std::vector<double> samples;
    if (mix->tracks.empty()) RenderVoices(*mix, samples);
    else RenderMusic(*mix, samples);

    double loudest = 0.0;
    for (const double x : samples) loudest = std::max(loudest, std::abs(x));
    // Silence gets scale 0 instead of a division by zero. A peak of 0.8 puts the loudest sample at
    // 26214.
    const double scale = loudest > 0.0 ? mix->peak * 32767.0 / loudest : 0.0;

    PcmBuffer pcm;
    pcm.sampleRate = mix->sampleRate;
    pcm.channels = 1;
    pcm.samples.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        pcm.samples[i] =
            static_cast<int16_t>(std::clamp(std::lround(samples[i] * scale), -32767L, 32767L));
    }
    return pcm;
}

}  // namespace synth_detail

std::optional<PcmBuffer> Synthesize(const nlohmann::json& recipe, std::string& error) {
    const std::optional<SynthRecipe> read = ReadSynthRecipe(recipe, error);
    if (!read) return std::nullopt;
    return RenderSynthRecipe(*read);
}

std::optional<PcmBuffer> SynthesizeFile(const std::string& path, std::string& error) {
    std::string why;
    const auto recipe = ReadJsonFile(path, why);
    if (!recipe) {
        error = path + ": " + why;
        return std::nullopt;
    }
    auto pcm = Synthesize(*recipe, why);
    // The reason goes through `why` so that the path can be put in front of it.
    if (!pcm) error = path + ": " + why;
    return pcm;
}

}  // namespace platform
