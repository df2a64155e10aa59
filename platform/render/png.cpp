/*
 * Reads and writes PNG files through SDL2_image, with pixels as four bytes each in R, G, B, A
 * order. Reading goes from file to bytes, through a check of the chunk layout, to a decoded
 * surface and at last to an image with tightly packed rows. Each step that fails fills `error` and
 * ends the call with an empty result, so callers test the result before using it.
 */
#include "platform/render/png.hpp"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/render/detail/image_library.hpp"
#include "platform/render/sdl_handles.hpp"

namespace platform {
namespace {

constexpr int kMaxSide = 65536;
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Goes through unsigned char because a plain char may be signed, and a byte of 0x80 or more would
// then spoil the sum. The bytes 0, 0, 1, 2 give 258.
std::uint32_t BigEndian(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t{u[0]} << 24 | std::uint32_t{u[1]} << 16 | std::uint32_t{u[2]} << 8 | u[3];
}

// Every chunk whole and an IEND at the end: then decoding cannot run past the data.
bool ChunksWhole(const std::vector<char>& bytes, std::string& error) {
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, reinterpret_cast<const unsigned char*>(bytes.data()))) {
        error = "not a PNG file (no PNG signature)";
        return false;
    }
    std::size_t at = 8;
    // A chunk takes 12 bytes besides its data: length, type and checksum, four each. The checksum
    // is not compared here.
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = BigEndian(&bytes[at]);
        // The loop condition keeps this subtraction from wrapping below zero. With 20 bytes in all
        // and `at` at 8, only a chunk of length 0 fits, which is just enough for an IEND.
        if (length > bytes.size() - at - 12) break;
        const bool end = std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                                    bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8, "IEND");
        at += 12 + length;
        if (end) return true;
    }
    error = "cut short: the PNG data ends inside a chunk or before its IEND chunk";
    return false;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, int stride,
              std::string& error) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        error = "an image must be 1 to 65536 pixels a side, not " + std::to_string(width) + " x " +
                std::to_string(height);
        return false;
    }
    // A longer stride is fine: SDL steps over the padding at the end of each row.
    if (!rgba || stride < width * 4) {
        error = "the rows of pixels are shorter than the image is wide";
        return false;
    }
    const detail::ImageLibrary* images = detail::Images(error);
    if (!images) return false;
    // SDL only reads the pixels: the cast does not let anything write through them.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, stride,
                                                          SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        error = std::string("cannot hold the image: ") + SDL_GetError();
        return false;
    }
    if (images->IMG_SavePNG(surface.get(), path.c_str()) != 0) {
        error = path + ": cannot be written: " + SDL_GetError();
        return false;
    }
    return true;
}

SurfacePtr DecodePng(const std::vector<char>& bytes, std::string& error) {
    if (!ChunksWhole(bytes, error)) return nullptr;
    const detail::ImageLibrary* images = detail::Images(error);
    if (!images) return nullptr;
    // The stream reads straight from `bytes` without a copy. The 1 passed below makes SDL_image
    // close it, even when decoding fails.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SurfacePtr decoded(rw ? images->IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr);
    if (!decoded) error = std::string("not a readable PNG picture: ") + SDL_GetError();
    return decoded;
}

std::optional<Image> ReadPng(const std::string& path, std::string& error) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        error = path + (std::filesystem::exists(path, code) ? ": not a regular file" : ": no such file");
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    std::vector<char> bytes;
    std::ifstream in(path, std::ios::binary);
    if (!code && size <= kMaxFileBytes) {
        bytes.resize(static_cast<std::size_t>(size));
        // An empty file passes here and is refused later for its missing signature; one that
        // shrank after it was measured fails the read.
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (code || size > kMaxFileBytes || !in) {
        error = path + (size > kMaxFileBytes ? ": larger than 256 MiB" : ": cannot be read");
        return std::nullopt;
    }
    std::string why;
    SurfacePtr loaded = DecodePng(bytes, why);
    if (!loaded) {
        error = path + ": " + why;
        return std::nullopt;
    }
    // A PNG may decode to a palette or to three bytes a pixel, so it is brought to one layout
    // before copying.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = path + ": cannot convert the image to RGBA: " + SDL_GetError();
        return std::nullopt;
    }
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    const auto* source = static_cast<const uint8_t*>(rgba->pixels);
    // Copied row by row because the surface's pitch may exceed four bytes times the width, while
    // the image's rows have no gaps.
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(source + static_cast<std::ptrdiff_t>(y) * rgba->pitch, rgba->w * 4,
                    image.rgba.data() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    return image;
}

}  // namespace platform
