/*
 * Checks the synthesizer by measuring the samples it returns instead of comparing them with stored
 * audio. A test writes a recipe as JSON text, renders it, and estimates pitch from zero crossings,
 * loudness from peak and RMS, and the smoothness of a loop from the step between its last and
 * first samples. Other tests feed in faulty recipes and expect an error that opens with the path
 * of the bad value. The last group renders the recipe files in the project's own sounds folder and
 * holds them to limits on length, level and quiet ends. The tests share no state beyond these
 * helpers.
 */
#include "platform/audio/synth.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#ifndef ARDO_SOURCE_DIR
#error "ARDO_SOURCE_DIR must name the project root"
#endif

namespace platform {
namespace {

using nlohmann::json;
using ::testing::StartsWith;

// A refused recipe fails the test but does not stop it: the caller goes on with an empty buffer.
// Tests that read fixed positions should therefore assert the size first. Text that is not JSON
// makes the parser throw instead.
PcmBuffer Render(const std::string& recipe) {
    std::string error;
    auto pcm = Synthesize(json::parse(recipe), error);
    EXPECT_TRUE(pcm) << error;
    return pcm ? std::move(*pcm) : PcmBuffer{};
}

// Counts sign changes between neighbouring samples, with zero taken as positive. A steady tone
// crosses twice per cycle, so 440 Hz over one second gives about 880. The end is limited to the
// buffer's length, so a window that reaches too far only counts less.
int Crossings(const PcmBuffer& pcm, double fromSeconds, double toSeconds) {
    const auto from = static_cast<std::size_t>(fromSeconds * pcm.sampleRate);
    const auto to = std::min(pcm.samples.size(), static_cast<std::size_t>(toSeconds * pcm.sampleRate));
    int count = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if ((pcm.samples[i - 1] < 0) != (pcm.samples[i] < 0)) ++count;
    }
    return count;
}

int Peak(const PcmBuffer& pcm) {
    int peak = 0;
    // Widening to int matters for -32768, whose absolute value does not fit in 16 bits.
    for (const int16_t s : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Covers the samples from `from` up to but not including `to`, and the caller must keep `to`
// within the buffer. An empty range gives 0 instead of dividing by zero. The sum is a double
// because a few full-scale squares already exceed an int.
double Rms(const PcmBuffer& pcm, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(pcm.samples[i]) * pcm.samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

/// The mean size of one sample's change over the 100 samples either side of where the loop joins.
double TypicalStepAtSeam(const PcmBuffer& pcm) {
    // The buffer needs at least 101 samples, as the first loop reads back to index n - 101. The
    // step across the join itself is left out, so the result is a fair measure to hold that step
    // against.
    const std::size_t n = pcm.samples.size();
    double sum = 0.0;
    for (std::size_t i = n - 100; i < n; ++i) sum += std::abs(pcm.samples[i] - pcm.samples[i - 1]);
    for (std::size_t i = 1; i <= 100; ++i) sum += std::abs(pcm.samples[i] - pcm.samples[i - 1]);
    return sum / 200.0;
}

// The jump heard when the last sample is followed by the first one again. The buffer must not be
// empty.
int SeamStep(const PcmBuffer& pcm) {
    return std::abs(pcm.samples.back() - pcm.samples.front());
}

// ---------------------------------------------------------------------------------------------------------

TEST(SynthEffect, SineHasTheRecipesLengthAndPitch) {
    const PcmBuffer pcm = Render(R"({"sampleRate": 8000, "voices": [
        {"wave": "sine", "freq": 441, "length": 0.5, "envelope": {"release": 0.25}}]})");
    EXPECT_EQ(pcm.sampleRate, 8000);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.samples.size(), 6000u);  // held 0.5 s, then released over 0.25 s
    // A 441 Hz sine crosses zero 882 times a second, so 441 times in the half second it is held.
    // The release is left out of the window.
    EXPECT_NEAR(Crossings(pcm, 0.0, 0.5), 441, 2);
}

TEST(SynthEffect, NoteNamesAndMidiNumbersGiveTheirPitch) {
    struct Case {
        const char* pitch;
        double hz;
    };
    // The cases cover a sharp, a flat, a lower-case name and a plain number in Hz. The tolerance
    // of 3 crossings is 1.5 Hz, much less than a semitone even at Bb2, where one is about 7 Hz, so
    // a note off by one would fail.
    for (const Case c : {Case{"\"A4\"", 440.0}, Case{"\"C5\"", 523.25}, Case{"\"A#3\"", 233.08},
                         Case{"\"Bb2\"", 116.54}, Case{"\"c4\"", 261.63}, Case{"1000", 1000.0}}) {
        SCOPED_TRACE(c.pitch);
        const PcmBuffer pcm =
            Render(std::string(R"({"voices": [{"wave": "sine", "length": 1, "freq": )") + c.pitch + "}]}");
        EXPECT_NEAR(Crossings(pcm, 0.0, 1.0), 2.0 * c.hz, 3.0);
    }
    // In music a number is a MIDI note, not Hz.
    const PcmBuffer music = Render(R"({"music": {"bpm": 60, "stepsPerBeat": 1, "steps": 2,
        "tracks": [{"instrument": {"wave": "sine"}, "notes": [[69, 0, 1]]}]}})");
    // MIDI note 69 is A4, 440 Hz, which gives 880 crossings. At 60 bpm with one step per beat, the
    // note's single step fills the whole second that is measured.
    EXPECT_NEAR(Crossings(music, 0.0, 1.0), 880, 3);
}

