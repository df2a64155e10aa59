// The sound device path: falling back to silence, and the mixer on SDL's dummy and disk drivers.
#include "support/scoped_env.hpp"
#include "platform/audio/audio_service.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/listener.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;
using test::ScopedEnv;

class ScopedLog {
public:
    ScopedLog() : m_previous(SetLogSink(sink)) {}
    ~ScopedLog() { SetLogSink(m_previous); }
    ScopedLog(const ScopedLog&) = delete;
    ScopedLog& operator=(const ScopedLog&) = delete;

    std::shared_ptr<MemoryLogSink> sink = std::make_shared<MemoryLogSink>();

private:
    std::shared_ptr<LogSink> m_previous;
};

PcmBuffer Tone(double seconds, int sampleRate = 22050) {
    PcmBuffer pcm;
    pcm.sampleRate = sampleRate;
    pcm.channels = 1;
    pcm.samples.resize(static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] = (i / 25) % 2 ? 12000 : -12000;
    return pcm;
}

/// Waits real time, as the device plays in real time, until `done` or a generous limit.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 5000ms) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

/// The log's lines but those ALSA writes itself.
std::vector<std::string> OurLines(const MemoryLogSink& sink) {
    std::vector<std::string> lines = sink.Lines();
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("ALSA: "); });
    return lines;
}

AudioSource* MakeSource(Engine& engine, AudioClip& clip) {
    auto* source = engine.GetScene().CreateObject("Speaker")->AddComponent<AudioSource>();
    source->SetClip(&clip);
    return source;
}

// ---- No device ----

