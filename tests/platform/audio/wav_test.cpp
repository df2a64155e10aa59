/*
 * Exercises SaveWav and LoadWav through real files in the test temp directory. Small byte builders
 * assemble WAV images in memory: FmtChunk and Chunk make complete chunks, Riff wraps them in the
 * container, and the fixture's Write puts the bytes on disk for LoadWav to open by path. Damaged
 * inputs come from the same builders and are then cut short, reordered or patched at fixed
 * offsets, so those offsets depend on the builders' layout. Both functions report failure through
 * an error string, which the tests check along with the result.
 */
#include "platform/audio/wav.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <vector>

namespace platform {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using Bytes = std::vector<unsigned char>;

// Writes the low byte first whatever the host's byte order, and drops any bits above the
// sixteenth: 0x1234 becomes 34 12.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
// Low half first, so all four bytes come out little-endian: 8000, which is 0x1F40, becomes 40 1F
// 00 00.
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Copies exactly four characters without a terminator, so a shorter tag needs its padding spaces,
// as in "fmt ".
void PutTag(Bytes& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// The tests fill this by position, as in {3, 1, 8000, 32}, so reordering the fields would silently
// change what those files contain.
struct FmtFields {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    int blockAlign = -1;  // worked out from the other fields when negative
};

// Always 24 bytes: an 8-byte chunk header and a 16-byte body. Tests that patch or extend the
// result count on that.
Bytes FmtChunk(const FmtFields& f) {
    Bytes b;
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, f.tag);
    Put16(b, f.channels);
    Put32(b, f.rate);
    // Multiplies before dividing, so 16-bit stereo gives 2 * 16 / 8 = 4 and 24-bit mono gives 3.
    // Four-bit mono rounds down to 0, which also makes the byte rate 0.
    const uint32_t align = f.blockAlign >= 0 ? static_cast<uint32_t>(f.blockAlign) : f.channels * f.bits / 8u;
    Put32(b, f.rate * align);
    Put16(b, align);
    Put16(b, f.bits);
    return b;
}

Bytes Chunk(const char* tag, const Bytes& body) {
    Bytes b;
    PutTag(b, tag);
    Put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    // The padding byte keeps the next chunk on an even offset but is left out of the size field: a
    // 3-byte body takes 12 bytes in the file and still declares 3.
    if (body.size() % 2) b.push_back(0);
    return b;
}

// The size field covers "WAVE" and the chunks but not the 8 bytes before them, so an empty list
// gives a 12-byte file that declares 4.
Bytes Riff(std::initializer_list<Bytes> chunks) {
    Bytes inner;
    PutTag(inner, "WAVE");
    for (const Bytes& c : chunks) inner.insert(inner.end(), c.begin(), c.end());
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, static_cast<uint32_t>(inner.size()));
    b.insert(b.end(), inner.begin(), inner.end());
    return b;
}

Bytes Floats(std::initializer_list<float> values) {
    Bytes b;
    for (const float v : values) {
        uint32_t raw = 0;
        // Copies the bit pattern; a plain conversion to an integer would turn 0.5 into 0.
        std::memcpy(&raw, &v, sizeof raw);
        Put32(b, raw);
    }
    return b;
}

