/*
 * Tests how audio sources, clips and the listener's volume behave when an engine runs on a fixed
 * clock with the audio service in silent mode. Playing time is therefore counted in frames: a test
 * starts a sound, runs a number of frames, then asks the source whether it plays or the service
 * how many voices it has. The fixture owns the engine and two clips, and scene tests extend it
 * with a temporary content folder that is loaded through the real loader. The listener's volume is
 * static and outlives each engine, so the fixture puts it back after every test. One test near the
 * end leaves the service out and expects each call to do nothing.
 */
#include "platform/audio/audio_source.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <optional>
#include <string>

#include "platform/audio/audio_service.hpp"
#include "platform/audio/listener.hpp"
#include "platform/core/engine.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {
namespace {

// A sixty-fourth of a second adds up exactly in binary, so a clip's end falls on a known frame.
constexpr double kFrame = 1.0 / 64.0;

/// A clip of exactly `seconds` (a whole number of 8 kHz samples), loud enough to hear.
PcmBuffer Tone(double seconds) {
    // The sign flips every 10 samples, which makes a square wave with a period of 20 samples, or
    // 400 Hz at 8 kHz. Tone(0.5) has 4000 samples and one frame covers 125 of them, so that clip
    // lasts exactly 32 frames and Tone(0.25) lasts 16. The frame counts in the tests below rest on
    // this.
    PcmBuffer pcm;
    pcm.sampleRate = 8000;
    pcm.channels = 1;
    pcm.samples.resize(static_cast<std::size_t>(seconds * pcm.sampleRate));
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] = (i / 10) % 2 ? 8000 : -8000;
    return pcm;
}

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() {
        // This runs again for each test in the process, so registration has to tolerate being
        // repeated.
        RegisterAudioTypes();
        // The engine owns the service; the member is only a borrowed pointer for asking about
        // voices.
        audio = &engine.AddService(std::make_unique<AudioService>(AudioService::Mode::Silent));
        // One frame has already passed when a test body starts, so frame counts in the tests begin
        // from their own Play calls.
        engine.RunFrame();
    }
    // The volume is static state, so a test that switched the sound off would otherwise silence
    // the tests that run after it in the same process.
    ~AudioSourceTest() override { AudioListener::SetVolume(1.0f); }

    // Without an object, each call creates a new "Speaker", so two calls give two independent
    // sources. The clip may be null, and the returned pointer belongs to the object it was added
    // to.
    AudioSource* MakeSource(AudioClip* clip, GameObject* object = nullptr) {
        if (!object) object = engine.GetScene().CreateObject("Speaker");
        auto* source = object->AddComponent<AudioSource>();
        source->SetClip(clip);
        return source;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.RunFrame();
    }

    // The clips are declared before the engine so that they are destroyed after it: no voice can
    // lose its clip while the engine shuts down.
    AudioClip halfSecond{"half", Tone(0.5)};
    AudioClip quarterSecond{"quarter", Tone(0.25)};
    Engine engine{Clock::Fixed(kFrame)};
    AudioService* audio = nullptr;
};

struct TimingCase {
    const char* name;
    float pitch;
    bool loop;
    float timeScale;
    // Counted in frames of 1/64 s. At normal pitch the half-second clip ends on frame 32, and in
    // general on frame 32 / pitch.
    int framesAfterPlay;
    bool playing;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of the struct's bytes.
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class SilentTiming : public AudioSourceTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SilentTiming, PlaysForTheClipsLengthOfRealTime) {
    const TimingCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    AudioSource* source = MakeSource(&halfSecond);
    source->SetPitch(c.pitch);
    source->SetLoop(c.loop);
    source->Play();
    ASSERT_TRUE(source->IsPlaying());
    // The time scale is already set at this point, so if the voice followed game time, the cases
    // with scale 0 or 0.25 would still be playing after 32 frames.
    Frames(c.framesAfterPlay);
    EXPECT_EQ(source->IsPlaying(), c.playing);
    EXPECT_EQ(audio->PlayingCount(), c.playing ? 1u : 0u);
}