TEST(SynthEffect, PitchSlidesFollowTheirCurve) {
    struct Case {
        const char* slide;
        // The exponential slide passes through the geometric mean, sqrt(200 * 2000) = 632.5 Hz,
        // and the linear one through the average, (200 + 2000) / 2 = 1100 Hz. That makes the
        // midpoint the place where the two curves are easy to tell apart.
        double middleHz;  // 200 Hz to 2000 Hz, halfway through
    };
    for (const Case c : {Case{"exp", 632.5}, Case{"linear", 1100.0}}) {
        SCOPED_TRACE(c.slide);
        const std::string slide = std::string(R"("slide": ")") + c.slide + "\"";
        const PcmBuffer pcm = Render(
            R"({"voices": [{"wave": "sine", "freq": 200, "toFreq": 2000, "length": 1, )" + slide + "}]}");
        const int early = Crossings(pcm, 0.0, 0.1);
        const int late = Crossings(pcm, 0.9, 1.0);
        EXPECT_GT(late, 3 * early);
        // The window is 0.1 s long and each cycle crosses twice, so dividing by 0.2 turns the
        // count into Hz: 220 crossings mean 1100 Hz.
        EXPECT_NEAR(Crossings(pcm, 0.45, 0.55) / 0.2, c.middleHz, 0.05 * c.middleHz);
    }
    // A shorter slide reaches its target and holds it.
    const PcmBuffer held = Render(R"({"voices": [{"wave": "sine", "freq": 200, "toFreq": 1000,
        "slideTime": 0.2, "length": 1}]})");
    // The slide is over at 0.2 s, so the second half is a steady 1000 Hz: 1000 crossings in half a
    // second.
    EXPECT_NEAR(Crossings(held, 0.5, 1.0), 1000, 3);
}

TEST(SynthEffect, EveryWaveStartsAndEndsSilentAndPeaksAtThePeakLevel) {
    for (const char* wave : {"sine", "square", "triangle", "saw", "noise"}) {
        SCOPED_TRACE(wave);
        // No attack or release asked for: the minimum ramps must still keep the ends quiet.
        const PcmBuffer pcm = Render(std::string(R"({"peak": 0.5, "voices": [{"wave": ")") + wave +
                                     R"(", "freq": 300, "length": 0.2,
                                     "envelope": {"attack": 0, "release": 0}}]})");
        const int peak = Peak(pcm);
        // Half of full scale is 16383.5, so rounding can land on either side of it; hence the
        // tolerance of 1.
        EXPECT_NEAR(peak, 0.5 * 32767, 1);
        EXPECT_LT(std::abs(pcm.samples.front()), peak / 50);
        EXPECT_LT(std::abs(pcm.samples.back()), peak / 50);
        // Finds the loudest of ten samples in a row. A quiet first or last sample alone could be
        // followed by a jump to full level, so the ramp next to each end is checked too.
        const auto loudest = [&pcm](std::size_t from) {
            int most = 0;
            for (std::size_t i = from; i < from + 10; ++i)
                most = std::max(most, std::abs(static_cast<int>(pcm.samples[i])));
            return most;
        };
        EXPECT_LT(loudest(0), peak / 5) << "attack too abrupt";
        EXPECT_LT(loudest(pcm.samples.size() - 10), peak / 5) << "release too abrupt";
    }
}

