#include "platform/audio/synth.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/reflect/content_file.hpp"
#include "platform/reflect/json_reader.hpp"

namespace platform {
namespace {

using nlohmann::json;

constexpr double kMaxSeconds = 120.0;
// A recipe whose notes together would take this long to render would stall loading; it is refused instead.
constexpr double kMaxRenderedSeconds = 1200.0;
constexpr double kMinAttack = 0.002;
constexpr double kMinRelease = 0.005;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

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
    double Next() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-52 - 1.0; }

private:
    uint64_t m_state;
};

// Each voice or track gets its own stream, so adding one leaves the noise of the others untouched.
NoiseSource StreamFor(uint64_t seed, std::size_t index) {
    NoiseSource mixer(seed ^ (0xD1B54A32D192ED03ull * (index + 1)));
    return NoiseSource(mixer.NextBits());
}

// Rounds off the corners of naive square and saw waves, which would otherwise alias audibly.
double PolyBlep(double t, double dt) {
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

std::size_t SamplesFor(double seconds, int sampleRate) {
    return static_cast<std::size_t>(std::ceil(seconds * sampleRate));
}

/// Calls `add(i, value)` for every sample i of the strike, counted from its start.
template <typename Add>
void Render(const Tone& tone, const Strike& strike, int sampleRate, NoiseSource& noise, Add&& add) {
    const double rate = sampleRate;
    const double nyquistGuard = 0.49 * rate;
    const double seconds = strike.held + tone.envelope.release;
    const std::size_t count = SamplesFor(seconds, sampleRate);
    const std::size_t slideSamples = std::max<std::size_t>(1, SamplesFor(strike.slideTime, sampleRate));

    double freq = strike.freq;
    const bool sliding = strike.toFreq != strike.freq;
    const double freqStep =
        strike.slide == Slide::Exp
            ? std::pow(strike.toFreq / strike.freq, 1.0 / static_cast<double>(slideSamples))
            : (strike.toFreq - strike.freq) / static_cast<double>(slideSamples);

    const auto coefficient = [rate](double cutoff) { return 1.0 - std::exp(-kTwoPi * cutoff / rate); };
    double lowCut = tone.lowpass.value_or(0.0);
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
                double fall = phase + 1.0 - tone.duty;
                if (fall >= 1.0) fall -= 1.0;
                x -= PolyBlep(fall, dt);
                break;
            }
            case Wave::Triangle: {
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

        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        if (sliding && i < slideSamples)
            freq = strike.slide == Slide::Exp ? freq * freqStep : freq + freqStep;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Reading the recipe. Every check names the JSON pointer of what it refuses.

std::string Child(const std::string& path, std::string_view key) {
    std::string out = path + "/";
    for (const char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Child(const std::string& path, std::size_t index) {
    return path + "/" + std::to_string(index);
}

std::string FormatNumber(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

struct Bounds {
    double low;
    double high;
    bool lowOpen = false;  // low itself is not allowed

    bool Holds(double v) const { return (lowOpen ? v > low : v >= low) && v <= high; }
    std::string Describe() const {
        return lowOpen ? "a number above " + FormatNumber(low) + " and at most " + FormatNumber(high)
                       : "a number from " + FormatNumber(low) + " to " + FormatNumber(high);
    }
};

constexpr Bounds kSeconds{0.0, kMaxSeconds};
constexpr Bounds kPositiveSeconds{0.0, kMaxSeconds, true};
constexpr Bounds kEnvelopeSeconds{0.0, 30.0};
constexpr Bounds kUnit{0.0, 1.0};
constexpr Bounds kCutoff{10.0, 100000.0};
constexpr Bounds kHertz{1.0, 20000.0};

class Reader {
public:
    explicit Reader(std::string& error) : m_error(error) {}

    bool Fail(const std::string& path, const std::string& message) {
        m_error = (path.empty() ? "/" : path) + ": " + message;
        return false;
    }

    bool Object(const json& value, const std::string& path, std::initializer_list<std::string_view> known) {
        if (!value.is_object()) return Fail(path, "must be an object");
        for (const auto& [key, unused] : value.items()) {
            if (key == "comment") continue;
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                return Fail(Child(path, key), "unknown field");
            }
        }
        return true;
    }

    static const json* Find(const json& object, std::string_view key) {
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    bool Number(const json& value, const std::string& path, Bounds bounds, double& out) {
        if (!value.is_number() || !bounds.Holds(value.get<double>()))
            return Fail(path, "must be " + bounds.Describe());
        out = value.get<double>();
        return true;
    }

    /// Leaves `out` alone when the field is absent, so it keeps its default.
    bool Number(const json& object, const std::string& path, std::string_view key, Bounds bounds, double& out,
                bool required = false) {
        const json* value = Find(object, key);
        if (!value) return required ? Fail(Child(path, key), "missing; needs " + bounds.Describe()) : true;
        return Number(*value, Child(path, key), bounds, out);
    }

    bool Number(const json& object, const std::string& path, std::string_view key, Bounds bounds,
                std::optional<double>& out) {
        double value = 0.0;
        if (!Find(object, key)) return true;
        if (!Number(object, path, key, bounds, value)) return false;
        out = value;
        return true;
    }

    bool Integer(const json& value, const std::string& path, int64_t low, int64_t high, int64_t& out) {
        const std::string want = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        if (!value.is_number_integer()) return Fail(path, "must be " + want);
        // Huge unsigned values would wrap when read as signed; they are out of range anyway.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(high)) {
            return Fail(path, "must be " + want);
        }
        const auto number = value.get<int64_t>();
        if (number < low || number > high) return Fail(path, "must be " + want);
        out = number;
        return true;
    }

    bool ReadTone(const json& object, const std::string& path, Tone& tone) {
        const json* wave = Find(object, "wave");
        if (!wave) return Fail(Child(path, "wave"), "missing; needs sine, square, triangle, saw or noise");
        if (!wave->is_string()) return Fail(Child(path, "wave"), "must be a string");
        const auto& name = wave->get_ref<const std::string&>();
        if (name == "sine") {
            tone.wave = Wave::Sine;
        } else if (name == "square") {
            tone.wave = Wave::Square;
        } else if (name == "triangle") {
            tone.wave = Wave::Triangle;
        } else if (name == "saw") {
            tone.wave = Wave::Saw;
        } else if (name == "noise") {
            tone.wave = Wave::Noise;
        } else {
            return Fail(Child(path, "wave"),
                        "unknown waveform '" + name + "' (sine, square, triangle, saw or noise)");
        }
        if (Find(object, "duty") && tone.wave != Wave::Square) {
            return Fail(Child(path, "duty"), "only a square wave has a duty cycle");
        }
        if (!Number(object, path, "duty", Bounds{0.05, 0.95}, tone.duty)) return false;
        if (!Number(object, path, "volume", Bounds{0.0, 4.0}, tone.volume)) return false;
        if (!Number(object, path, "lowpass", kCutoff, tone.lowpass)) return false;
        if (!Number(object, path, "lowpassTo", kCutoff, tone.lowpassTo)) return false;
        if (tone.lowpassTo && !tone.lowpass)
            return Fail(Child(path, "lowpassTo"), "needs a 'lowpass' to sweep from");
        if (!Number(object, path, "highpass", kCutoff, tone.highpass)) return false;

        if (const json* envelope = Find(object, "envelope")) {
            const std::string at = Child(path, "envelope");
            Envelope& e = tone.envelope;
            if (!Object(*envelope, at, {"attack", "decay", "sustain", "release"})) return false;
            if (!Number(*envelope, at, "attack", kEnvelopeSeconds, e.attack) ||
                !Number(*envelope, at, "decay", kEnvelopeSeconds, e.decay) ||
                !Number(*envelope, at, "sustain", kUnit, e.sustain) ||
                !Number(*envelope, at, "release", kEnvelopeSeconds, e.release)) {
                return false;
            }
        }
        tone.envelope.attack = std::max(tone.envelope.attack, kMinAttack);
        tone.envelope.release = std::max(tone.envelope.release, kMinRelease);
        return true;
    }

    bool ReadSlide(const json& object, const std::string& path, Slide& slide) {
        const json* value = Find(object, "slide");
        if (!value) return true;
        if (*value == "exp") {
            slide = Slide::Exp;
        } else if (*value == "linear") {
            slide = Slide::Linear;
        } else {
            return Fail(Child(path, "slide"), "must be \"exp\" or \"linear\"");
        }
        return true;
    }

    /// "C4", "A#3", "Bb2", "C-1" as a MIDI number (C4 = 60).
    static std::optional<int> ParseNoteName(const std::string& text) {
        static constexpr int kOffsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        if (text.size() < 2) return std::nullopt;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        if (letter < 'A' || letter > 'G') return std::nullopt;
        int midi = kOffsets[letter - 'A'];
        std::size_t at = 1;
        if (text[at] == '#') {
            ++midi;
            ++at;
        } else if (text[at] == 'b') {
            --midi;
            ++at;
        }
        const bool negative = at < text.size() && text[at] == '-';
        if (negative) ++at;
        if (at + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
        const int octave = (text[at] - '0') * (negative ? -1 : 1);
        return midi + 12 * (octave + 1);
    }

    static double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

    bool NoteName(const json& value, const std::string& path, int& midi) {
        const auto parsed = ParseNoteName(value.get<std::string>());
        if (!parsed || *parsed < 0 || *parsed > 127) {
            return Fail(path, "'" + value.get<std::string>() + "' is not a note name like C4, A#3 or Bb2");
        }
        midi = *parsed;
        return true;
    }

    /// A voice's pitch: Hz, or a note name.
    bool Frequency(const json& value, const std::string& path, double& hz) {
        if (value.is_string()) {
            int midi = 0;
            if (!NoteName(value, path, midi)) return false;
            hz = MidiToHz(midi);
            return true;
        }
        if (!value.is_number()) return Fail(path, "must be a frequency in Hz or a note name like C4");
        return Number(value, path, kHertz, hz);
    }

    /// A music note's pitch: a MIDI number, or a note name.
    bool MidiNote(const json& value, const std::string& path, int& midi) {
        if (value.is_string()) return NoteName(value, path, midi);
        int64_t number = 0;
        if (!value.is_number_integer())
            return Fail(path, "must be a MIDI number 0..127 or a note name like C4");
        if (!Integer(value, path, 0, 127, number)) return false;
        midi = static_cast<int>(number);
        return true;
    }

private:
    std::string& m_error;
};

struct Mix {
    int sampleRate = 44100;
    double peak = 0.8;
    uint64_t seed = 1;
    std::vector<double> samples;
};

bool ReadVoices(Reader& in, const json& voices, Mix& mix) {
    const std::string path = "/voices";
    if (!voices.is_array() || voices.empty()) return in.Fail(path, "must be a non-empty array of voices");

    struct Placed {
        Tone tone;
        Strike strike;
        std::size_t offset = 0;
    };
    std::vector<Placed> placed;
    std::size_t total = 0;
    double rendered = 0.0;
    for (std::size_t i = 0; i < voices.size(); ++i) {
        const std::string at = Child(path, i);
        const json& v = voices[i];
        if (!in.Object(v, at,
                       {"wave", "duty", "volume", "envelope", "lowpass", "lowpassTo", "highpass", "freq",
                        "toFreq", "slide", "slideTime", "start", "length"})) {
            return false;
        }
        Placed p;
        if (!in.ReadTone(v, at, p.tone)) return false;
        if (const json* freq = Reader::Find(v, "freq")) {
            if (!in.Frequency(*freq, Child(at, "freq"), p.strike.freq)) return false;
        } else if (p.tone.wave != Wave::Noise) {
            return in.Fail(Child(at, "freq"), "missing; needs a frequency in Hz or a note name like C4");
        }
        p.strike.toFreq = p.strike.freq;
        if (const json* to = Reader::Find(v, "toFreq")) {
            if (!in.Frequency(*to, Child(at, "toFreq"), p.strike.toFreq)) return false;
        }
        double start = 0.0;
        if (!in.ReadSlide(v, at, p.strike.slide) || !in.Number(v, at, "start", kSeconds, start) ||
            !in.Number(v, at, "length", kPositiveSeconds, p.strike.held, true)) {
            return false;
        }
        p.strike.slideTime = p.strike.held;
        if (!in.Number(v, at, "slideTime", kPositiveSeconds, p.strike.slideTime)) return false;
        p.strike.gain = p.tone.volume;

        const double seconds = p.strike.held + p.tone.envelope.release;
        if (start + seconds > kMaxSeconds) {
            return in.Fail(at, "ends at " + FormatNumber(start + seconds) + " s, past the 120 s limit");
        }
        rendered += seconds;
        p.offset = static_cast<std::size_t>(std::lround(start * mix.sampleRate));
        total = std::max(total, p.offset + SamplesFor(seconds, mix.sampleRate));
        placed.push_back(p);
    }
    if (rendered > kMaxRenderedSeconds) return in.Fail(path, "too much sound to render");

    mix.samples.assign(total, 0.0);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        NoiseSource noise = StreamFor(mix.seed, i);
        double* out = mix.samples.data() + placed[i].offset;
        Render(placed[i].tone, placed[i].strike, mix.sampleRate, noise,
               [out](std::size_t k, double x) { out[k] += x; });
    }
    return true;
}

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

bool ReadNote(Reader& in, const json& note, const std::string& path, const Timing& timing, Track& track) {
    // The short form is read by laying its positions onto the object form's fields, keeping a path for each.
    static constexpr std::string_view kFields[] = {"note", "step", "length", "velocity"};
    json fields = json::object();
    std::string paths[4];
    if (note.is_array()) {
        if (note.size() < 2 || note.size() > 4) {
            return in.Fail(path, "must be [note, step, length, velocity] with length and velocity optional");
        }
        for (std::size_t k = 0; k < 4; ++k) {
            if (k < note.size()) fields[std::string(kFields[k])] = note[k];
            paths[k] = Child(path, k);
        }
    } else {
        if (!in.Object(note, path, {"note", "step", "length", "velocity"})) return false;
        fields = note;
        for (std::size_t k = 0; k < 4; ++k) paths[k] = Child(path, kFields[k]);
    }

    std::vector<int> pitches;
    const json* pitch = Reader::Find(fields, "note");
    if (pitch && pitch->is_array()) {
        if (pitch->empty()) return in.Fail(paths[0], "an empty chord");
        for (std::size_t k = 0; k < pitch->size(); ++k) {
            int midi = 0;
            if (!in.MidiNote((*pitch)[k], Child(paths[0], k), midi)) return false;
            pitches.push_back(midi);
        }
    } else if (pitch && !pitch->is_null()) {
        int midi = 0;
        if (!in.MidiNote(*pitch, paths[0], midi)) return false;
        pitches.push_back(midi);
    } else if (track.tone.wave == Wave::Noise) {
        pitches.push_back(69);  // noise has no pitch; any will do
    } else {
        return in.Fail(paths[0], "missing; needs a note name like C4 or a MIDI number");
    }

    double step = 0.0;
    double length = 1.0;
    double velocity = 1.0;
    const json* stepValue = Reader::Find(fields, "step");
    if (!stepValue) return in.Fail(paths[1], "missing; needs the step the note starts on");
    if (!in.Number(*stepValue, paths[1], Bounds{0.0, static_cast<double>(timing.steps)}, step)) return false;
    if (step >= static_cast<double>(track.loop)) {
        return in.Fail(paths[1], track.loop == timing.steps ? "starts after the end of the music"
                                                            : "starts after the end of the track's loop of " +
                                                                  std::to_string(track.loop) + " steps");
    }
    const Bounds lengthBounds{0.0, static_cast<double>(timing.steps), true};
    if (const json* v = Reader::Find(fields, "length"); v && !in.Number(*v, paths[2], lengthBounds, length)) {
        return false;
    }
    if (const json* v = Reader::Find(fields, "velocity"); v && !in.Number(*v, paths[3], kUnit, velocity)) {
        return false;
    }
    for (const int midi : pitches) {
        Hit hit;
        hit.step = step;
        hit.strike.freq = Reader::MidiToHz(midi);
        hit.strike.toFreq = Reader::MidiToHz(midi + track.bend);
        hit.strike.slide = track.slide;
        hit.strike.held = length * timing.stepSeconds;
        hit.strike.slideTime = track.bendTime.value_or(hit.strike.held);
        hit.strike.gain = track.tone.volume * velocity;
        track.hits.push_back(hit);
    }
    return true;
}

std::optional<Track> ReadTrack(Reader& in, const json& value, const std::string& path, const Timing& timing) {
    if (!in.Object(value, path, {"instrument", "loop", "notes"})) return std::nullopt;
    Track track;

    const json* instrument = Reader::Find(value, "instrument");
    const std::string instrumentPath = Child(path, "instrument");
    if (!instrument) {
        in.Fail(instrumentPath, "missing");
        return std::nullopt;
    }
    if (!in.Object(*instrument, instrumentPath,
                   {"wave", "duty", "volume", "envelope", "lowpass", "lowpassTo", "highpass", "bend",
                    "bendTime", "slide"})) {
        return std::nullopt;
    }
    if (!in.ReadTone(*instrument, instrumentPath, track.tone) ||
        !in.Number(*instrument, instrumentPath, "bend", Bounds{-96.0, 96.0}, track.bend) ||
        !in.Number(*instrument, instrumentPath, "bendTime", kPositiveSeconds, track.bendTime) ||
        !in.ReadSlide(*instrument, instrumentPath, track.slide)) {
        return std::nullopt;
    }

    track.loop = timing.steps;
    if (const json* v = Reader::Find(value, "loop");
        v && !in.Integer(*v, Child(path, "loop"), 1, timing.steps, track.loop)) {
        return std::nullopt;
    }

    const json* notes = Reader::Find(value, "notes");
    const std::string notesPath = Child(path, "notes");
    if (!notes || !notes->is_array()) {
        in.Fail(notesPath, "must be an array of notes");
        return std::nullopt;
    }
    for (std::size_t n = 0; n < notes->size(); ++n) {
        if (!ReadNote(in, (*notes)[n], Child(notesPath, n), timing, track)) return std::nullopt;
    }
    return track;
}

bool ReadMusic(Reader& in, const json& music, Mix& mix) {
    const std::string path = "/music";
    if (!in.Object(music, path, {"bpm", "stepsPerBeat", "beatsPerBar", "bars", "steps", "tracks"}))
        return false;
    double bpm = 0.0;
    if (!in.Number(music, path, "bpm", Bounds{20.0, 400.0}, bpm, true)) return false;
    int64_t stepsPerBeat = 4;
    int64_t beatsPerBar = 4;
    if (const json* v = Reader::Find(music, "stepsPerBeat");
        v && !in.Integer(*v, Child(path, "stepsPerBeat"), 1, 32, stepsPerBeat)) {
        return false;
    }
    if (const json* v = Reader::Find(music, "beatsPerBar");
        v && !in.Integer(*v, Child(path, "beatsPerBar"), 1, 16, beatsPerBar)) {
        return false;
    }
    const json* bars = Reader::Find(music, "bars");
    const json* steps = Reader::Find(music, "steps");
    if ((bars == nullptr) == (steps == nullptr))
        return in.Fail(path, "needs exactly one of 'bars' or 'steps'");
    // Bounds the arithmetic below; the 120 s limit is what really applies.
    constexpr int64_t kMaxCount = 1 << 20;
    Timing timing;
    if (bars) {
        int64_t count = 0;
        if (!in.Integer(*bars, Child(path, "bars"), 1, kMaxCount, count)) return false;
        timing.steps = count * stepsPerBeat * beatsPerBar;
    } else if (!in.Integer(*steps, Child(path, "steps"), 1, kMaxCount, timing.steps)) {
        return false;
    }
    timing.stepSeconds = 60.0 / (bpm * static_cast<double>(stepsPerBeat));
    const double loopSeconds = timing.stepSeconds * static_cast<double>(timing.steps);
    if (loopSeconds > kMaxSeconds) {
        return in.Fail(path, "lasts " + FormatNumber(loopSeconds) + " s, past the 120 s limit");
    }

    const json* tracksValue = Reader::Find(music, "tracks");
    const std::string tracksPath = Child(path, "tracks");
    if (!tracksValue || !tracksValue->is_array() || tracksValue->empty()) {
        return in.Fail(tracksPath, "must be a non-empty array of tracks");
    }
    std::vector<Track> tracks;
    double rendered = 0.0;
    for (std::size_t t = 0; t < tracksValue->size(); ++t) {
        auto track = ReadTrack(in, (*tracksValue)[t], Child(tracksPath, t), timing);
        if (!track) return false;
        const double repeats =
            std::ceil(static_cast<double>(timing.steps) / static_cast<double>(track->loop));
        for (const Hit& hit : track->hits)
            rendered += repeats * (hit.strike.held + track->tone.envelope.release);
        tracks.push_back(std::move(*track));
    }
    if (rendered > kMaxRenderedSeconds) return in.Fail(tracksPath, "too much sound to render");

    // Note starts are rounded from an exact step grid rather than accumulated, so no drift builds up.
    const double samplesPerStep = timing.stepSeconds * mix.sampleRate;
    const auto total =
        static_cast<std::size_t>(std::lround(samplesPerStep * static_cast<double>(timing.steps)));
    mix.samples.assign(std::max<std::size_t>(total, 1), 0.0);
    double* out = mix.samples.data();
    const std::size_t size = mix.samples.size();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        NoiseSource noise = StreamFor(mix.seed, t);
        for (int64_t base = 0; base < timing.steps; base += tracks[t].loop) {
            for (const Hit& hit : tracks[t].hits) {
                const double step = static_cast<double>(base) + hit.step;
                if (step >= static_cast<double>(timing.steps)) continue;
                const std::size_t offset =
                    static_cast<std::size_t>(std::lround(step * samplesPerStep)) % size;
                Render(tracks[t].tone, hit.strike, mix.sampleRate, noise,
                       [out, offset, size](std::size_t k, double x) { out[(offset + k) % size] += x; });
            }
        }
    }
    return true;
}

}  // namespace

std::optional<PcmBuffer> Synthesize(const nlohmann::json& recipe, std::string& error) {
    Reader in(error);
    if (!in.Object(recipe, "", {"sampleRate", "peak", "seed", "voices", "music"})) return std::nullopt;

    Mix mix;
    if (const json* v = Reader::Find(recipe, "sampleRate")) {
        int64_t rate = 0;
        if (!in.Integer(*v, "/sampleRate", 8000, 192000, rate)) return std::nullopt;
        mix.sampleRate = static_cast<int>(rate);
    }
    if (!in.Number(recipe, "", "peak", Bounds{0.0, 1.0, true}, mix.peak)) return std::nullopt;
    if (const json* v = Reader::Find(recipe, "seed")) {
        if (!v->is_number_integer() || (!v->is_number_unsigned() && v->get<int64_t>() < 0)) {
            in.Fail("/seed", "must be a non-negative whole number");
            return std::nullopt;
        }
        mix.seed = v->get<uint64_t>();
    }

    const json* voices = Reader::Find(recipe, "voices");
    const json* music = Reader::Find(recipe, "music");
    if ((voices == nullptr) == (music == nullptr)) {
        in.Fail("", "needs exactly one of 'voices' (an effect) or 'music' (a loop)");
        return std::nullopt;
    }
    if (voices ? !ReadVoices(in, *voices, mix) : !ReadMusic(in, *music, mix)) return std::nullopt;

    double loudest = 0.0;
    for (const double x : mix.samples) loudest = std::max(loudest, std::abs(x));
    const double scale = loudest > 0.0 ? mix.peak * 32767.0 / loudest : 0.0;

    PcmBuffer pcm;
    pcm.sampleRate = mix.sampleRate;
    pcm.channels = 1;
    pcm.samples.resize(mix.samples.size());
    for (std::size_t i = 0; i < mix.samples.size(); ++i) {
        pcm.samples[i] =
            static_cast<int16_t>(std::clamp(std::lround(mix.samples[i] * scale), -32767L, 32767L));
    }
    return pcm;
}

std::optional<PcmBuffer> SynthesizeFile(const std::string& path, std::string& error) {
    std::string why;
    const auto recipe = ReadJsonFile(path, why);
    if (!recipe) {
        error = path + ": " + why;
        return std::nullopt;
    }
    auto pcm = Synthesize(*recipe, why);
    if (!pcm) error = path + ": " + why;
    return pcm;
}

}  // namespace platform