// The end moves with pitch: 32 / 2 = 16 frames at double pitch, and 32 / 0.5 = 64 at half, so
// frame 63 still plays. The looping case runs 1920 frames, which is 60 passes of the clip.
INSTANTIATE_TEST_SUITE_P(
    HalfSecondClip, SilentTiming,
    ::testing::Values(TimingCase{"LastFrameBeforeTheEnd", 1.0f, false, 1.0f, 31, true},
                      TimingCase{"EndsOnTheFrameItsLengthIsReached", 1.0f, false, 1.0f, 32, false},
                      TimingCase{"RealTimeGoesOnWhileTheGameIsPaused", 1.0f, false, 0.0f, 32, false},
                      TimingCase{"SlowMotionDoesNotStretchIt", 1.0f, false, 0.25f, 32, false},
                      TimingCase{"DoublePitchPlaysTwiceAsFast", 2.0f, false, 1.0f, 16, false},
                      TimingCase{"HalfPitchPlaysTwiceAsLong", 0.5f, false, 1.0f, 63, true},
                      TimingCase{"LoopsNeverEnd", 1.0f, true, 1.0f, 64 * 30, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioSourceTest, ASilentLoopLeavesAClipUnmadeAndAOneShotMakesIt) {
    int renders = 0;
    // This clip gets its samples from a callback instead of a ready buffer, so the counter shows
    // exactly when the samples are asked for.
    AudioClip made{"made", [&renders](std::string&) {
                       ++renders;
                       return std::optional<PcmBuffer>(Tone(0.25));
                   }};
    AudioSource* music = MakeSource(&made);
    music->SetLoop(true);
    music->Play();
    // 40 frames are well past the clip's 16, so the loop has gone round without its length ever
    // being needed.
    Frames(40);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(renders, 0) << "a silent loop never needs its samples";
    AudioSource* effect = MakeSource(&made);
    // A one-shot must know its length to know when to end, so Play itself triggers the rendering,
    // before any frame runs.
    effect->Play();
    EXPECT_EQ(renders, 1);
    Frames(15);
    EXPECT_TRUE(effect->IsPlaying());
    Frames(1);
    EXPECT_FALSE(effect->IsPlaying()) << "a one-shot ends after the length rendered for it";
    effect->Play();
    EXPECT_EQ(renders, 1) << "made once";
}

TEST_F(AudioSourceTest, PlayAgainRestartsTheClipInsteadOfAddingAVoice) {
    AudioSource* source = MakeSource(&halfSecond);
    source->Play();
    Frames(20);
    // The restart comes at frame 20. 31 frames later is frame 51 from the first Play, past the
    // clip's 32, so still playing there proves that the count began again.
    source->Play();
    EXPECT_EQ(audio->PlayingCount(), 1u);
    Frames(31);
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, StopEndsTheClipAndItsOneShotsButNotOtherSources) {
    AudioSource* source = MakeSource(&halfSecond);
    AudioSource* other = MakeSource(&halfSecond);
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(&quarterSecond, 1.0f);
    other->Play();
    // The three voices are the looping clip, its source's one-shot and the other source's clip.
    // Stop must remove the first two together.
    ASSERT_EQ(audio->PlayingCount(), 3u);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(audio->PlayingCount(), 1u);
    EXPECT_TRUE(other->IsPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOnFromIt) {
    AudioSource* source = MakeSource(&halfSecond);
    source->Play();
    // Half of the 32 frames are used up here, which leaves 16 for after the pause.
    Frames(16);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    // A paused voice is not counted as playing, although its source keeps its place.
    EXPECT_EQ(audio->PlayingCount(), 0u);
    Frames(200);
    EXPECT_TRUE(source->IsPaused()) << "a paused clip must not run out";
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    // 16 frames before the pause and 16 after it make up the clip's 32. The 200 paused frames in
    // between must not count, and the source must end neither playing nor paused.
    Frames(15);
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->IsPaused());
}

TEST_F(AudioSourceTest, NothingToPlayIsNotAnError) {
    // Two kinds of nothing are covered: no clip at all, and a clip whose buffer has no samples.
    // Neither may create a voice.
    AudioClip empty{"empty", PcmBuffer{}};
    AudioSource* none = MakeSource(nullptr);
    none->Play();
    none->PlayOneShot(nullptr, 1.0f);
    AudioSource* silent = MakeSource(&empty);
    silent->Play();
    AudioSource::PlayClipAtPoint(nullptr, {0, 0, 0}, 1.0f);
    EXPECT_FALSE(none->IsPlaying());
    EXPECT_FALSE(silent->IsPlaying());
    EXPECT_EQ(audio->PlayingCount(), 0u);
}

TEST_F(AudioSourceTest, AClipDestroyedWhilePlayingLeavesTheSourceSafe) {
    AudioSource* source = MakeSource(nullptr);
    {
        // The inner scope ends the clip's life while its voice still plays. The source must then
        // report a null clip rather than keep a dangling pointer, and a further Play must act as
        // if no clip was set.
        AudioClip shortLived{"gone", Tone(0.5)};
        source->SetClip(&shortLived);
        source->Play();
    }
    EXPECT_EQ(source->Clip(), nullptr);
    source->Play();
    Frames(40);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapAndLeaveTheClipAlone) {
    AudioSource* source = MakeSource(&halfSecond);
    source->PlayOneShot(&quarterSecond, 1.0f);
    source->PlayOneShot(&quarterSecond, 1.0f);
    EXPECT_EQ(audio->PlayingCount(), 2u);
    // IsPlaying speaks only for the source's own clip, so one-shots show up in the service's count
    // but not here.
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Clip(), &halfSecond);
    Frames(16);
    EXPECT_EQ(audio->PlayingCount(), 0u);
}

TEST_F(AudioSourceTest, ClipsPlayedAtAPointAreCountedAndPlayToTheirEnd) {
    AudioSource::PlayClipAtPoint(&halfSecond, {3, -2, 0}, 1.0f);
    // The distance of 100 units does not keep the second clip from being counted. It ends after 16
    // frames, the first one after 32.
    AudioSource::PlayClipAtPoint(&quarterSecond, {100, 0, 0}, 0.5f);
    EXPECT_EQ(audio->PlayingCount(), 2u);
    Frames(16);
    EXPECT_EQ(audio->PlayingCount(), 1u);
    Frames(16);
    EXPECT_EQ(audio->PlayingCount(), 0u);
}

TEST_F(AudioSourceTest, AClipAtAPointOutlivesTheObjectThatAskedForIt) {
    GameObject* coin = engine.GetScene().CreateObject("Coin");
    AudioSource* source = MakeSource(&halfSecond, coin);
    source->PlayOneShot(&quarterSecond, 1.0f);
    AudioSource::PlayClipAtPoint(&halfSecond, coin->transform().Position(), 1.0f);
    // The one-shot belongs to the coin's source and must go with it, while the clip at a point has
    // no owner and stays. After one frame neither clip has reached its natural end, so the count
    // of 1 comes from the destruction alone. The source pointer must not be used past this line.
    Destroy(coin);
    Frames(1);
    EXPECT_EQ(audio->PlayingCount(), 1u);
}

// The fixture scene: a source on a child, so deactivating the parent must reach it too.
struct SilencingCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*silence)(GameObject& parent, GameObject& child, AudioSource& source);
};
void PrintTo(const SilencingCase& c, std::ostream* os) {
    *os << c.name;
}