TEST(SynthEffect, EnvelopeShapesTheLoudness) {
    const PcmBuffer pcm = Render(R"({"sampleRate": 10000, "voices": [{"wave": "square", "freq": 500,
        "length": 1, "envelope": {"attack": 0.1, "decay": 0.2, "sustain": 0.25, "release": 0.5}}]})");
    // At 10 kHz the attack fills samples 0 to 1000, the decay runs to 3000, the sustain to 10000
    // and the release to 15000. The windows below are picked from this layout, so changing a time
    // in the recipe means moving them.
    ASSERT_EQ(pcm.samples.size(), 15000u);
    const double full = Rms(pcm, 900, 1100);   // at the top of the attack
    const double held = Rms(pcm, 5000, 9000);  // sustaining
    const double released = Rms(pcm, 14000, 15000);
    // A square wave's RMS follows its envelope directly, so the ratio of the two windows is the
    // sustain level itself.
    EXPECT_NEAR(held / full, 0.25, 0.03);
    EXPECT_LT(released, 0.05 * full);
    EXPECT_LT(Rms(pcm, 0, 200), 0.2 * full);
}

TEST(SynthEffect, SquareDutyIsTheShareOfTimeSpentHigh) {
    for (const double duty : {0.125, 0.25, 0.5, 0.75}) {
        SCOPED_TRACE(duty);
        const PcmBuffer pcm = Render(R"({"voices": [{"wave": "square", "freq": 100, "length": 1, "duty": )" +
                                     std::to_string(duty) + "}]}");
        // Counting positive samples gives the share of time spent high, whatever the two levels
        // are.
        const auto high =
            std::count_if(pcm.samples.begin(), pcm.samples.end(), [](int16_t s) { return s > 0; });
        EXPECT_NEAR(static_cast<double>(high) / static_cast<double>(pcm.samples.size()), duty, 0.02);
        double sum = 0.0;
        for (const int16_t x : pcm.samples) sum += x;
        // An uneven duty must not shift the wave away from zero. At a duty of 0.25 the high part
        // has to be three times as strong as the low part for the average to come out at 0.
        EXPECT_LT(std::abs(sum / static_cast<double>(pcm.samples.size())), 0.01 * Peak(pcm)) << "off-centre";
    }
}

TEST(SynthEffect, FiltersDarkenAndBrightenNoise) {
    // The filter text is placed straight after the length, so it must bring its own leading comma
    // or be empty. For noise, the number of crossings serves as a measure of brightness.
    const auto crossings = [](const char* filter) {
        const PcmBuffer pcm =
            Render(std::string(R"({"voices": [{"wave": "noise", "length": 0.5)") + filter + "}]}");
        return Crossings(pcm, 0.0, 0.5);
    };
    const int dark = crossings(R"(, "lowpass": 400)");
    const int plain = crossings("");
    const int bright = crossings(R"(, "highpass": 8000)");
    EXPECT_LT(dark, plain / 3);
    EXPECT_GT(bright, plain + plain / 10);
    // The sweep begins brighter than the fixed 400 Hz filter and ends darker, and over the whole
    // sound its count must fall between the dark and the unfiltered one.
    const int swept = crossings(R"(, "lowpass": 8000, "lowpassTo": 200)");
    EXPECT_GT(swept, dark);
    EXPECT_LT(swept, plain);
}

