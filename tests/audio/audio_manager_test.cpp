// The audio manager: which clip goes on which source, random and in-turn picks.
#include <gtest/gtest.h>

#include "audio/audio_manager.hpp"
#include "game/game_types.hpp"
#include "platform/app/platform_types.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/listener.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/random.hpp"
#include "platform/reflect/registry.hpp"
#include "support/set_fields.hpp"

namespace {

using Tolvane::AudioManager;

// The buffer holds seconds times the default sample rate of samples, each with the same value, so
// Tone(1.0) lasts one second. That is long enough for a source to count as playing when a test
// asks straight after starting it.
platform::PcmBuffer Tone(double seconds) {
    platform::PcmBuffer pcm;
    pcm.samples.assign(static_cast<std::size_t>(seconds * pcm.sampleRate), 1000);
    return pcm;
}

// Sets up a manager wired to six sources, plus a seventh, Runner, that no manager field points to.
// The manager is handed Runner as an argument, the way a character passes its own source for
// jumps, footsteps and landings.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RegisterPlatformTypes();
        Tolvane::RegisterGameTypes();
        engine.AddService(std::make_unique<platform::AudioService>(platform::AudioService::Mode::Silent));
        auto& scene = engine.GetScene();
        for (const char* name : {"music", "coinSound", "chest", "water", "spike", "land", "jump", "step0", "step1",
                                 "step2", "slam", "click"}) {
            // The scene owns the adopted clip. The map keeps a plain pointer under the clip's
            // name, so tests can compare what a source holds by identity.
            clips[name] = static_cast<platform::AudioClip*>(
                scene.Adopt(std::make_unique<platform::AudioClip>(name, Tone(1.0))));
        }
        // Sources, references and clips are wired inside the batch because the first test expects
        // the music to be playing after SetUp without a frame having run. The manager must find
        // its fields filled when it starts.
        scene.BeginBatch();
        auto* o = scene.CreateObject("Audio");
        for (const char* name : {"Music", "Sound", "Coin", "Die", "Mace", "UI", "Runner"}) {
            auto* source = scene.CreateObject(name, &o->transform())->AddComponent<platform::AudioSource>();
            sources[name] = source;
        }
        sources["Music"]->SetLoop(true);
        manager = o->AddComponent<AudioManager>();
        test::SetFields(*manager, {{"m_MusicAudioSource", "#Music"}, {"m_SoundAudioSource", "#Sound"},
                                   {"m_CoinAudioSource", "#Coin"}, {"m_DieAudioSource", "#Die"},
                                   {"m_MaceSlamAudioSource", "#Mace"}, {"m_UIAudioSource", "#UI"}});
        Clip("m_MusicClip", "music");
        Clip("m_CoinSound", "coinSound");
        Clip("m_ChestSound", "chest");
        Clip("m_SpikeSound", "spike");
        Clip("m_WaterSplashSound", "water");
        Clip("m_JumpSound", "jump");
        scene.EndBatch();
    }
    // The random script is shared by the whole process, so draws left over from one test would
    // otherwise be served to the next.
    void TearDown() override { platform::Random::ClearScript(); }
    // Clips are assets adopted by the scene; the test puts them into the manager's fields directly.
    void Clip(const char* field, const char* clip) {
        const auto* info = platform::TypeRegistry::Global().FindFor(*manager);
        const auto* f = info->FindField(field);
        // Field offsets count from the start of the complete object, and dynamic_cast to void*
        // gives exactly that address whatever base the pointer went through. The field must really
        // be a Ref to an AudioClip, since the reinterpret_cast checks nothing.
        auto* base = static_cast<char*>(dynamic_cast<void*>(manager));
        *reinterpret_cast<platform::Ref<platform::AudioClip>*>(base + f->offset) = clips[clip];
    }
    // The list counterpart of Clip: it replaces the whole vector in the field, so an empty names
    // list leaves the manager with no clips to pick from.
    void Clips(const char* field, std::vector<const char*> names) {
        const auto* info = platform::TypeRegistry::Global().FindFor(*manager);
        const auto* f = info->FindField(field);
        auto* base = static_cast<char*>(dynamic_cast<void*>(manager));
        auto& list = *reinterpret_cast<std::vector<platform::Ref<platform::AudioClip>>*>(base + f->offset);
        list.clear();
        for (const char* n : names) list.emplace_back(clips[n]);
    }

    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    std::map<std::string, platform::AudioClip*> clips;
    std::map<std::string, platform::AudioSource*> sources;
    AudioManager* manager = nullptr;
};

