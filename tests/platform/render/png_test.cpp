// PNG files through SDL2_image: what the game writes reads back exactly, a compressed file from another
// tool reads, and every failure names the file.
#include "platform/render/png.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace platform {
namespace {

const std::string kSprites = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures/sprites";

// The process id keeps test runs going on at the same time out of each other's files. Tests within
// one process share the folder, and asking for it again when it exists is no error.
std::string TempFolder() {
    const std::string dir = testing::TempDir() + "/png_test_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    return dir;
}

// Rows of `stride` bytes; the padding after each row holds a marker that must never reach the file.
std::vector<uint8_t> Gradient(int width, int height, int stride) {
    // Filled with the marker first; the loops then overwrite the width * 4 bytes of each row and
    // leave the padding as it is.
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height), 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>(y * stride + x * 4)];
            // Runs from 0 at the left to 255 at the right: in a row of 7, x = 3 gives 3 * 255 / 6
            // = 127. The max keeps an image one pixel wide from dividing by zero.
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 0xff);
            // Alpha varies too, and in the 300 x 200 image it reaches 0 where x + y is 255. Those
            // pixels must keep their colour, so a writer or reader that multiplies colour by alpha
            // would fail.
            p[3] = static_cast<uint8_t>(255 - (x + y) % 256);
        }
    }
    return pixels;
}

// The form in which ReadPng returns pixels: rows without padding. For the 7 x 5 case the stride is
// 31 bytes, of which 28 are kept.
std::vector<uint8_t> Tight(const std::vector<uint8_t>& pixels, int width, int height, int stride) {
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        const auto row = pixels.begin() + y * stride;
        out.insert(out.end(), row, row + width * 4);
    }
    return out;
}

TEST(PngRoundTrip, ReadsBackExactlyWhatWasWritten) {
    const struct {
        int width, height, padding;
    } cases[] = {
        {1, 1, 0},
        {7, 5, 3},  // rows padded in memory
        {300, 200, 0},
    };
    const std::string dir = TempFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The stride counts bytes, not pixels, and need not be a multiple of 4.
        const int stride = c.width * 4 + c.padding;
        const std::vector<uint8_t> pixels = Gradient(c.width, c.height, stride);
        const std::string path = dir + "/" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        std::string error;
        ASSERT_TRUE(WritePng(path, c.width, c.height, pixels.data(), stride, error)) << error;
        const std::optional<Image> image = ReadPng(path, error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->rgba, Tight(pixels, c.width, c.height, stride));
    }
    // The writer compresses: a smooth 300 x 200 gradient is far smaller than its 240,000 bytes.
    EXPECT_LT(std::filesystem::file_size(dir + "/300x200.png"), 120000u);
    std::filesystem::remove_all(dir);
}

TEST(PngRead, ReadsACompressedFileFromAnotherTool) {
    // Written by ImageMagick at its highest compression: a red square beside a blue one.
    std::string error;
    const std::optional<Image> image = ReadPng(kSprites + "/two_squares.png", error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 40);
    ASSERT_EQ(image->height, 20);
    // The 40 is the width asserted just above. The bytes are widened to int so that they compare
    // with a plain list of numbers.
    const auto at = [&](int x, int y) {
        const uint8_t* p = &image->rgba[static_cast<size_t>((y * 40 + x) * 4)];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // One point well inside each half: x = 3 in the left square and x = 30 in the right one, away
    // from the border between them.
    EXPECT_EQ(at(3, 4), (std::vector<int>{0xd0, 0x30, 0x30, 255}));
    EXPECT_EQ(at(30, 17), (std::vector<int>{0x30, 0x60, 0xd0, 255}));
}

TEST(PngFiles, NameThePathInEveryError) {
    const std::string dir = TempFolder();
    const std::string text = dir + "/text.png";
    std::ofstream(text) << "hello";
    const uint8_t pixel[4] = {1, 2, 3, 4};
    // The expected texts are compared as prefixes, so an error may go on with details after them,
    // provided it stays on one line.
    const struct {
        std::string path, expected;
    } reads[] = {
        {dir + "/missing.png", dir + "/missing.png: no such file"},
        {dir, dir + ": not a regular file"},
        {text, text + ": not a PNG file"},
        {kSprites + "/broken.png", kSprites + "/broken.png: cut short"},
    };
    std::string error;
    for (const auto& c : reads) {
        EXPECT_FALSE(ReadPng(c.path, error));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // WritePng does not create missing folders; the path fails as given, and the error starts with
    // it.
    EXPECT_FALSE(WritePng(dir + "/no/such/dir/out.png", 1, 1, pixel, 4, error));
    EXPECT_EQ(error.rfind(dir + "/no/such/dir/out.png: cannot be written", 0), 0u) << error;
    std::filesystem::remove_all(dir);
}

TEST(PngWrite, RefusesImpossibleImages) {
    // 64 bytes are exactly a 4 x 4 image with a stride of 16, so each case departs from a valid
    // call.
    const std::vector<uint8_t> pixels(64, 0);
    const struct {
        int width, height, stride;
        const uint8_t* data;
        const char* expected;
    } cases[] = {
        {0, 4, 16, pixels.data(), "1 to 65536 pixels a side"},
        {4, -1, 16, pixels.data(), "1 to 65536 pixels a side"},
        {70000, 1, 280000, pixels.data(), "1 to 65536 pixels a side"},
        {4, 4, 15, pixels.data(), "shorter than the image is wide"},
        {4, 4, 16, nullptr, "shorter than the image is wide"},
    };
    const std::string path = TempFolder() + "/never.png";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string error;
        EXPECT_FALSE(WritePng(path, c.width, c.height, c.data, c.stride, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
        // The refusal must come before the file is opened; not even an empty one may be left
        // behind.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

}  // namespace
}  // namespace platform