TEST(SynthEffect, NoiseDependsOnlyOnTheSeed) {
    const std::string a = R"({"seed": 9, "voices": [{"wave": "noise", "length": 0.05}]})";
    const std::string b = R"({"seed": 10, "voices": [{"wave": "noise", "length": 0.05}]})";
    // The C library's generator is seeded differently before the two renders, so equal samples
    // show that the noise does not draw on it.
    std::srand(1);
    const PcmBuffer first = Render(a);
    std::srand(2);
    EXPECT_EQ(Render(a).samples, first.samples);
    EXPECT_NE(Render(b).samples, first.samples);
    // Another voice added after it does not change its noise.
    const PcmBuffer layered = Render(R"({"seed": 9, "voices": [{"wave": "noise", "length": 0.05},
        {"wave": "sine", "freq": 100, "start": 1, "length": 0.05, "volume": 0}]})");
    // The second voice has volume 0 and starts after the noise, so it only lengthens the buffer.
    // That also ensures the layered buffer has enough samples for this comparison, which reads as
    // many as the first one holds.
    EXPECT_TRUE(std::equal(first.samples.begin(), first.samples.end(), layered.samples.begin()));
}

TEST(SynthEffect, VoicesLayerAtTheirStartTimes) {
    const PcmBuffer pcm = Render(R"({"sampleRate": 10000, "voices": [
        {"wave": "sine", "freq": 200, "length": 0.1, "envelope": {"release": 0.01}},
        {"wave": "sine", "freq": 200, "start": 0.3, "length": 0.1, "envelope": {"release": 0.01}}]})");
    // The last voice starts at 0.3 s, is held for 0.1 s and released over 0.01 s, which ends it at
    // 0.41 s, or sample 4100.
    EXPECT_EQ(pcm.samples.size(), 4100u);
    EXPECT_GT(Rms(pcm, 0, 1000), 1000.0);
    // The first voice is over by sample 1100 and the second starts at 3000, so the gap must be
    // exactly zero and not just quiet.
    EXPECT_EQ(Rms(pcm, 1200, 2900), 0.0);
    EXPECT_GT(Rms(pcm, 3000, 4000), 1000.0);
}

