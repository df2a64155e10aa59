// PNG files through SDL2_image: screenshots written, and any PNG an artist's tool exports read back
// (compressed, paletted, grey or with alpha) as plain 8-bit RGBA.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/sdl_handles.hpp"

namespace platform {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 * width bytes each, no padding, straight alpha
};

/// `stride` is the distance in bytes between the starts of two rows (at least 4 * width). False and
/// `error` when the image is unfit or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, int stride,
              std::string& error);

/// The PNG file `bytes` decoded, or none with `error` saying what is wrong. A file cut short is refused
/// before decoding: SDL2_image's reader does not see the end of the data and would read on for ever.
SurfacePtr DecodePng(const std::vector<char>& bytes, std::string& error);

/// None, with `error` naming the file and saying what is wrong, for a missing, unreadable or broken file.
std::optional<Image> ReadPng(const std::string& path, std::string& error);

}  // namespace platform
