/*
 * Checks how sound files become clips, from a file on disk through ContentLoader to an AudioClip.
 * Most tests write a small file into a temporary folder, load it by its relative path and look at
 * the clip or at the LoadError. A recipe is checked at load but turned into samples only when
 * Pcm() is first called, so tests that look at Ready() or the length must do so before they touch
 * the samples. The last test applies the same order to the recipes in the project's assets folder.
 */
#include "platform/audio/audio_clip.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/wav.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/reflect/loader.hpp"

#ifndef ARDO_SOURCE_DIR
#error "ARDO_SOURCE_DIR must name the project root"
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;

// Counts hits that do not overlap, going on after the end of each: "aa" in "aaaa" is found at 0
// and 2, which makes 2. The text looked for must not be empty, or the search would never move on.
std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

class SoundAssetTest : public ::testing::Test {
protected:
    SoundAssetTest() {
        // Has to come before the first load, which needs the audio types to be registered.
        RegisterAudioTypes();
        fs::create_directories(root / "sounds" / "music");
    }
    ~SoundAssetTest() override { fs::remove_all(root); }

    void Write(const std::string& relative, const std::string& bytes) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a test loads it. Binary mode keeps the bytes exactly as given.
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    AudioClip* Load(const std::string& relative) {
        // Null when the asset is not an AudioClip; a LoadError passes through to the test.
        return dynamic_cast<AudioClip*>(loader.LoadAsset(relative));
    }

    // The process id keeps test processes that run side by side out of each other's folder.
    // Declared before the loader, which is built from this path.
    fs::path root = fs::temp_directory_path() / ("ardo-sound-assets-" + std::to_string(::getpid()));
    Scene scene;
    ContentLoader loader{scene, root.string()};
};

TEST_F(SoundAssetTest, ARecipeIsSynthesisedIntoAClipNamedAsSceneDataNamesIt) {
    Write("sounds/music/blip.json",
          R"({"sampleRate": 22050, "voices": [{"wave": "square", "freq": "C5", "length": 0.1,
              "envelope": {"release": 0.02}}]})");
    AudioClip* clip = Load("sounds/music/blip.json");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "sounds/music/blip.json");
    EXPECT_EQ(clip->DisplayName(), clip->Name());
    EXPECT_EQ(clip->Pcm().sampleRate, 22050);
    // The 0.1 s of the voice plus its 0.02 s release.
    EXPECT_NEAR(clip->Length(), 0.12, 0.01);
    EXPECT_EQ(Load("sounds/music/blip.json"), clip) << "loaded once, shared after";
}

TEST_F(SoundAssetTest, ARecipeIsRenderedOnlyWhenItsSamplesAreFirstNeededItsLengthKnownBefore) {
    Write("sounds/blip.json", R"({"voices": [{"wave": "sine", "freq": 440, "length": 0.05}]})");
    AudioClip* clip = Load("sounds/blip.json");
    ASSERT_NE(clip, nullptr);
    // Checked before anything asks for samples, since the Pcm() call further down is what renders
    // the clip.
    EXPECT_FALSE(clip->Ready()) << "loading must not synthesise";
    const double length = clip->LengthExact();
    EXPECT_FALSE(clip->Ready()) << "the length is the recipe's, not the samples'";
    EXPECT_GT(length, 0.05);
    // The length known beforehand must agree with the rendered frames: seconds times sample rate,
    // rounded to the nearest whole frame.
    EXPECT_EQ(clip->Pcm().Frames(), static_cast<std::size_t>(std::lround(length * clip->Pcm().sampleRate)));
    EXPECT_TRUE(clip->Ready());
    EXPECT_DOUBLE_EQ(clip->LengthExact(), length);
}