TEST(SynthRecipe, RefusesBadRecipesNamingThePath) {
    struct Case {
        std::string recipe;
        const char* message;  // what the error must start with
    };
    // Puts one track into an otherwise valid piece of 16 steps. Valid steps are therefore 0 to 15,
    // which makes a note at step 16 and a loop of 17 the first values out of range.
    const auto inTrack = [](const std::string& track) {
        return R"({"music": {"bpm": 120, "steps": 16, "tracks": [)" + track + "]}}";
    };
    // Each expected text is the path of the faulty value followed by the start of the reason. Some
    // limits only show in combination: a start of 100 and a length of 30 end at 130, and 40 bars
    // of 4 beats at 60 bpm last 160 s. Several music rows also have an empty track list, so they
    // fix the order of the checks too: tempo and length must be reported before the tracks.
    const std::vector<Case> cases = {
        {R"([])", "/: must be an object"},
        {R"({})", "/: needs exactly one of 'voices'"},
        {R"({"voices": [{"wave": "sine", "freq": 1, "length": 1}], "music": {}})", "/: needs exactly one"},
        {R"({"voices": []})", "/voices: must be a non-empty array"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "length": 0.1},
                        {"wave": "sqare", "freq": 440, "length": 0.1}]})",
         "/voices/1/wave: unknown waveform 'sqare'"},
        {R"({"voices": [{"wave": 3, "freq": 440, "length": 0.1}]})", "/voices/0/wave: must be a string"},
        {R"({"voices": [{"freq": 440, "length": 0.1}]})", "/voices/0/wave: missing"},
        {R"({"voices": [{"wave": "sine", "freq": 440}]})", "/voices/0/length: missing"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "length": -1}]})",
         "/voices/0/length: must be a number above 0"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "length": "1"}]})", "/voices/0/length: must be"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "length": 500}]})", "/voices/0/length: must be"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "length": 1, "start": -0.5}]})",
         "/voices/0/start: must be"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "length": 30, "start": 100}]})",
         "/voices/0: ends at 130"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "lenght": 1}]})", "/voices/0/lenght: unknown key 'lenght'"},
        {R"({"voices": [{"wave": "sine", "length": 1}]})", "/voices/0/freq: missing"},
        {R"({"voices": [{"wave": "sine", "freq": "H4", "length": 1}]})",
         "/voices/0/freq: 'H4' is not a note name"},
        {R"({"voices": [{"wave": "sine", "freq": 0, "length": 1}]})", "/voices/0/freq: must be"},
        {R"({"voices": [{"wave": "sine", "freq": 440, "length": 1, "slide": "cubic"}]})",
         "/voices/0/slide: must be"},
        {R"({"voices": [{"wave": "sine", "duty": 0.5, "freq": 440, "length": 1}]})",
         "/voices/0/duty: only a square"},
        {R"({"voices": [{"wave": "noise", "lowpassTo": 100, "length": 1}]})",
         "/voices/0/lowpassTo: needs a 'lowpass'"},
        {R"({"voices": [{"wave": "noise", "length": 1, "envelope": {"sustain": 2}}]})",
         "/voices/0/envelope/sustain: must be a number from 0 to 1"},
        {R"({"voices": [{"wave": "noise", "length": 1, "envelope": {"hold": 1}}]})",
         "/voices/0/envelope/hold: unknown"},
        {R"({"sampleRate": 1000, "voices": [{"wave": "noise", "length": 1}]})",
         "/sampleRate: must be a whole number"},
        {R"({"peak": 0, "voices": [{"wave": "noise", "length": 1}]})", "/peak: must be a number above 0"},
        {R"({"seed": -1, "voices": [{"wave": "noise", "length": 1}]})", "/seed: must be a non-negative"},
        {R"({"music": []})", "/music: must be an object"},
        {R"({"music": {"steps": 16, "tracks": []}})", "/music/bpm: missing"},
        {R"({"music": {"bpm": 120, "tracks": []}})", "/music: needs exactly one of 'bars' or 'steps'"},
        {R"({"music": {"bpm": 120, "bars": 0, "tracks": []}})", "/music/bars: must be a whole number from 1"},
        {R"({"music": {"bpm": 60, "bars": 40, "tracks": []}})", "/music: lasts 160 s, past the 120 s limit"},
        {R"({"music": {"bpm": 120, "bars": 1, "tracks": []}})", "/music/tracks: must be a non-empty array"},
        {inTrack(R"({"notes": []})"), "/music/tracks/0/instrument: missing"},
        {inTrack(R"({"instrument": {"wave": "sine"}})"), "/music/tracks/0/notes: must be an array"},
        {inTrack(R"({"instrument": {"wave": "bell"}, "notes": []})"),
         "/music/tracks/0/instrument/wave: unknown waveform 'bell'"},
        {inTrack(R"({"instrument": {"wave": "sine", "freq": 3}, "notes": []})"),
         "/music/tracks/0/instrument/freq: unknown key 'freq'"},
        {inTrack(R"({"instrument": {"wave": "sine", "bend": 200}, "notes": []})"),
         "/music/tracks/0/instrument/bend: must be"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "loop": 17, "notes": []})"),
         "/music/tracks/0/loop: must be"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "notes": [["C4"]]})"),
         "/music/tracks/0/notes/0: must be [note, step"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "notes": [3]})"),
         "/music/tracks/0/notes/0: must be an object"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "notes": [["C4", 16]]})"),
         "/music/tracks/0/notes/0/1: starts after the end"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "loop": 4, "notes": [["C4", 4]]})"),
         "/music/tracks/0/notes/0/1: starts after the end of the track's loop of 4 steps"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "notes": [["C4", 0, 0]]})"),
         "/music/tracks/0/notes/0/2: must be a number above 0"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "notes": [["C4", 0, 1, 1.5]]})"),
         "/music/tracks/0/notes/0/3: must be"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "notes": [[128, 0]]})"),
         "/music/tracks/0/notes/0/0: must be a whole number"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "notes": [[null, 0]]})"),
         "/music/tracks/0/notes/0/0: missing"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "notes": [[["C4", "X"], 0]]})"),
         "/music/tracks/0/notes/0/0/1: 'X'"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "notes": [{"note": "C4"}]})"),
         "/music/tracks/0/notes/0/step: missing"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "notes": [{"note": ["C4", "X"], "step": 0}]})"),
         "/music/tracks/0/notes/0/note/1: 'X'"},
        {inTrack(R"({"instrument": {"wave": "sine"}, "notes": [{"note": "C4", "step": 0, "vel": 1}]})"),
         "/music/tracks/0/notes/0/vel: unknown key 'vel'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        std::string error;
        EXPECT_FALSE(Synthesize(json::parse(c.recipe), error));
        // Only the beginning is compared, so the rest of a message can be reworded without
        // touching the table.
        EXPECT_THAT(error, StartsWith(c.message));
    }
}