class Silencing : public AudioSourceTest, public ::testing::WithParamInterface<SilencingCase> {};

TEST_P(Silencing, StopsTheLoopTheClipAndTheOneShots) {
    Scene& scene = engine.GetScene();
    GameObject* parent = scene.CreateObject("Runner");
    GameObject* child = scene.CreateObject("Feet", &parent->transform());
    AudioSource* source = MakeSource(&halfSecond, child);
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(&quarterSecond, 1.0f);
    ASSERT_EQ(audio->PlayingCount(), 2u);

    // The loop would never end and the one-shot has 16 frames to run, so a count of 0 after a
    // single frame can only come from the silencing action.
    GetParam().silence(*parent, *child, *source);
    Frames(1);
    EXPECT_EQ(audio->PlayingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    ChildSource, Silencing,
    ::testing::Values(SilencingCase{"ObjectDeactivated", [](GameObject&, GameObject& child,
                                                            AudioSource&) { child.SetActive(false); }},
                      SilencingCase{"ParentDeactivated", [](GameObject& parent, GameObject&,
                                                            AudioSource&) { parent.SetActive(false); }},
                      SilencingCase{"SourceDisabled",
                                    [](GameObject&, GameObject&, AudioSource& s) { s.SetEnabled(false); }},
                      SilencingCase{"ObjectDestroyed",
                                    [](GameObject&, GameObject& child, AudioSource&) { Destroy(&child); }},
                      SilencingCase{"ParentDestroyed",
                                    [](GameObject& parent, GameObject&, AudioSource&) { Destroy(&parent); }},
                      SilencingCase{"SourceDestroyed",
                                    [](GameObject&, GameObject&, AudioSource& s) { Destroy(&s); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioSourceTest, AnInactiveOrDisabledSourceRefusesToPlay) {
    GameObject* object = engine.GetScene().CreateObject("Hidden");
    AudioSource* source = MakeSource(&halfSecond, object);
    object->SetActive(false);
    source->Play();
    source->PlayOneShot(&quarterSecond, 1.0f);
    // A refused Play is not kept for later: activating the object again must not start the sound.
    // The source is then disabled to try the second reason for refusal, and the one count at the
    // end covers both.
    object->SetActive(true);
    source->SetEnabled(false);
    source->Play();
    EXPECT_EQ(audio->PlayingCount(), 0u);
}

// ---- The listener's volume ----

struct LoudnessCase {
    const char* name;
    float listener;
    float sourceVolume;
    float oneShotScale;  // negative: play the clip itself
    // The expected product of the listener's volume, the source's volume limited to 0..1, and the
    // one-shot scale if there is one. A source volume of 3 counts as 1, and 0.5 with a scale of
    // 0.5 gives 0.25.
    float heard;
};
void PrintTo(const LoudnessCase& c, std::ostream* os) {
    *os << c.name;
}

class Loudness : public AudioSourceTest, public ::testing::WithParamInterface<LoudnessCase> {};

// No frame runs between starting the sound and reading its volume, so the volume must be right at
// the start and not only after an update.
TEST_P(Loudness, EverySoundIsScaledByTheListenerFromItsFirstSample) {
    const LoudnessCase& c = GetParam();
    AudioListener::SetVolume(c.listener);
    AudioSource* source = MakeSource(&halfSecond);
    source->SetVolume(c.sourceVolume);
    VoiceId voice = 0;
    if (c.oneShotScale < 0) {
        source->Play();
        EXPECT_FLOAT_EQ(source->EffectiveVolume(), c.heard);
    } else {
        // Going to the service directly gives back the voice's id, which is needed to read that
        // voice's volume. If the voice is unknown, the fallback of -1 matches no expected value,
        // since those are all 0 or more.
        voice = audio->Play(quarterSecond, source, c.oneShotScale, false, 1.0f);
        EXPECT_FLOAT_EQ(audio->VoiceVolume(voice).value_or(-1.0f), c.heard);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Loudness,
    ::testing::Values(LoudnessCase{"FullVolume", 1.0f, 1.0f, -1.0f, 1.0f},
                      LoudnessCase{"SoundSwitchedOff", 0.0f, 1.0f, -1.0f, 0.0f},
                      LoudnessCase{"SourceAtHalf", 1.0f, 0.5f, -1.0f, 0.5f},
                      LoudnessCase{"SourceVolumeAboveOneIsFull", 1.0f, 3.0f, -1.0f, 1.0f},
                      LoudnessCase{"NegativeSourceVolumeIsSilence", 1.0f, -1.0f, -1.0f, 0.0f},
                      LoudnessCase{"OneShotScaledBySource", 1.0f, 0.5f, 0.5f, 0.25f},
                      LoudnessCase{"OneShotSwitchedOff", 0.0f, 1.0f, 1.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioSourceTest, TheSoundSwitchReachesSoundsAlreadyPlaying) {
    AudioSource* music = MakeSource(&halfSecond);
    music->SetLoop(true);
    music->SetVolume(0.5f);
    music->Play();

    AudioListener::SetVolume(0.0f);
    // A frame runs after each change because a sound that already plays takes up the new volume
    // during the update. The loop makes sure the sound cannot end in the meantime.
    Frames(1);
    EXPECT_TRUE(music->IsPlaying()) << "switching the sound off silences, it does not stop";
    EXPECT_FLOAT_EQ(music->EffectiveVolume(), 0.0f);

    AudioListener::SetVolume(1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(music->EffectiveVolume(), 0.5f);

    music->SetVolume(0.25f);
    Frames(1);
    EXPECT_FLOAT_EQ(music->EffectiveVolume(), 0.25f);
}

TEST_F(AudioSourceTest, TheSoundSwitchReachesClipsPlayedAtAPoint) {
    AudioListener::SetVolume(1.0f);
    // With no source, only the listener and the scale of 0.5 set the volume. Two frames pass in
    // all, far fewer than the clip's 32, so the voice still exists at both readings.
    const VoiceId voice = audio->Play(halfSecond, nullptr, 0.5f, false, 1.0f);
    AudioListener::SetVolume(0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(audio->VoiceVolume(voice).value_or(-1.0f), 0.0f);
    AudioListener::SetVolume(1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(audio->VoiceVolume(voice).value_or(-1.0f), 0.5f);
}

// ---- Without a sound service ----

TEST(AudioSourceWithoutService, EverythingIsANoOp) {
    RegisterAudioTypes();
    AudioClip clip{"beep", Tone(0.5)};
    AudioSource::PlayClipAtPoint(&clip, {0, 0, 0}, 1.0f);  // not even an engine
    Engine engine(Clock::Fixed(kFrame));
    GameObject* object = engine.GetScene().CreateObject("Speaker");
    auto* source = object->AddComponent<AudioSource>();
    source->SetClip(&clip);
    source->SetPlayOnAwake(true);
    source->Play();
    source->PlayOneShot(&clip, 1.0f);
    source->Pause();
    source->UnPause();
    AudioSource::PlayClipAtPoint(&clip, {0, 0, 0}, 1.0f);
    engine.RunFrame();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.0f);
    // With play-on-awake set, switching the object off and on goes through the automatic start as
    // well, which must also cope with the missing service.
    object->SetActive(false);
    object->SetActive(true);
    source->Stop();
}

// ---- From scene data ----

class AudioSceneTest : public AudioSourceTest {
protected:
    AudioSceneTest() {
        // The process id and the test's name keep the folders apart when several test processes
        // run at once.
        root = std::filesystem::temp_directory_path() /
               ("ardo-audio-scene-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "sounds");
        Write("sounds/beep.json", R"({"voices": [{"wave": "sine", "freq": "A4", "length": 0.2}]})");
    }
    // The folder goes first, then the loader, and only then the base fixture's engine, whose scene
    // the loader was given.
    ~AudioSceneTest() override { std::filesystem::remove_all(root); }

    // The stream is a temporary, so the file is written out and closed by the end of the
    // statement, before a loader can read it.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(root / relative) << text;
    }
    // Takes one or more JSON objects separated by commas and places them in the scene's array. The
    // loader stays alive as a member until the test ends or another Load replaces it.
    void Load(const std::string& objects) {
        Write("scenes/test.scene.json", R"({"objects": [)" + objects + "]}");
        loader = std::make_unique<ContentLoader>(engine.GetScene(), root.string());
        loader->LoadScene((root / "scenes/test.scene.json").string());
    }
    AudioSource* SourceOf(const std::string& name) {
        // The second argument makes the search include inactive objects, which the "Later" object
        // below depends on.
        GameObject* o = engine.GetScene().Find(name, true);
        return o ? o->GetComponent<AudioSource>() : nullptr;
    }

    std::filesystem::path root;
    std::unique_ptr<ContentLoader> loader;
};

TEST_F(AudioSceneTest, PlayOnAwakeStartsWithTheSceneAndOnEveryEnable) {
    Load(R"(
        {"name": "Music", "components": [{"type": "AudioSource", "m_Clip": "sounds/beep.json",
                                          "m_Loop": true, "m_PlayOnAwake": true, "m_Volume": 0.4}]},
        {"name": "Later", "active": false,
         "components": [{"type": "AudioSource", "m_Clip": "sounds/beep.json", "m_PlayOnAwake": true}]},
        {"name": "Quiet", "components": [{"type": "AudioSource", "m_Clip": "sounds/beep.json"}]})");
    AudioSource* music = SourceOf("Music");
    AudioSource* later = SourceOf("Later");
    AudioSource* quiet = SourceOf("Quiet");
    ASSERT_TRUE(music && later && quiet);
    EXPECT_EQ(music->Clip()->Name(), "sounds/beep.json");
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FLOAT_EQ(music->EffectiveVolume(), 0.4f);
    EXPECT_FALSE(later->IsPlaying());
    EXPECT_FALSE(quiet->IsPlaying());

    later->gameObject().SetActive(true);
    // No frame runs between activation and this check, so play-on-awake starts the sound within
    // SetActive itself.
    EXPECT_TRUE(later->IsPlaying());
    // 64 frames are one second, well past the beep's 0.2 s, so the sound has ended by itself
    // before the object is switched off and on again.
    Frames(64);
    EXPECT_FALSE(later->IsPlaying());
    later->gameObject().SetActive(false);
    later->gameObject().SetActive(true);
    EXPECT_TRUE(later->IsPlaying()) << "re-enabled, it plays again";
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(AudioSceneTest, ScriptsAndWiringReachTheOperationsByName) {
    Load(R"({"name": "Jumper", "components": [{"type": "AudioSource", "m_Clip": "sounds/beep.json"}]})");
    AudioSource* source = SourceOf("Jumper");
    ASSERT_TRUE(source);
    std::string error;
    ASSERT_TRUE(TypeRegistry::Global().Invoke(*source, "Play", {}, error)) << error;
    EXPECT_TRUE(source->IsPlaying());
    // The clip is cast to its Object base because that is the pointer type handed to the Variant.
    const Variant shot[] = {Variant(static_cast<Object*>(&quarterSecond)), Variant(0.5f)};
    ASSERT_TRUE(TypeRegistry::Global().Invoke(*source, "PlayOneShot", shot, error)) << error;
    EXPECT_EQ(audio->PlayingCount(), 2u);
    ASSERT_TRUE(TypeRegistry::Global().Invoke(*source, "Stop", {}, error)) << error;
    EXPECT_EQ(audio->PlayingCount(), 0u);
}

TEST_F(AudioSceneTest, ASceneThatFailsToLoadLeavesNothingPlaying) {
    // Only beep.json was written, so the second object's clip cannot be found. The first object is
    // valid and loops, so it would be counted for good if the failed load left it behind.
    EXPECT_THROW(Load(R"(
        {"name": "Music", "components": [{"type": "AudioSource", "m_Clip": "sounds/beep.json",
                                          "m_Loop": true, "m_PlayOnAwake": true}]},
        {"name": "Broken", "components": [{"type": "AudioSource", "m_Clip": "sounds/missing.json"}]})"),
                 LoadError);
    Frames(1);
    EXPECT_EQ(audio->PlayingCount(), 0u);
}

}  // namespace
}  // namespace platform
