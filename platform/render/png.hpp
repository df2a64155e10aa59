// Minimal PNG files without zlib: writes 8-bit RGBA images as uncompressed ("stored") deflate blocks and
// reads back exactly that kind, for screenshots and reference images in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 * width bytes each, no padding
};

// Chain calls by passing the previous result back in.
uint32_t Crc32(std::span<const uint8_t> data, uint32_t crc = 0);
uint32_t Adler32(std::span<const uint8_t> data, uint32_t adler = 1);

// `stride` is the distance in bytes between the starts of two rows (at least 4 * width). Sides run from 1 to
// 65536 pixels. On failure these return false / nullopt and set `error`.
bool EncodePng(int width, int height, const uint8_t* rgba, int stride, std::vector<uint8_t>& png,
               std::string& error);
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, int stride,
              std::string& error);

// Refuses, with a message saying why, anything but non-interlaced 8-bit RGBA stored in uncompressed
// blocks: that covers what EncodePng writes. Any of the standard row filters is accepted.
std::optional<Image> DecodePng(std::span<const uint8_t> png, std::string& error);
std::optional<Image> ReadPng(const std::string& path, std::string& error);

}  // namespace platform