TEST(SynthRecipe, RefusesRecipesTooHeavyToRender) {
    // Each piece is within bounds; together they would take minutes.
    std::string error;
    // 25600 steps at 32 per beat are 800 beats, or 120 s at 400 bpm, which just fits the length
    // limit. The loop of one step repeats the note 25600 times, and each copy lasts the whole 120
    // s, so over three million seconds of sound would have to be mixed.
    EXPECT_FALSE(
        Synthesize(json::parse(R"({"music": {"bpm": 400, "stepsPerBeat": 32, "steps": 25600, "tracks": [
        {"instrument": {"wave": "sine"}, "loop": 1, "notes": [["C4", 0, 25600]]}]}})"),
                   error));
    EXPECT_THAT(error, StartsWith("/music/tracks: too much sound to render"));
}

TEST(SynthRecipe, ReplacingAnyValueNeverCrashes) {
    // Between them the two recipes use both forms of a note, a chord, a rest-like null pitch and
    // most optional keys, because only values present here get replaced. A new recipe key needs
    // adding to one of them to be covered.
    const json recipes[] = {
        json::parse(R"({"seed": 3, "peak": 0.5, "voices": [
            {"wave": "square", "duty": 0.3, "freq": "C5", "toFreq": 900, "slide": "linear", "slideTime": 0.05,
             "start": 0.01, "length": 0.05, "volume": 0.5, "lowpass": 3000, "lowpassTo": 300, "highpass": 50,
             "envelope": {"attack": 0.01, "decay": 0.02, "sustain": 0.5, "release": 0.02}}]})"),
        json::parse(R"({"music": {"bpm": 240, "stepsPerBeat": 2, "beatsPerBar": 2, "bars": 2, "tracks": [
            {"instrument": {"wave": "noise", "bend": 3, "bendTime": 0.1, "slide": "exp",
                            "envelope": {"release": 0.1}},
             "loop": 4, "notes": [[null, 0, 1, 0.5], {"note": [60, "E4"], "step": 1, "length": 2}]}]}})"),
    };
    const json replacements[] = {"x", -1, 0, 1e9, 70000, nullptr, json::array(), json::object(), true};
    for (const json& recipe : recipes) {
        // Flattening lists each innermost value under its JSON pointer, so single values are
        // replaced but never a filled object or array. The result is kept in a variable because
        // the loop over its items refers to it.
        const json flat = recipe.flatten();
        for (const auto& [pointer, unused] : flat.items()) {
            for (const json& replacement : replacements) {
                json broken = recipe;
                broken[json::json_pointer(pointer)] = replacement;
                std::string error;
                const auto pcm = Synthesize(broken, error);
                // Some replacements still form a valid recipe, such as a seed of 0, so success is
                // accepted as well. A refusal must name a path, and a crash or an escaping
                // exception fails the test.
                if (!pcm) {
                    EXPECT_THAT(error, StartsWith("/")) << pointer << " = " << replacement.dump();
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------

TEST(SynthMusic, BufferHoldsExactlyTheLoop) {
    // Both spellings mean the same length, as a beat has 4 steps and a bar 4 beats by default: 2 *
    // 4 * 4 = 32. The only note sits in the first step, so the size comes from the stated length
    // and not from where the sound ends.
    for (const char* length : {R"("steps": 32)", R"("bars": 2)"}) {
        SCOPED_TRACE(length);
        const PcmBuffer pcm =
            Render(std::string(R"({"music": {"bpm": 120, )") + length +
                   R"(, "tracks": [{"instrument": {"wave": "sine"}, "notes": [["C4", 0]]}]}})");
        EXPECT_EQ(pcm.samples.size(), 176400u);  // 32 sixteenths at 120 bpm: 4 s
    }
    const PcmBuffer triplets = Render(R"({"music": {"bpm": 90, "stepsPerBeat": 3, "beatsPerBar": 3, "bars": 1,
        "tracks": [{"instrument": {"wave": "sine"}, "notes": [["C4", 0]]}]}})");
    EXPECT_EQ(triplets.samples.size(), 88200u);  // 3 beats at 90 bpm: 2 s
}

TEST(SynthMusic, NotesRingingPastTheEndWrapToTheStart) {
    // One note two steps before the end, held for four: its second half must open the loop.
    const PcmBuffer pcm = Render(R"({"sampleRate": 8000, "music": {"bpm": 120, "steps": 16, "tracks": [
        {"instrument": {"wave": "sine", "envelope": {"release": 0.05}}, "notes": [["A3", 14, 4]]}]}})");
    ASSERT_EQ(pcm.samples.size(), 16000u);
    // 16 steps at 120 bpm take 2 s, so at 8 kHz each step is 1000 samples.
    const std::size_t step = 1000;
    // The note covers steps 14 to 17, and the last two of these become steps 0 and 1 of the
    // buffer, so both must be loud.
    EXPECT_GT(Rms(pcm, 0, step), 5000.0);
    EXPECT_GT(Rms(pcm, step, 2 * step), 5000.0);
    // The wrapped note stops at sample 2000 and its release of 0.05 s adds 400 more. The check
    // begins at 3000 and ends at 13000, before the note's start at 14000, so the span must hold
    // pure silence.
    EXPECT_EQ(Rms(pcm, 3 * step, 13 * step), 0.0);
    EXPECT_LE(SeamStep(pcm), 3.0 * TypicalStepAtSeam(pcm));
    // Without the wrap the seam would jump from a note at full strength to silence.
    EXPECT_LT(SeamStep(pcm), Peak(pcm) / 5);
}