// Coin and chest share one source, spike and water another. Starting the second sound puts its
// clip in place of the first, which is why the checks look at the clip a source holds last.
TEST_F(AudioManagerTest, TheMusicStartsAtCreationAndSharedSourcesCutEachOtherOff) {
    EXPECT_EQ(AudioManager::Singleton(), manager);
    EXPECT_TRUE(sources["Music"]->IsPlaying());
    EXPECT_EQ(sources["Music"]->Clip(), clips["music"]);

    manager->PlayCoinSound({});
    manager->PlayChestSound({});
    EXPECT_EQ(sources["Coin"]->Clip(), clips["chest"]) << "only the chest sound plays on the coin source";
    EXPECT_TRUE(sources["Coin"]->IsPlaying());
    manager->PlaySpikeSound({});
    EXPECT_EQ(sources["Die"]->Clip(), clips["spike"]);
    manager->PlayWaterSplashSound({});
    EXPECT_EQ(sources["Die"]->Clip(), clips["water"]);

    // The listener volume is static, so it goes back to 1 at the end; left at 0 it would carry
    // over into later tests.
    platform::AudioListener::SetVolume(0);
    manager->PlayJumpSound(sources["Runner"]);
    EXPECT_TRUE(sources["Runner"]->IsPlaying()) << "muted sources still start";
    platform::AudioListener::SetVolume(1);
}

TEST_F(AudioManagerTest, FootstepsGoInTurnAndWrap) {
    Clips("m_FootstepSounds", {"step0", "step1", "step2"});
    std::vector<std::string> played;
    int index = 0;
    for (int i = 0; i < 5; ++i) {
        // The index belongs to the caller and is passed by reference: the call plays the clip at
        // the index and then moves it on. From 0 with three clips, five calls play 0, 1, 2, 0, 1
        // and leave 2.
        manager->PlayFootstepSound(sources["Runner"], index);
        played.push_back(sources["Runner"]->Clip()->DisplayName());
    }
    EXPECT_EQ(played, (std::vector<std::string>{"step0", "step1", "step2", "step0", "step1"}));
    EXPECT_EQ(index, 2);

    Clips("m_FootstepSounds", {});
    // Clears the clip left by the last footstep, so that a null clip afterwards proves the empty
    // list set nothing.
    sources["Runner"]->SetClip(nullptr);
    index = 2;
    manager->PlayFootstepSound(sources["Runner"], index);
    EXPECT_EQ(index, 2) << "no clips: nothing plays and the index stays";
    EXPECT_EQ(sources["Runner"]->Clip(), nullptr);
}

TEST_F(AudioManagerTest, RandomPicksDrawOnlyWhenThereIsSomethingToPick) {
    EXPECT_EQ(manager->GetRandomClip({}), nullptr);
    // SetUp gives the manager no grounded sounds, so the landing call must leave the scripted 0
    // alone. Value() then takes it, which shows that the script was untouched and also uses it up
    // before the next part.
    platform::Random::Script({0});
    manager->PlayGroundedSound(sources["Runner"]);
    EXPECT_EQ(platform::Random::Value(), 0.0f) << "an empty list draws nothing: the scripted draw is still there";

    Clips("m_GroundedSounds", {"land"});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(manager->GetRandomClip({clips["land"]}), clips["land"]);
    Clips("m_GroundedSounds", {"step0", "step1", "step2"});
    // The scripted number is used as the index itself: 2 picks the third of the three clips,
    // step2.
    platform::Random::Script({2});
    manager->PlayGroundedSound(sources["Runner"]);
    EXPECT_EQ(sources["Runner"]->Clip(), clips["step2"]);
}

}  // namespace
