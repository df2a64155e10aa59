#include "platform/render/png.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace platform {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Rows of `stride` bytes; the padding after each row is filled with a marker that must never be written.
std::vector<uint8_t> Gradient(int width, int height, int stride) {
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height), 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>(y * stride + x * 4)];
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 0xff);
            p[3] = static_cast<uint8_t>(255 - (x + y) % 256);
        }
    }
    return pixels;
}

std::vector<uint8_t> Tight(const std::vector<uint8_t>& pixels, int width, int height, int stride) {
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        const auto row = pixels.begin() + y * stride;
        out.insert(out.end(), row, row + width * 4);
    }
    return out;
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

uint32_t U32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

std::vector<Chunk> Split(const std::vector<uint8_t>& png) {
    std::vector<Chunk> chunks;
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const uint32_t length = U32(&png[pos]);
        chunks.push_back(
            {std::string(png.begin() + static_cast<long>(pos) + 4, png.begin() + static_cast<long>(pos) + 8),
             std::vector<uint8_t>(png.begin() + static_cast<long>(pos) + 8,
                                  png.begin() + static_cast<long>(pos + 8 + length))});
        pos += 12 + length;
    }
    return chunks;
}

// Serialises chunks with correct CRCs, so a case can break exactly one thing.
std::vector<uint8_t> Join(const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const Chunk& c : chunks) {
        PutU32(out, static_cast<uint32_t>(c.data.size()));
        std::vector<uint8_t> typed = Bytes(c.type);
        typed.insert(typed.end(), c.data.begin(), c.data.end());
        out.insert(out.end(), typed.begin(), typed.end());
        PutU32(out, Crc32(typed));
    }
    return out;
}

// One final stored block; enough for the small images below.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    const auto len = static_cast<uint16_t>(raw.size());
    std::vector<uint8_t> z;
    z.reserve(raw.size() + 11);
    for (const int byte : {0x78, 0x01, 0x01, len & 0xff, len >> 8, ~len & 0xff, (~len >> 8) & 0xff}) {
        z.push_back(static_cast<uint8_t>(byte));
    }
    z.insert(z.end(), raw.begin(), raw.end());
    PutU32(z, Adler32(raw));
    return z;
}

// Filters rows the way another encoder might, to check the reader undoes each filter.
std::vector<uint8_t> Filter(const std::vector<uint8_t>& rgba, int width, int height, uint8_t filter) {
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> raw;
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        raw.push_back(filter);
        for (size_t x = 0; x < row; ++x) {
            const int a = x >= 4 ? rgba[y * row + x - 4] : 0;
            const int b = y > 0 ? rgba[(y - 1) * row + x] : 0;
            const int c = (x >= 4 && y > 0) ? rgba[(y - 1) * row + x - 4] : 0;
            const int p = a + b - c;
            const int paeth = (std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c)) ? a
                              : std::abs(p - b) <= std::abs(p - c)                                       ? b
                                                                                                         : c;
            const int predictor[] = {0, a, b, (a + b) / 2, paeth};
            raw.push_back(static_cast<uint8_t>(rgba[y * row + x] - predictor[filter]));
        }
    }
    return raw;
}

std::vector<uint8_t> Encode(int width, int height) {
    const std::vector<uint8_t> pixels = Gradient(width, height, width * 4);
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(EncodePng(width, height, pixels.data(), width * 4, png, error)) << error;
    return png;
}

TEST(PngChecksums, MatchPublishedCheckValuesAndChain) {
    EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(Adler32(Bytes("Wikipedia")), 0x11E60398u);
    EXPECT_EQ(Crc32(Bytes("6789"), Crc32(Bytes("12345"))), 0xCBF43926u);
    EXPECT_EQ(Adler32(Bytes("pedia"), Adler32(Bytes("Wiki"))), 0x11E60398u);

    // Long runs of 0xff are where a missed modulo overflows first.
    const std::vector<uint8_t> ones(100000, 0xff);
    uint64_t a = 1, b = 0;
    for (const uint8_t byte : ones) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Adler32(ones), static_cast<uint32_t>(b << 16 | a));
}