TEST(SynthMusic, EquivalentSpellingsRenderTheSame) {
    const auto music = [](const std::string& tracks) {
        return Render(R"({"sampleRate": 8000, "music": {"bpm": 240, "steps": 16, "tracks": [)" + tracks +
                      "]}}");
    };
    // These fragments are the inside of a track object without its outer braces, so each case
    // below can add its own loop and notes.
    const std::string sine = R"("instrument": {"wave": "sine", "envelope": {"decay": 0.1, "sustain": 0.3}})";
    const std::string noise = R"("instrument": {"wave": "noise", "envelope": {"decay": 0.05, "sustain": 0}})";
    struct Case {
        const char* name;
        std::string a;
        std::string b;
    };
    // In the last case the loop of 6 steps starts at 0, 6 and 12 within the 16 steps. That puts
    // the first note at 1, 7 and 13 and the second at 4 and 10; its third copy would fall on step
    // 16 and is dropped.
    const std::vector<Case> cases = {
        {"short and object form", "{" + sine + R"(, "notes": [["C4", 3, 2, 0.5]]})",
         "{" + sine + R"(, "notes": [{"note": "C4", "step": 3, "length": 2, "velocity": 0.5}]})"},
        {"name and MIDI number", "{" + sine + R"(, "notes": [["A4", 0], ["C-1", 8]]})",
         "{" + sine + R"(, "notes": [[69, 0], [0, 8]]})"},
        {"chord and separate notes", "{" + sine + R"(, "notes": [[["C4", "E4", "G4"], 2, 4]]})",
         "{" + sine + R"(, "notes": [["C4", 2, 4], ["E4", 2, 4], ["G4", 2, 4]]})"},
        {"pattern loop and notes written out",
         "{" + noise + R"(, "loop": 6, "notes": [[null, 1], [null, 4, 2]]})",
         "{" + noise + R"(, "notes": [[null, 1], [null, 4, 2], [null, 7], [null, 10, 2], [null, 13]]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The samples must match exactly, with no tolerance. For the noise case this means that a
        // repeated note gets the same noise as one written out at that step.
        EXPECT_EQ(music(c.a).samples, music(c.b).samples);
    }
}

// ---------------------------------------------------------------------------------------------------------

std::filesystem::path SoundsDir() {
    return std::filesystem::path(ARDO_SOURCE_DIR) / "assets" / "sounds";
}

TEST(SoundAssets, EverySoundTheGamePlaysHasARecipe) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(SoundsDir())) {
        if (entry.path().extension() == ".json") found.insert(entry.path().stem().string());
    }
    // Only missing names fail. Further recipes in the folder are allowed here and are still
    // rendered by the next test.
    for (const char* name : {"music", "coin", "chest", "water", "mace", "spike", "jump", "land1", "land2",
                             "land3", "step1", "step2", "step3", "step4", "click"}) {
        EXPECT_TRUE(found.count(name)) << name << ".json is missing";
    }
}

