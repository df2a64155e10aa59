// Reading synthesis recipes (assets/sounds/*.json): every value checked, and every refusal names
// the JSON pointer of what it refuses. The format is described in synth.hpp.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/audio/synth_recipe.hpp"
#include "platform/reflect/json_place.hpp"
#include "platform/reflect/json_reader.hpp"

namespace platform::synth_detail {
namespace {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------------------
// Reading the recipe. Every check names the JSON pointer of what it refuses, spelt out only then: a
// piece of music has hundreds of notes.

using Place = JsonPlace;


std::string FormatNumber(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// A range that both checks a value and words its own refusal, so the message cannot disagree with
// the test. The upper end is always allowed; the lower end is refused when `lowOpen` is set.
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
// For lengths of time where zero would mean no sound at all, or a slide with no duration.
constexpr Bounds kPositiveSeconds{0.0, kMaxSeconds, true};
constexpr Bounds kEnvelopeSeconds{0.0, 30.0};
constexpr Bounds kUnit{0.0, 1.0};
constexpr Bounds kCutoff{10.0, 100000.0};
constexpr Bounds kHertz{1.0, 20000.0};

// Turns JSON values into checked numbers, pitches and tones. Methods that can refuse return false
// after writing the message through m_error, and their callers give up at once, so the error
// describes the first problem met. A tone being read may be half filled by then and has to be
// dropped.
class Reader {
public:
    explicit Reader(std::string& error) : m_error(error) {}

    // Returns false so that a check can refuse and leave in one statement.
    bool Fail(const JsonPointer& path, const std::string& message) {
        m_error = PointerText(path) + ": " + OneLine(message);
        return false;
    }
    bool Fail(const Place& path, const std::string& message) { return Fail(path.Pointer(), message); }

    // Run this before reading fields: the other methods look up keys on the assumption that the
    // value is an object, and they do not notice keys they were not asked for.
    bool Object(const json& value, const Place& path, std::initializer_list<std::string_view> known) {
        if (!value.is_object()) return Fail(path, "must be an object");
        std::vector<std::string_view> allowed(known);
        allowed.push_back("comment");  // allowed everywhere
        try {
            JsonReader(value).OnlyKeys(allowed, "");
            return true;
        } catch (const FieldError& e) {
            // The exception's path starts at this object, so it is joined to the object's own to
            // make a full pointer from the root.
            return Fail(path.Pointer() / e.subpath, e.what());
        }
    }

    // The pointer leads into the document and holds as long as that is neither changed nor
    // destroyed. A field set to JSON null is found, not absent, so the type checks of Number and
    // Integer refuse it.
    static const json* Find(const json& object, std::string_view key) {
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    // Takes whole numbers as well as fractions. `out` is written after the check, so a refused
    // value leaves it as it was.
    bool Number(const json& value, const Place& path, Bounds bounds, double& out) {
        if (!value.is_number() || !bounds.Holds(value.get<double>()))
            return Fail(path, "must be " + bounds.Describe());
        out = value.get<double>();
        return true;
    }

    /// Leaves `out` alone when the field is absent, so it keeps its default.
    bool Number(const json& object, const Place& path, std::string_view key, Bounds bounds, double& out,
                bool required = false) {
        const json* value = Find(object, key);
        if (!value) return required ? Fail(path / key, "missing; needs " + bounds.Describe()) : true;
        return Number(*value, path / key, bounds, out);
    }

    bool Number(const json& object, const Place& path, std::string_view key, Bounds bounds,
                std::optional<double>& out) {
        double value = 0.0;
        // The plain overload also reports success for an absent field; without this test `out`
        // would then be set to 0, which for a cutoff would mean a filter switched on.
        if (!Find(object, key)) return true;
        if (!Number(object, path, key, bounds, value)) return false;
        out = value;
        return true;
    }

    // Both limits are inclusive, and `high` must not be negative because it is compared as
    // unsigned below. The test goes by how the JSON is written: 4.0 is stored as a fraction and
    // refused, 4 is accepted.
    bool Integer(const json& value, const Place& path, int64_t low, int64_t high, int64_t& out) {
        const auto refuse = [&] {
            return Fail(path, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        };
        if (!value.is_number_integer()) return refuse();
        // Huge unsigned values would wrap when read as signed; they are out of range anyway.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(high)) return refuse();
        const auto number = value.get<int64_t>();
        if (number < low || number > high) return refuse();
        out = number;
        return true;
    }

    // Reads what voices and instruments have in common. Fields left out keep the defaults of Tone,
    // and the caller is expected to have checked the keys with Object, since voices and
    // instruments allow different extra ones.
    bool ReadTone(const json& object, const Place& path, Tone& tone) {
        const json* wave = Find(object, "wave");
        if (!wave) return Fail(path / "wave", "missing; needs sine, square, triangle, saw or noise");
        if (!wave->is_string()) return Fail(path / "wave", "must be a string");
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
            return Fail(path / "wave",
                        "unknown waveform '" + name + "' (sine, square, triangle, saw or noise)");
        }
        // Refused even when the value is in range, because on another waveform it would have no
        // effect and the writer would not learn why.
        if (Find(object, "duty") && tone.wave != Wave::Square) {
            return Fail(path / "duty", "only a square wave has a duty cycle");
        }
        if (!Number(object, path, "duty", Bounds{0.05, 0.95}, tone.duty)) return false;
        if (!Number(object, path, "volume", Bounds{0.0, 4.0}, tone.volume)) return false;
        if (!Number(object, path, "lowpass", kCutoff, tone.lowpass)) return false;
        if (!Number(object, path, "lowpassTo", kCutoff, tone.lowpassTo)) return false;
        // The sweep in Render multiplies its way from one cutoff to the other, so it needs a
        // starting value to divide by.
        if (tone.lowpassTo && !tone.lowpass)
            return Fail(path / "lowpassTo", "needs a 'lowpass' to sweep from");
        if (!Number(object, path, "highpass", kCutoff, tone.highpass)) return false;

        if (const json* envelope = Find(object, "envelope")) {
            const Place at = path / "envelope";
            Envelope& e = tone.envelope;
            if (!Object(*envelope, at, {"attack", "decay", "sustain", "release"})) return false;
            if (!Number(*envelope, at, "attack", kEnvelopeSeconds, e.attack) ||
                !Number(*envelope, at, "decay", kEnvelopeSeconds, e.decay) ||
                !Number(*envelope, at, "sustain", kUnit, e.sustain) ||
                !Number(*envelope, at, "release", kEnvelopeSeconds, e.release)) {
                return false;
            }
        }
        // Applied after reading, so it covers defaults and written values alike: an attack of 0 is
        // accepted and becomes kMinAttack. EnvelopeLevel divides by both times, so neither may
        // stay at zero.
        tone.envelope.attack = std::max(tone.envelope.attack, kMinAttack);
        tone.envelope.release = std::max(tone.envelope.release, kMinRelease);
        return true;
    }

    bool ReadSlide(const json& object, const Place& path, Slide& slide) {
        const json* value = Find(object, "slide");
        if (!value) return true;
        // Comparing a JSON value of another type with a string gives false, so a number or null
        // ends up in the refusal below without a type check of its own.
        if (*value == "exp") {
            slide = Slide::Exp;
        } else if (*value == "linear") {
            slide = Slide::Linear;
        } else {
            return Fail(path / "slide", "must be \"exp\" or \"linear\"");
        }
        return true;
    }

    /// "C4", "A#3", "Bb2", "C-1" as a MIDI number (C4 = 60).
    static std::optional<int> ParseNoteName(const std::string& text) {
        // Semitones above the C of the same octave. Octave numbers change at C, so A and B sit at
        // the top with 9 and 11.
        static constexpr int kOffsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        if (text.size() < 2) return std::nullopt;
        // Either case is taken for the letter. A 'b' in first place is the note B and in second
        // place a flat, so "bb2" is the same as "Bb2".
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        if (letter < 'A' || letter > 'G') return std::nullopt;
        int midi = kOffsets[letter - 'A'];
        std::size_t at = 1;
        // The sign may carry a note out of its octave: "Cb4" gives 59, the B below, and "B#4"
        // gives 72, the C above.
        if (text[at] == '#') {
            ++midi;
            ++at;
        } else if (text[at] == 'b') {
            --midi;
            ++at;
        }
        const bool negative = at < text.size() && text[at] == '-';
        if (negative) ++at;
        // Exactly one digit has to be left. This refuses "C#", where the text has run out, and
        // "C10"; one digit is enough, since the highest MIDI note, 127, is G9.
        if (at + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
        const int octave = (text[at] - '0') * (negative ? -1 : 1);
        // Octave -1 begins at MIDI 0, hence the + 1. "A#3" is 9 + 1 + 12 * 4 = 58 and "Bb2" is 11
        // - 1 + 12 * 3 = 46.
        return midi + 12 * (octave + 1);
    }

    // Equal temperament around A4, MIDI 69, at 440 Hz; twelve semitones double the frequency. It
    // takes a double so that a bend can end between two notes.
    static double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

    // The value must already be known to be a string, or get would throw. Names can parse and
    // still fall outside MIDI: "G#9" gives 128 and "Cb-1" gives -1, and both are refused here.
    bool NoteName(const json& value, const Place& path, int& midi) {
        const auto parsed = ParseNoteName(value.get<std::string>());
        if (!parsed || *parsed < 0 || *parsed > 127) {
            return Fail(path, "'" + value.get<std::string>() + "' is not a note name like C4, A#3 or Bb2");
        }
        midi = *parsed;
        return true;
    }

    /// A voice's pitch: Hz, or a note name.
    bool Frequency(const json& value, const Place& path, double& hz) {
        if (value.is_string()) {
            int midi = 0;
            if (!NoteName(value, path, midi)) return false;
            // No check against kHertz is needed: MIDI 0 to 127 covers about 8.2 to 12544 Hz.
            hz = MidiToHz(midi);
            return true;
        }
        if (!value.is_number()) return Fail(path, "must be a frequency in Hz or a note name like C4");
        return Number(value, path, kHertz, hz);
    }

    /// A music note's pitch: a MIDI number, or a note name.
    bool MidiNote(const json& value, const Place& path, int& midi) {
        if (value.is_string()) return NoteName(value, path, midi);
        int64_t number = 0;
        // Integer would refuse this too, but its message would not say that a note name is
        // possible.
        if (!value.is_number_integer())
            return Fail(path, "must be a MIDI number 0..127 or a note name like C4");
        if (!Integer(value, path, 0, 127, number)) return false;
        midi = static_cast<int>(number);
        return true;
    }

private:
    std::string& m_error;
};

// Checks the voices and places them on the sample grid of the effect. recipe.sampleRate must be
// final by now, because offsets and the total are counted in samples. Results gather in locals and
// reach the recipe at the end, so a refusal leaves its voices untouched.
bool ReadVoices(Reader& in, const json& voices, SynthRecipe& recipe) {
    const Place root;
    const Place path = root / "voices";
    if (!voices.is_array() || voices.empty()) return in.Fail(path, "must be a non-empty array of voices");

    std::vector<PlacedVoice> placed;
    std::size_t total = 0;
    double rendered = 0.0;
    for (std::size_t i = 0; i < voices.size(); ++i) {
        const Place at = path / i;
        const json& v = voices[i];
        if (!in.Object(v, at,
                       {"wave", "duty", "volume", "envelope", "lowpass", "lowpassTo", "highpass", "freq",
                        "toFreq", "slide", "slideTime", "start", "length"})) {
            return false;
        }
        PlacedVoice p;
        if (!in.ReadTone(v, at, p.tone)) return false;
        // Noise may leave the pitch out and then keeps the default of Strike. A pitch that is
        // given still has to be valid.
        if (const json* freq = Reader::Find(v, "freq")) {
            if (!in.Frequency(*freq, at / "freq", p.strike.freq)) return false;
        } else if (p.tone.wave != Wave::Noise) {
            return in.Fail(at / "freq", "missing; needs a frequency in Hz or a note name like C4");
        }
        // Equal ends are how Render recognises a voice that does not slide, so this has to be in
        // place before "toFreq" may replace it.
        p.strike.toFreq = p.strike.freq;
        if (const json* to = Reader::Find(v, "toFreq")) {
            if (!in.Frequency(*to, at / "toFreq", p.strike.toFreq)) return false;
        }
        double start = 0.0;
        if (!in.ReadSlide(v, at, p.strike.slide) || !in.Number(v, at, "start", kSeconds, start) ||
            !in.Number(v, at, "length", kPositiveSeconds, p.strike.held, true)) {
            return false;
        }
        // The default depends on "length", so it is set after that has been read and before
        // "slideTime" can override it.
        p.strike.slideTime = p.strike.held;
        if (!in.Number(v, at, "slideTime", kPositiveSeconds, p.strike.slideTime)) return false;
        p.strike.gain = p.tone.volume;

        const double seconds = p.strike.held + p.tone.envelope.release;
        // The release counts as well: a start of 119.9 with a length of 0.1 and a release of 0.02
        // ends at 120.02 and is refused.
        if (start + seconds > kMaxSeconds) {
            return in.Fail(at, "ends at " + FormatNumber(start + seconds) + " s, past the 120 s limit");
        }
        // Adds up the work, not the duration. Ten voices of 100 s sounding together last 100 s but
        // count as 1000.
        rendered += seconds;
        p.offset = static_cast<std::size_t>(std::lround(start * recipe.sampleRate));
        // The length must be counted as Render counts it, from held time plus release through
        // SamplesFor; a smaller total would let Render write past the end of the buffer.
        total = std::max(total, p.offset + SamplesFor(seconds, recipe.sampleRate));
        placed.push_back(p);
    }
    if (rendered > kMaxRenderedSeconds) return in.Fail(path, "too much sound to render");

    recipe.voices = std::move(placed);
    recipe.voiceSamples = total;
    return true;
}

// Adds one hit per pitch to the track, so a chord becomes several hits with the same step, length
// and velocity. It uses the track's tone, loop, bend and slide, which must therefore have been
// read first.
bool ReadNote(Reader& in, const json& note, const Place& path, const Timing& timing, Track& track) {
    // The short form is read by laying its positions onto the object form's fields, keeping a place for each.
    static constexpr std::string_view kFields[] = {"note", "step", "length", "velocity"};
    // A null pointer stands for a field left out, in either form, so the checks below need not
    // know which form was used.
    const json* fields[4] = {};
    Place paths[4];
    if (note.is_array()) {
        // Two is the least because the step is required; a noise note writes null for its pitch,
        // as in [null, 0].
        if (note.size() < 2 || note.size() > 4) {
            return in.Fail(path, "must be [note, step, length, velocity] with length and velocity optional");
        }
        for (std::size_t k = 0; k < 4; ++k) {
            if (k < note.size()) fields[k] = &note[k];
            paths[k] = path / k;
        }
    } else {
        if (!in.Object(note, path, {"note", "step", "length", "velocity"})) return false;
        for (std::size_t k = 0; k < 4; ++k) {
            fields[k] = Reader::Find(note, kFields[k]);
            paths[k] = path / kFields[k];
        }
    }

    std::vector<int> pitches;
    const json* pitch = fields[0];
    // The order of these cases matters: a null or absent pitch falls through to the noise test,
    // and for other waveforms it is an error. A pitch given to a noise instrument is still
    // checked.
    if (pitch && pitch->is_array()) {
        if (pitch->empty()) return in.Fail(paths[0], "an empty chord");
        for (std::size_t k = 0; k < pitch->size(); ++k) {
            int midi = 0;
            if (!in.MidiNote((*pitch)[k], paths[0] / k, midi)) return false;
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
    const json* stepValue = fields[1];
    if (!stepValue) return in.Fail(paths[1], "missing; needs the step the note starts on");
    // This range still admits a step equal to the length of the music; the comparison with the
    // loop below refuses it. In a 16-step loop, 15.5 is accepted and 16 is not.
    if (!in.Number(*stepValue, paths[1], Bounds{0.0, static_cast<double>(timing.steps)}, step)) return false;
    if (step >= static_cast<double>(track.loop)) {
        return in.Fail(paths[1], track.loop == timing.steps ? "starts after the end of the music"
                                                            : "starts after the end of the track's loop of " +
                                                                  std::to_string(track.loop) + " steps");
    }
    // Not reduced by the starting step: a note may ring past the end, and RenderMusic wraps that
    // part round to the beginning.
    const Bounds lengthBounds{0.0, static_cast<double>(timing.steps), true};
    if (const json* v = fields[2]; v && !in.Number(*v, paths[2], lengthBounds, length)) {
        return false;
    }
    if (const json* v = fields[3]; v && !in.Number(*v, paths[3], kUnit, velocity)) {
        return false;
    }
    for (const int midi : pitches) {
        Hit hit;
        hit.step = step;
        hit.strike.freq = Reader::MidiToHz(midi);
        // With a bend of 12, note 60 slides from about 261.6 to 523.3 Hz. With a bend of 0 both
        // frequencies come from the same calculation and are equal, so Render sees no slide.
        hit.strike.toFreq = Reader::MidiToHz(midi + track.bend);
        hit.strike.slide = track.slide;
        // Steps become seconds here: at 0.125 s per step, a length of 2 is held for 0.25 s, with
        // the release to follow.
        hit.strike.held = length * timing.stepSeconds;
        hit.strike.slideTime = track.bendTime.value_or(hit.strike.held);
        hit.strike.gain = track.tone.volume * velocity;
        track.hits.push_back(hit);
    }
    return true;
}

// Reads one track in a fixed order: instrument, loop, then notes, because ReadNote needs the first
// two. None means the reason is already in the reader's error.
std::optional<Track> ReadTrack(Reader& in, const json& value, const Place& path, const Timing& timing) {
    if (!in.Object(value, path, {"instrument", "loop", "notes"})) return std::nullopt;
    Track track;

    const json* instrument = Reader::Find(value, "instrument");
    const Place instrumentPath = path / "instrument";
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

    // Without a "loop" the pattern is as long as the music and is played once. The field can
    // shorten it but not lengthen it.
    track.loop = timing.steps;
    if (const json* v = Reader::Find(value, "loop");
        v && !in.Integer(*v, path / "loop", 1, timing.steps, track.loop)) {
        return std::nullopt;
    }

    const json* notes = Reader::Find(value, "notes");
    const Place notesPath = path / "notes";
    // An empty array passes and makes a silent track.
    if (!notes || !notes->is_array()) {
        in.Fail(notesPath, "must be an array of notes");
        return std::nullopt;
    }
    for (std::size_t n = 0; n < notes->size(); ++n) {
        if (!ReadNote(in, (*notes)[n], notesPath / n, timing, track)) return std::nullopt;
    }
    return track;
}

// Settles the timing first, since the limits for loops and notes are given in steps of the whole
// piece, then reads the tracks. The recipe is filled in at the very end, after the last check.
bool ReadMusic(Reader& in, const json& music, SynthRecipe& recipe) {
    const Place root;
    const Place path = root / "music";
    if (!in.Object(music, path, {"bpm", "stepsPerBeat", "beatsPerBar", "bars", "steps", "tracks"}))
        return false;
    double bpm = 0.0;
    if (!in.Number(music, path, "bpm", Bounds{20.0, 400.0}, bpm, true)) return false;
    int64_t stepsPerBeat = 4;
    int64_t beatsPerBar = 4;
    if (const json* v = Reader::Find(music, "stepsPerBeat");
        v && !in.Integer(*v, path / "stepsPerBeat", 1, 32, stepsPerBeat)) {
        return false;
    }
    if (const json* v = Reader::Find(music, "beatsPerBar");
        v && !in.Integer(*v, path / "beatsPerBar", 1, 16, beatsPerBar)) {
        return false;
    }
    const json* bars = Reader::Find(music, "bars");
    const json* steps = Reader::Find(music, "steps");
    // True when both are missing and also when both are present, so a single message covers the
    // two mistakes.
    if ((bars == nullptr) == (steps == nullptr))
        return in.Fail(path, "needs exactly one of 'bars' or 'steps'");
    // Bounds the arithmetic below; the 120 s limit is what really applies.
    constexpr int64_t kMaxCount = 1 << 20;
    Timing timing;
    if (bars) {
        int64_t count = 0;
        if (!in.Integer(*bars, path / "bars", 1, kMaxCount, count)) return false;
        // At most 2^20 * 32 * 16 = 2^29 steps, far inside an int64_t.
        timing.steps = count * stepsPerBeat * beatsPerBar;
    } else if (!in.Integer(*steps, path / "steps", 1, kMaxCount, timing.steps)) {
        return false;
    }
    // 120 beats a minute at 4 steps per beat gives 0.125 s per step, so 64 steps last 8 s.
    timing.stepSeconds = 60.0 / (bpm * static_cast<double>(stepsPerBeat));
    const double loopSeconds = timing.stepSeconds * static_cast<double>(timing.steps);
    // Compares the loop alone; notes ringing past its end are mixed into its start and do not make
    // it longer.
    if (loopSeconds > kMaxSeconds) {
        return in.Fail(path, "lasts " + FormatNumber(loopSeconds) + " s, past the 120 s limit");
    }

    const json* tracksValue = Reader::Find(music, "tracks");
    const Place tracksPath = path / "tracks";
    if (!tracksValue || !tracksValue->is_array() || tracksValue->empty()) {
        return in.Fail(tracksPath, "must be a non-empty array of tracks");
    }
    std::vector<Track> tracks;
    double rendered = 0.0;
    for (std::size_t t = 0; t < tracksValue->size(); ++t) {
        auto track = ReadTrack(in, (*tracksValue)[t], tracksPath / t, timing);
        if (!track) return false;
        // Rounded up, so a 16-step pattern in 40 steps counts as 3 although its last copy is cut
        // short. The estimate may therefore be above what RenderMusic renders, but not below it.
        const double repeats =
            std::ceil(static_cast<double>(timing.steps) / static_cast<double>(track->loop));
        for (const Hit& hit : track->hits)
            rendered += repeats * (hit.strike.held + track->tone.envelope.release);
        tracks.push_back(std::move(*track));
    }
    // A short loop packed with long, overlapping notes can pass the time limit and still be costly
    // to render; this sum of note lengths catches it.
    if (rendered > kMaxRenderedSeconds) return in.Fail(tracksPath, "too much sound to render");

    recipe.timing = timing;
    recipe.tracks = std::move(tracks);
    return true;
}

}  // namespace

// The way in for the whole recipe: common fields first, then either the voices or the music.
// "sampleRate" has to come before the voices, whose positions are computed from it. None is
// returned with the message already in `error`.
std::optional<SynthRecipe> ReadSynthRecipe(const nlohmann::json& recipe, std::string& error) {
    Reader in(error);
    const Place root;
    if (!in.Object(recipe, root, {"sampleRate", "peak", "seed", "voices", "music"})) return std::nullopt;

    SynthRecipe mix;
    if (const json* v = Reader::Find(recipe, "sampleRate")) {
        int64_t rate = 0;
        if (!in.Integer(*v, root / "sampleRate", 8000, 192000, rate)) return std::nullopt;
        mix.sampleRate = static_cast<int>(rate);
    }
    if (!in.Number(recipe, root, "peak", Bounds{0.0, 1.0, true}, mix.peak)) return std::nullopt;
    if (const json* v = Reader::Find(recipe, "seed")) {
        // Not read through Integer, whose limits are int64_t, because a seed may use the full 64
        // unsigned bits. A JSON value built in code can hold a non-negative number as signed, so
        // the sign is tested and not just the type.
        if (!v->is_number_integer() || (!v->is_number_unsigned() && v->get<int64_t>() < 0)) {
            in.Fail(root / "seed", "must be a non-negative whole number");
            return std::nullopt;
        }
        mix.seed = v->get<uint64_t>();
    }

    const json* voices = Reader::Find(recipe, "voices");
    const json* music = Reader::Find(recipe, "music");
    // Refuses neither as well as both, so below a missing "voices" means that "music" is there to
    // read.
    if ((voices == nullptr) == (music == nullptr)) {
        in.Fail(root, "needs exactly one of 'voices' (an effect) or 'music' (a loop)");
        return std::nullopt;
    }
    if (voices ? !ReadVoices(in, *voices, mix) : !ReadMusic(in, *music, mix)) return std::nullopt;
    return mix;
}


}  // namespace platform::synth_detail