TEST(PngRoundTrip, ReadsBackExactlyWhatWasWritten) {
    const struct {
        int width, height, padding;
    } cases[] = {
        {1, 1, 0},
        {7, 5, 3},      // rows padded in memory
        {130, 130, 0},  // more than one 64 KiB stored block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const int stride = c.width * 4 + c.padding;
        const std::vector<uint8_t> pixels = Gradient(c.width, c.height, stride);
        const std::string path = testing::TempDir() + "/png_round_trip_" + std::to_string(c.width) + "x" +
                                 std::to_string(c.height) + ".png";
        std::string error;
        ASSERT_TRUE(WritePng(path, c.width, c.height, pixels.data(), stride, error)) << error;
        const std::optional<Image> image = ReadPng(path, error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->rgba, Tight(pixels, c.width, c.height, stride));
    }
}

TEST(PngRead, AcceptsOtherStoredEncodings) {
    // Every row filter, the image data split over two IDATs, and an ancillary chunk to skip. Few distinct
    // values make the Paeth predictor's ties common, and its tie-breaking order matters.
    const int width = 9, height = 7;
    std::vector<uint8_t> rgba(width * height * 4);
    uint32_t seed = 12345;
    for (uint8_t& byte : rgba) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>((seed >> 24) % 4 * 61);
    }
    const std::vector<Chunk> base = Split(Encode(width, height));
    for (uint8_t filter = 0; filter <= 4; ++filter) {
        SCOPED_TRACE(static_cast<int>(filter));
        const std::vector<uint8_t> z = StoredZlib(Filter(rgba, width, height, filter));
        const std::vector<Chunk> chunks = {base[0],
                                           {"tEXt", Bytes(std::string("Comment\0made by hand", 20))},
                                           {"IDAT", {z.begin(), z.begin() + 9}},
                                           {"IDAT", {z.begin() + 9, z.end()}},
                                           {"IEND", {}}};
        std::string error;
        const std::optional<Image> image = DecodePng(Join(chunks), error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->rgba, rgba);
    }
}