TEST_F(SoundAssetTest, AWrongRecipeIsRefusedAtLoadThoughItIsRenderedOnlyWhenPlayed) {
    Write("sounds/typo.json", R"({"voices": [{"wave": "sqare", "freq": 440, "length": 0.1}]})");
    try {
        Load("sounds/typo.json");
        // Reached only if the load did not throw. The misspelt waveform must be reported at load,
        // with the file and the place in its JSON, not when the sound is first played.
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("sounds/typo.json: /voices/0/wave: unknown waveform 'sqare'"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(SoundAssetTest, AWavKeepsItsSamplesAndExactLength) {
    PcmBuffer pcm;
    pcm.sampleRate = 8000;
    pcm.channels = 2;
    // 1.5 s of stereo at 8000 Hz: 12000 frames of two samples, 24000 in all.
    pcm.samples.assign(8000 * 3 / 2 * 2, 0);
    // A pattern instead of silence, so that lost, shifted or swapped samples show in the
    // comparison. The remainder keeps values below 20000, inside the 16-bit range.
    for (std::size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] = static_cast<int16_t>(i * 37 % 20000);
    std::string error;
    ASSERT_TRUE(SaveWav((root / "sounds" / "splash.wav").string(), pcm, error)) << error;

    AudioClip* clip = Load("sounds/splash.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "sounds/splash.wav");
    EXPECT_DOUBLE_EQ(clip->LengthExact(), 1.5);
    EXPECT_EQ(clip->Pcm().channels, 2);
    EXPECT_EQ(clip->Pcm().samples, pcm.samples);
}

struct BrokenCase {
    const char* name;
    const char* file;
    // A std::string, not a C string, because the bytes may include zeros: the NotAWav case gives
    // its length of 16 so that the zeros in its header do not cut it short.
    std::string bytes;
    const char* says;  // besides the path
};
// GoogleTest finds this by its name and prints the case's name where it would otherwise dump the
// struct.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the one SoundAssetTest already has.
class BrokenSound : public SoundAssetTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSound, IsRefusedWithOneLineNamingTheFileOnce) {
    const BrokenCase& c = GetParam();
    Write(std::string("sounds/") + c.file, c.bytes);
    const std::string path = (root / "sounds" / c.file).string();
    try {
        loader.LoadAsset(std::string("sounds/") + c.file);
        FAIL() << "loaded a broken sound";
    } catch (const LoadError& e) {
        const std::string message = e.what();
        // Exactly once: neither left out nor put in front again by an outer layer when the inner
        // message already names the file.
        EXPECT_EQ(Occurrences(message, path), 1u) << message;
        EXPECT_TRUE(message.starts_with(path)) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // The search starts behind the path, because the path of theme.ogg itself contains ".ogg"
        // and would satisfy it.
        EXPECT_NE(message.find(c.says, path.size()), std::string::npos) << message;
    }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSound,
    ::testing::Values(BrokenCase{"NotJson", "cut.json", R"({"voices": [{"wave": )", ""},
                      BrokenCase{"NotAWav", "noise.wav", std::string("RIFF\x10\0\0\0WAVEjunk", 16), ""},
                      BrokenCase{"EmptyWav", "empty.wav", "", ""},
                      BrokenCase{"UnknownKind", "theme.ogg", "OggS", ".ogg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundAssetTest, AMissingFileIsALoadErrorNotACrash) {
    EXPECT_THROW(loader.LoadAsset("sounds/nowhere.json"), LoadError);
}

TEST(ShippedSounds, EveryRecipeOfTheGameLoadsAsAClip) {
    RegisterAudioTypes();
    Scene scene;
    ContentLoader loader(scene, std::string(ARDO_SOURCE_DIR) + "/assets");
    int recipes = 0;
    for (const auto& entry : fs::directory_iterator(std::string(ARDO_SOURCE_DIR) + "/assets/sounds")) {
        if (entry.path().extension() != ".json") continue;
        ++recipes;
        const std::string relative = "sounds/" + entry.path().filename().string();
        SCOPED_TRACE(relative);
        // Stays null if the load throws, so the clip check below ends the test instead of using a
        // missing asset.
        Object* asset = nullptr;
        EXPECT_NO_THROW(asset = loader.LoadAsset(relative));
        auto* clip = dynamic_cast<AudioClip*>(asset);
        ASSERT_NE(clip, nullptr);
        // Told before rendering, effects and loops of music alike: the length must be the samples' own
        // to the last one, or a silent run would time its voices apart from a run with sound.
        const double told = clip->LengthExact();
        EXPECT_GT(told, 0.0);
        EXPECT_FALSE(clip->Ready());
        // Pcm() renders here, after the length was taken and Ready() seen false. The comparison is
        // exact, with no tolerance.
        EXPECT_EQ(told, clip->Pcm().Seconds());
    }
    // With no recipes found the loop would check nothing and the test would pass.
    EXPECT_GT(recipes, 0);
}

}  // namespace
}  // namespace platform