TEST(SoundAssets, EveryRecipeRendersCleanly) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SoundsDir())) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        std::string error;
        const auto pcm = SynthesizeFile(entry.path().string(), error);
        // This has to stop the test, because the lines below dereference the result.
        ASSERT_TRUE(pcm) << error;
        ++checked;

        const int peak = Peak(*pcm);
        // An RMS of 300 is about one percent of full scale.
        EXPECT_GT(Rms(*pcm, 0, pcm->samples.size()), 300.0) << "nearly silent";
        // A sample that reaches the top of the 16-bit range is taken as a sign of clipping, so
        // recipes must stay below it.
        EXPECT_LT(peak, 32767) << "clips";
        // Music is judged as a loop, where the join matters and the ends may be loud. The other
        // sounds are played once, so they must be short and begin and end within a fiftieth of
        // their own peak.
        if (name == "music") {
            EXPECT_GE(pcm->Seconds(), 8.0);
            EXPECT_LE(pcm->Seconds(), 16.0);
            // Played end to end, the join must look like any other pair of neighbouring samples.
            EXPECT_LE(SeamStep(*pcm), 3.0 * TypicalStepAtSeam(*pcm)) << "the loop clicks where it joins";
        } else {
            // Names that begin with "step" get the tighter limit of 0.15 s; a new sound with that
            // prefix falls under it as well.
            EXPECT_LE(pcm->Seconds(), name.starts_with("step") ? 0.15 : 1.0);
            EXPECT_LT(std::abs(pcm->samples.front()), peak / 50) << "starts with a click";
            EXPECT_LT(std::abs(pcm->samples.back()), peak / 50) << "ends with a click";
        }
    }
    // Without this, a folder holding no recipes would pass, since the loop would have nothing to
    // check.
    EXPECT_GT(checked, 0) << "no recipes found in " << SoundsDir();
}

TEST(SoundAssets, FileErrorsNameTheFile) {
    const std::string dir = ::testing::TempDir();
    const std::string broken = dir + "/ardo_broken_recipe.json";
    // The text stops inside the array, so it fails as JSON before it can be looked at as a recipe.
    // The stream is a temporary and closes the file at the end of the statement.
    std::ofstream(broken) << R"({"voices": [)";
    const std::string wrong = dir + "/ardo_wrong_recipe.json";
    std::ofstream(wrong) << R"({"voices": [{"wave": "sqare", "freq": 440, "length": 0.1}]})";
    struct Case {
        std::string path;
        std::string message;
    };
    // The three cases fail at successive stages: opening the file, parsing it, and reading it as a
    // recipe. In the last one the synthesizer's own message, path included, follows the file name
    // unchanged.
    for (const Case& c :
         {Case{dir + "/ardo_no_such_recipe.json", ": there is no such file"}, Case{broken, ": not valid JSON"},
          Case{wrong, ": /voices/0/wave: unknown waveform 'sqare'"}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(SynthesizeFile(c.path, error));
        EXPECT_THAT(error, StartsWith(c.path + c.message));
    }
}

}  // namespace
}  // namespace platform