struct FailureCase {
    const char* name;
    const char* driver;  // none: SDL picks, as on a player's machine
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DeviceFailure, FallsBackToSilenceThatKeepsTimeWithOneLogLine) {
    ScopedEnv driver("SDL_AUDIODRIVER", GetParam().driver);
    ScopedLog log;
    AudioClip clip{"beep", Tone(0.5, 8000)};
    Engine engine(Clock::Fixed(1.0 / 64.0));
    AudioService& audio = engine.AddService(std::make_unique<AudioService>(AudioService::Mode::Device));
    if (!audio.IsSilent()) GTEST_SKIP() << "this machine has a working sound device";

    // The sound library's own complaints come to the log too (and not to standard error), as lines of
    // their own; of ours there is one.
    const auto lines = OurLines(*log.sink);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Sound is off: ")) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("Sound is off: ").size()) << "the reason is missing";
    EXPECT_EQ(audio.BackendName(), "silent");

    engine.RunFrame();
    AudioSource* source = MakeSource(engine, clip);
    source->Play();
    for (int i = 0; i < 31; ++i) engine.RunFrame();
    EXPECT_TRUE(source->IsPlaying());
    engine.RunFrame();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(OurLines(*log.sink).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DeviceFailure,
                         ::testing::Values(FailureCase{"UnknownDriverName", "no-such-driver"},
                                           FailureCase{"AlsaWithoutASoundCard", "alsa"},
                                           FailureCase{"NoDriverNamed", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SilentMode, NeverTouchesTheDevice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    ScopedLog log;
    AudioService audio(AudioService::Mode::Silent);
    EXPECT_TRUE(audio.IsSilent());
    EXPECT_TRUE(log.sink->Lines().empty());
}

// The running engine's service is remembered between asks: an engine made where a finished one
// was must find its own (or none), never the one that went with the old engine.
TEST(SilentMode, TheCurrentServiceIsTheRunningEnginesOwn) {
    std::optional<Engine> engine;
    engine.emplace(Clock::Fixed(1.0 / 60.0));
    AudioService* first = &engine->AddService(std::make_unique<AudioService>(AudioService::Mode::Silent));
    EXPECT_EQ(AudioService::Current(), first);
    EXPECT_EQ(AudioService::Current(), first) << "asked again";
    engine.reset();
    engine.emplace(Clock::Fixed(1.0 / 60.0));  // most likely at the very same address
    EXPECT_EQ(AudioService::Current(), nullptr) << "an engine without sound has no service";
    AudioService* second = &engine->AddService(std::make_unique<AudioService>(AudioService::Mode::Silent));
    EXPECT_EQ(AudioService::Current(), second) << "a service added later is found";
    engine.reset();
    EXPECT_EQ(AudioService::Current(), nullptr);
}

// ---- The mixer, on the dummy driver: real timing, no sound ----

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.emplace(Clock::Fixed(1.0 / 60.0));
        audio = &engine->AddService(std::make_unique<AudioService>(AudioService::Mode::Device));
        if (audio->IsSilent()) GTEST_SKIP() << "SDL's dummy audio driver is not available";
        engine->RunFrame();
    }
    void TearDown() override {
        engine.reset();
        AudioListener::SetVolume(1.0f);
    }

    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    ScopedLog log;
    // Declared before the engine so that they outlive the device: freeing chunks after it closed must
    // be safe.
    // Short, as the device plays in real time, yet several device buffers (about 23 ms each) long.
    AudioClip blip{"blip", Tone(0.15)};
    AudioClip hum{"hum", Tone(0.12, 44100)};
    std::optional<Engine> engine;
    AudioService* audio = nullptr;
};

TEST_F(MixerTest, AClipPlaysForItsLengthInRealTimeAndALoopGoesOn) {
    EXPECT_EQ(audio->BackendName(), "mixer");
    EXPECT_TRUE(log.sink->Lines().empty());
    AudioSource* effect = MakeSource(*engine, blip);
    AudioSource* music = MakeSource(*engine, hum);
    music->SetLoop(true);
    const auto start = std::chrono::steady_clock::now();
    effect->Play();
    music->Play();
    EXPECT_TRUE(effect->IsPlaying());
    ASSERT_TRUE(WaitFor([&] { return !effect->IsPlaying(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms) << "a 150 ms clip ended far too early";
    std::this_thread::sleep_for(50ms);  // with the effect's 150 ms, past the end of the music's first pass
    EXPECT_TRUE(music->IsPlaying());
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(audio->PlayingCount(), 0u);
}

TEST_F(MixerTest, TheChannelVolumeFollowsTheSourceAndTheListener) {
    AudioSource* music = MakeSource(*engine, hum);
    music->SetLoop(true);
    music->SetVolume(0.5f);
    AudioListener::SetVolume(0.0f);
    music->Play();
    EXPECT_FLOAT_EQ(music->EffectiveVolume(), 0.0f) << "it must start silent, not be silenced a frame later";
    AudioListener::SetVolume(1.0f);
    engine->RunFrame();
    EXPECT_NEAR(music->EffectiveVolume(), 0.5f, 1.0f / 128.0f);
    music->SetVolume(1.0f);
    engine->RunFrame();
    EXPECT_FLOAT_EQ(music->EffectiveVolume(), 1.0f);
}

TEST_F(MixerTest, PauseHoldsTheChannel) {
    // Long enough that a freshly opened device, which may mix a few buffers at once, cannot finish it
    // before the pause lands.
    AudioClip tone{"tone", Tone(1.0)};
    AudioSource* effect = MakeSource(*engine, tone);
    effect->Play();
    effect->Pause();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(effect->IsPaused());
    effect->UnPause();
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_TRUE(WaitFor([&] { return !effect->IsPlaying(); }));
}

TEST_F(MixerTest, AShowerOfEffectsNeverCutsTheMusic) {
    AudioSource* music = MakeSource(*engine, hum);
    music->SetLoop(true);
    music->Play();
    AudioSource* coins = MakeSource(*engine, blip);
    for (int i = 0; i < 100; ++i) coins->PlayOneShot(&blip, 1.0f);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_GE(audio->PlayingCount(), 2u);
    EXPECT_LE(audio->PlayingCount(), 64u);
}

TEST_F(MixerTest, PitchedPlaysOfOneClipShareItAndEndSooner) {
    AudioSource* slow = MakeSource(*engine, hum);
    AudioSource* fast = MakeSource(*engine, hum);
    slow->SetPitch(0.5f);
    fast->SetPitch(2.0f);
    slow->Play();
    fast->Play();
    ASSERT_TRUE(WaitFor([&] { return !fast->IsPlaying(); }));
    EXPECT_TRUE(slow->IsPlaying()) << "a clip at half pitch plays twice as long";
    EXPECT_TRUE(WaitFor([&] { return !slow->IsPlaying(); }));
}

TEST_F(MixerTest, ASecondDeviceServiceFallsBackToSilence) {
    AudioService second(AudioService::Mode::Device);
    EXPECT_TRUE(second.IsSilent());
    EXPECT_EQ(log.sink->Lines().size(), 1u);
}

// ---- The mixer, on the disk driver: what was really heard ----

/// Plays `clip` through the device, with the listener at `before` and then at `after` once it has
/// played a while, and returns the device's output.
std::vector<int16_t> RecordThroughDisk(const std::filesystem::path& file, AudioClip& clip, float before,
                                       float after, bool& skipped) {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", file.c_str());
    ScopedLog log;
    {
        Engine engine(Clock::Fixed(1.0 / 60.0));
        AudioService& audio = engine.AddService(std::make_unique<AudioService>(AudioService::Mode::Device));
        skipped = audio.IsSilent();
        if (skipped) return {};
        AudioListener::SetVolume(before);
        AudioSource* source = MakeSource(engine, clip);
        source->SetLoop(true);
        source->Play();
        std::this_thread::sleep_for(150ms);
        AudioListener::SetVolume(after);
        engine.RunFrame();
        std::this_thread::sleep_for(200ms);
    }  // closing the device finishes the file
    AudioListener::SetVolume(1.0f);
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

bool Silent(const std::vector<int16_t>& samples, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < samples.size(); ++i)
        if (samples[i] != 0) return false;
    return true;
}

struct HeardCase {
    const char* name;
    float before;
    float after;
};
void PrintTo(const HeardCase& c, std::ostream* os) {
    *os << c.name;
}

class DiskRecording : public ::testing::TestWithParam<HeardCase> {};

TEST_P(DiskRecording, TheListenerVolumeIsWhatTheDeviceGets) {
    const HeardCase& c = GetParam();
    const auto file = std::filesystem::temp_directory_path() /
                      ("ardo-audio-" + std::to_string(::getpid()) + "-" + c.name + ".raw");
    AudioClip clip{"hum", Tone(0.1)};
    bool skipped = false;
    const std::vector<int16_t> samples = RecordThroughDisk(file, clip, c.before, c.after, skipped);
    std::filesystem::remove(file);
    if (skipped) GTEST_SKIP() << "SDL's disk audio driver is not available";

    // 44100 Hz stereo: about 0.35 s was written; compare the first and the last twentieth of a second.
    const std::size_t twentieth = 2205 * 2;
    ASSERT_GE(samples.size(), 4 * twentieth);
    EXPECT_EQ(Silent(samples, 0, twentieth), c.before == 0.0f);
    EXPECT_EQ(Silent(samples, samples.size() - twentieth, samples.size()), c.after == 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Switch, DiskRecording,
                         ::testing::Values(HeardCase{"On", 1.0f, 1.0f}, HeardCase{"Off", 0.0f, 0.0f},
                                           HeardCase{"SwitchedOffWhilePlaying", 1.0f, 0.0f},
                                           HeardCase{"SwitchedOnWhilePlaying", 0.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