TEST(PngRead, RefusesBrokenAndUnsupportedFiles) {
    const std::vector<uint8_t> good = Encode(3, 2);
    const auto chunks = [&](const std::function<void(std::vector<Chunk>&)>& change) {
        std::vector<Chunk> c = Split(good);
        change(c);
        return Join(c);
    };
    const auto bytes = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    // Chunk 0 is IHDR, 1 is IDAT (zlib header, block header, LEN, NLEN, rows, Adler-32), 2 is IEND.
    const struct {
        const char* name;
        std::vector<uint8_t> png;
        const char* expected;
    } cases[] = {
        {"empty", {}, "not a PNG file"},
        {"bad signature", bytes([](auto& b) { b[1] = 'J'; }), "not a PNG file"},
        {"cut inside IDAT", bytes([](auto& b) { b.erase(b.begin() + 60, b.end()); }),
         "truncated PNG: chunk 'IDAT' runs past the end"},
        {"cut before IEND", bytes([](auto& b) { b.erase(b.end() - 12, b.end()); }), "truncated PNG: no IEND"},
        {"cut inside a chunk header", bytes([](auto& b) { b.erase(b.end() - 6, b.end()); }), "truncated PNG"},
        {"bad CRC", bytes([](auto& b) { b[50] ^= 0x10; }), "fails its CRC check"},
        {"impossible length", bytes([](auto& b) { b[33] = 0xff; }), "impossible length"},
        {"colour type 2", chunks([](auto& c) { c[0].data[9] = 2; }), "only 8-bit RGBA"},
        {"16 bits", chunks([](auto& c) { c[0].data[8] = 16; }), "only 8-bit RGBA"},
        {"interlaced", chunks([](auto& c) { c[0].data[12] = 1; }), "interlaced"},
        {"zero width", chunks([](auto& c) { c[0].data[3] = 0; }), "size 0x2"},
        {"IDAT first", chunks([](auto& c) { std::swap(c[0], c[1]); }), "the first chunk is 'IDAT'"},
        {"no IDAT", chunks([](auto& c) { c.erase(c.begin() + 1); }), "no image data"},
        {"unknown critical chunk", chunks([](auto& c) {
             c.insert(c.begin() + 1, {"ZZZZ", {1}});
         }),
         "critical chunk 'ZZZZ'"},
        {"split IDAT", chunks([](auto& c) {
             c.insert(c.begin() + 2, {{"tEXt", {65}}, c[1]});
         }),
         "not consecutive"},
        {"bad zlib header", chunks([](auto& c) { c[1].data[1] ^= 1; }), "bad zlib header"},
        {"compressed block", chunks([](auto& c) { c[1].data[2] = 0x03; }), "compressed deflate blocks"},
        {"LEN/NLEN mismatch", chunks([](auto& c) { c[1].data[5] ^= 1; }), "length check failed"},
        {"bad Adler-32", chunks([](auto& c) { c[1].data.back() ^= 1; }), "Adler-32 checksum mismatch"},
        {"taller than its data", chunks([](auto& c) { c[0].data[7] = 3; }),
         "fewer bytes than the image size"},
        {"shorter than its data", chunks([](auto& c) { c[0].data[7] = 1; }),
         "more bytes than the image size"},
        {"unknown row filter", chunks([](auto& c) {
             std::vector<uint8_t> raw(2 * 13, 0);
             raw[13] = 7;
             c[1].data = StoredZlib(raw);
         }),
         "unknown row filter 7 on row 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(DecodePng(c.png, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

TEST(PngRead, RefusesEveryTruncationAndEverySingleByteChange) {
    const std::vector<uint8_t> good = Encode(2, 2);
    std::string error;
    for (size_t size = 0; size < good.size(); ++size) {
        EXPECT_FALSE(DecodePng(std::span(good.data(), size), error)) << "cut to " << size << " bytes";
        EXPECT_FALSE(error.empty());
    }
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> broken = good;
        broken[i] ^= 0x41;
        EXPECT_FALSE(DecodePng(broken, error)) << "byte " << i << " changed";
    }
}

TEST(PngFiles, NameThePathInEveryError) {
    const std::string dir = testing::TempDir() + "/png_files";
    std::filesystem::create_directories(dir);
    const std::string text = dir + "/text.png";
    std::ofstream(text) << "hello";
    const uint8_t pixel[4] = {1, 2, 3, 4};
    std::string error;

    EXPECT_FALSE(ReadPng(dir + "/missing.png", error));
    EXPECT_EQ(error, dir + "/missing.png: no such file");
    EXPECT_FALSE(ReadPng(dir, error));
    EXPECT_EQ(error, dir + ": not a regular file");
    EXPECT_FALSE(ReadPng(text, error));
    EXPECT_EQ(error, text + ": not a PNG file: bad signature");
    EXPECT_FALSE(WritePng(dir + "/no/such/dir/out.png", 1, 1, pixel, 4, error));
    EXPECT_EQ(error.rfind(dir + "/no/such/dir/out.png: cannot open for writing", 0), 0u) << error;
}

TEST(PngWrite, RefusesImpossibleImages) {
    const std::vector<uint8_t> pixels(64, 0);
    const struct {
        int width, height, stride;
        const uint8_t* data;
        const char* expected;
    } cases[] = {
        {0, 4, 16, pixels.data(), "each side must be 1 to 65536 pixels"},
        {4, -1, 16, pixels.data(), "each side must be 1 to 65536 pixels"},
        {70000, 1, 280000, pixels.data(), "each side must be 1 to 65536 pixels"},
        {4, 4, 15, pixels.data(), "row stride 15 is less than 4 * width (16)"},
        {4, 4, -16, pixels.data(), "row stride -16"},
        {4, 4, 16, nullptr, "without pixel data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<uint8_t> png;
        std::string error;
        EXPECT_FALSE(EncodePng(c.width, c.height, c.data, c.stride, png, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

}  // namespace
}  // namespace platform