class WavFileTest : public ::testing::Test {
protected:
    // The running test's name is part of the path, which keeps tests of this fixture out of each
    // other's files. Cases within one test share a path when they use the same name.
    std::string PathFor(const std::string& name) const {
        return (std::filesystem::path(::testing::TempDir()) /
                (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name))
            .string();
    }
    // The stream is closed when this returns, so the bytes are flushed before the caller opens the
    // path.
    std::string Write(const Bytes& bytes, const std::string& name = "in.wav") const {
        const std::string path = PathFor(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

TEST_F(WavFileTest, SavedBuffersLoadBackUnchanged) {
    struct Case {
        const char* name;
        PcmBuffer pcm;
    };
    const std::vector<Case> cases = {
        {"mono", {44100, 1, {0, 1, -1, 32767, -32768, 1234, -4321}}},
        {"stereo", {22050, 2, {100, -100, 32767, -32768, 0, 7}}},
        {"odd rate, one frame", {11025, 1, {42}}},
        {"empty", {48000, 2, {}}},
    };
    // Every case saves to the same path, so SaveWav must replace the whole file; samples left over
    // from a longer case would show up in the shorter one after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::string path = PathFor("roundtrip.wav");
        ASSERT_TRUE(SaveWav(path, c.pcm, error)) << error;
        const auto loaded = LoadWav(path, error);
        ASSERT_TRUE(loaded) << error;
        EXPECT_EQ(loaded->sampleRate, c.pcm.sampleRate);
        EXPECT_EQ(loaded->channels, c.pcm.channels);
        EXPECT_EQ(loaded->samples, c.pcm.samples);
    }
}

TEST_F(WavFileTest, DecodesEachSampleFormatToSixteenBits) {
    struct Case {
        const char* name;
        Bytes file;
        // The channel count after loading, not the one in the file: two 8-byte frames of four
        // channels come back as two stereo frames, four samples in all.
        int channels;
        // These match scaling by 32767 and truncating, not a bit shift: half scale gives 16383,
        // the 8-bit value 255 gives 127 / 128 * 32767 = 32511, and a 24-bit -1 gives 0. Full
        // negative scale is the exception at -32768.
        std::vector<int16_t> expected;
    };
    Bytes extensible = FmtChunk({0xFFFE, 1, 8000, 16});
    // Offset 4 is the low byte of the size field, just after the tag. The extension must be
    // appended as well, or the declared size would run into the next chunk.
    extensible[4] = 40;  // fmt size: 16 plus the 24-byte extension
    // cbSize 22, 16 valid bits, no channel mask, then the PCM sub-format GUID.
    const Bytes extension = {22, 0, 16, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                             0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    extensible.insert(extensible.end(), extension.begin(), extension.end());

    // The values are SDL's conversions to 16 bits.
    const std::vector<Case> cases = {
        {"8-bit is unsigned around 128",
         Riff({FmtChunk({1, 1, 8000, 8}), Chunk("data", {0, 128, 255})}),
         1,
         {-32768, 0, 32511}},
        {"24-bit is brought down to sixteen bits",
         Riff({FmtChunk({1, 1, 8000, 24}), Chunk("data", {0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF})}),
         1,
         {16383, 0}},
        {"float is clamped",
         Riff({FmtChunk({3, 1, 8000, 32}), Chunk("data", Floats({-1.0f, 0.0f, 0.5f, 2.0f}))}),
         1,
         {-32768, 0, 16383, 32767}},
        {"extensible wrapping PCM",
         Riff({extensible, Chunk("data", {0x34, 0x12, 0xFF, 0xFF})}),
         1,
         {0x1234, -1}},
        {"unknown chunks are skipped, odd ones by their padding",
         Riff({Chunk("LIST", {1, 2, 3}), FmtChunk({1, 2, 8000, 16}), Chunk("junk", {9}),
               Chunk("data", {1, 0, 2, 0})}),
         2,
         {1, 2}},
        {"more than two channels are folded to stereo",
         Riff({FmtChunk({1, 4, 8000, 16}), Chunk("data", Bytes(8 * 2, 0))}),
         2,
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto pcm = LoadWav(Write(c.file), error);
        ASSERT_TRUE(pcm) << error;
        EXPECT_EQ(pcm->sampleRate, 8000);
        EXPECT_EQ(pcm->channels, c.channels);
        EXPECT_EQ(pcm->samples, c.expected);
    }
}

TEST_F(WavFileTest, RefusesBadFilesWithOneMessage) {
    const Bytes data = Chunk("data", {0, 0, 0, 0});
    // The size field truthfully says 4, so the short body itself is the fault, not a mismatch
    // between size and contents.
    Bytes shortFmt = Chunk("fmt ", {1, 0, 1, 0});
    Bytes claimsTooMuch = Riff({FmtChunk({}), data});
    // The data chunk is the last 12 bytes: tag, size, then a 4-byte body. Its size field therefore
    // spans size() - 8 to size() - 5, and the patch turns 4 into 0x7F0000FF.
    claimsTooMuch[claimsTooMuch.size() - 8] = 0xFF;  // data size low byte
    claimsTooMuch[claimsTooMuch.size() - 5] = 0x7F;  // and high byte: far past the end
    struct Case {
        const char* name;
        Bytes file;
    };
    const std::vector<Case> cases = {
        {"empty file", {}},
        {"not RIFF", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"RIFF but not WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
        {"chunk size past the end", claimsTooMuch},
        {"fmt too short", Riff({shortFmt, data})},
        {"ADPCM without its fields", Riff({FmtChunk({2, 1, 8000, 4}), data})},
        {"data not a whole number of 24-bit samples", Riff({FmtChunk({1, 1, 8000, 24}), data})},
        {"zero rate", Riff({FmtChunk({1, 1, 0, 16}), data})},
        {"data before fmt", Riff({data, FmtChunk({})})},
        {"no data", Riff({FmtChunk({})})},
        {"no fmt", Riff({Chunk("LIST", {})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::string path = Write(c.file);
        EXPECT_FALSE(LoadWav(path, error));
        EXPECT_THAT(error, StartsWith(path + ": not a WAV file that can be played ("));
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }

    std::string error;
    EXPECT_FALSE(LoadWav(PathFor("missing.wav"), error));
    EXPECT_THAT(error, HasSubstr("cannot open"));
}

TEST_F(WavFileTest, EveryTruncationOfAGoodFileIsRefused) {
    // The file is 12 + 24 + 72 = 108 bytes. The even data size matters: with a padding byte at the
    // end, the longest truncation would lose no sample data.
    const Bytes good = Riff({FmtChunk({1, 2, 8000, 16}), Chunk("data", Bytes(64, 7))});
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        std::string error;
        EXPECT_FALSE(
            LoadWav(Write(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))), error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(WavFileTest, GarbageAfterTheHeaderNeverCrashes) {
    // The fixed seed makes every run try the same 300 files, so a failing round can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        Bytes file = Riff({});
        const std::size_t extra = random() % 96;
        for (std::size_t i = 0; i < extra; ++i) file.push_back(static_cast<unsigned char>(random()));
        // Now and then a real fmt chunk, so the garbage also reaches the data reader.
        if (round % 3 == 0) {
            const Bytes fmt = FmtChunk({1, 1, 8000, 16});
            // Offset 12 is just past "WAVE", so the inserted chunk comes first and the garbage
            // follows it.
            file.insert(file.begin() + 12, fmt.begin(), fmt.end());
        }
        std::string error;
        const auto pcm = LoadWav(Write(file), error);
        // Garbage may happen to form a playable file, so either outcome passes, but a refusal must
        // come with a message.
        EXPECT_TRUE(pcm || !error.empty());
    }
}

TEST_F(WavFileTest, SaveRefusesMalformedBuffersAndUnwritablePaths) {
    struct Case {
        const char* name;
        PcmBuffer pcm;
        std::string path;
        const char* message;
    };
    // The cases with a bad buffer use this ordinary path, so their refusal has to come from the
    // buffer; the missing folder case does the reverse.
    const std::string good = PathFor("out.wav");
    const std::vector<Case> cases = {
        {"three channels", {8000, 3, {0, 0, 0}}, good, "3 channels"},
        {"no channels", {8000, 0, {}}, good, "0 channels"},
        {"zero rate", {0, 1, {0}}, good, "sample rate 0"},
        {"partial frame", {8000, 2, {0, 0, 0}}, good, "whole number of frames"},
        {"missing folder", {8000, 1, {0}}, PathFor("no/such/dir/out.wav"), "cannot create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(SaveWav(c.path, c.pcm, error));
        EXPECT_THAT(error, StartsWith(c.path + ": "));
        EXPECT_THAT(error, HasSubstr(c.message));
    }
}

}  // namespace
}  // namespace platform
