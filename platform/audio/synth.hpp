// The sound synthesiser: turns a small JSON recipe into a PCM buffer, so the game's effects and music
// ship as a few lines of text each and come out the same on every machine.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/pcm.hpp"

namespace platform {

/// Renders a recipe to mono 16-bit PCM. None, with one message in `error` that starts with the JSON
/// pointer of the offending value (e.g. "/voices/1/wave: unknown waveform 'sqare'"), when the recipe is
/// not valid. The same recipe always gives the same samples.
///
/// A recipe is an object holding either "voices" (a sound effect) or "music" (a loop), not both:
///
///   "sampleRate"  integer 8000..192000, default 44100
///   "peak"        0 < peak <= 1, default 0.8. The finished sound is scaled so its loudest sample sits at
///                 this level, so it can never clip; volumes inside a recipe only weigh its parts
///                 against each other, and "peak" sets how loud the sound is against other sounds.
///   "seed"        non-negative integer for the noise generator, default 1
///   "comment"     any value, ignored; allowed in every object of the recipe
///
/// A tone (the shared part of an effect's voice and of a music track's instrument):
///   "wave"        "sine" | "square" | "triangle" | "saw" | "noise" (required)
///   "duty"        square only: 0.05..0.95, the fraction of each cycle spent high, default 0.5
///   "volume"      0..4, default 1
///   "envelope"    {"attack", "decay", "sustain", "release"}: seconds, seconds, level 0..1, seconds.
///                 Defaults 0.005, 0, 1, 0.02; times at most 30 s. Attack rises linearly; decay and release
///                 ease out. The attack is never shorter than 2 ms nor the release than 5 ms, so nothing
///                 clicks.
///   "lowpass"     one-pole low-pass cutoff in Hz, 10..100000; off when absent
///   "lowpassTo"   cutoff at the end of the sound, swept exponentially from "lowpass" (needs "lowpass")
///   "highpass"    one-pole high-pass cutoff in Hz, 10..100000; off when absent
///
/// An effect: "voices" is a non-empty array of tones that also carry
///   "freq"        start pitch: Hz (1..20000) or a note name ("C4", "A#3", "Bb2"; A4 is 440 Hz).
///                 Required except for noise, which ignores it.
///   "toFreq"      pitch to slide to, same forms; no slide when absent
///   "slide"       "exp" (even in musical steps, the default) or "linear" (even in Hz)
///   "slideTime"   seconds the slide takes, default the voice's "length"; the pitch then holds
///   "start"       seconds from the start of the effect, default 0
///   "length"      seconds the voice is held, attack and decay included (required, > 0); the release
///                 follows it. The effect lasts until its last voice has released.
///
/// Music: "music" is an object
///   "bpm"         20..400 (required)
///   "stepsPerBeat" 1..32, default 4 (so a step is a sixteenth note)
///   "beatsPerBar" 1..16, default 4
///   "bars" or "steps"  the loop's length, exactly one of them (integer >= 1)
///   "tracks"      non-empty array of
///       "instrument"  a tone, plus optional "bend" (semitones -96..96 the pitch slides over each note),
///                     "bendTime" (seconds, default the note's held length) and "slide" as above
///       "loop"        optional integer steps: the notes form a pattern that repeats every "loop"
///                     steps to the end of the music
///       "notes"       array of notes, each either an object {"note", "step", "length", "velocity"} or
///                     the short form [note, step, length, velocity] (length and velocity may be left
///                     off the end). note: a name, a MIDI number 0..127, or an array of these for a
///                     chord; noise instruments take null or leave it out. step: where the note starts,
///                     >= 0 and before the end of the loop (or of the pattern). length: steps held,
///                     > 0, default 1. velocity: 0..1, default 1.
///   The buffer holds exactly the loop, and whatever rings past its end (long notes, releases) is mixed
///   back into its start, so played end to end it neither gaps nor clicks.
///
/// Nothing may last longer than 120 s. Unknown fields are refused, so a misspelt one never passes silently.
std::optional<PcmBuffer> Synthesize(const nlohmann::json& recipe, std::string& error);

/// Reads and renders a recipe file; the message in `error` then starts with the file's path.
std::optional<PcmBuffer> SynthesizeFile(const std::string& path, std::string& error);

}  // namespace platform
