#include "platform/render/sprite_image.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/render/png.hpp"

namespace platform {
namespace {

constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
constexpr int kMaxSide = 16384;
constexpr double kMaxWorldSize = 10000;

bool EndsWith(const std::string& text, const char* suffix) {
    const std::string_view s(suffix);
    if (text.size() < s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - s.size() + i])) != s[i]) return false;
    return true;
}

bool ReadFile(const std::string& path, std::vector<char>& bytes, std::string& error) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        error = std::filesystem::exists(path, code) ? "not a regular file" : "cannot be read: no such file";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code || size > kMaxFileBytes) {
        error = code ? "cannot be read" : "larger than 16 MiB: not a sprite picture";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.resize(static_cast<std::size_t>(size));
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot be read";
        return false;
    }
    return true;
}

SurfacePtr ToArgb(SurfacePtr surface, std::string& error) {
    if (!surface) return nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SurfacePtr converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) error = std::string("cannot convert the picture: ") + SDL_GetError();
    return converted;
}

// Width and height 0: at the document's own size.
SurfacePtr DecodeSvg(const std::vector<char>& svg, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return nullptr;
    SurfacePtr surface(width > 0 ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_LoadSVG_RW(rw));
    SDL_RWclose(rw);
    return surface;
}

bool SideOk(int side) {
    return side >= 1 && side <= kMaxSide;
}

bool PositivePair(const nlohmann::json& value, double limit) {
    return value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number() &&
           value[0].get<double>() > 0 && value[1].get<double>() > 0 && value[0].get<double>() <= limit &&
           value[1].get<double>() <= limit;
}

}  // namespace

SpriteImage::SpriteImage(SpriteImage&&) noexcept = default;
SpriteImage& SpriteImage::operator=(SpriteImage&&) noexcept = default;
SpriteImage::~SpriteImage() = default;

std::optional<SpriteImage> SpriteImage::Load(const std::string& path, std::string& error) {
    SpriteImage image;
    std::vector<char> bytes;
    if (!ReadFile(path, bytes, error)) return std::nullopt;
    if (EndsWith(path, ".svg")) {
        image.m_format = Format::Svg;
        // The rasteriser draws whatever a cut-short document holds without a word.
        if (std::string_view(bytes.data(), bytes.size()).find("</svg>") == std::string_view::npos) {
            error = "not a readable SVG picture: no closing </svg> (the file looks cut short)";
            return std::nullopt;
        }
        // Read once at its own size: that checks the document and gives its proportions.
        SurfacePtr natural = DecodeSvg(bytes, 0, 0);
        if (!natural) {
            error = std::string("not a readable SVG picture: ") + IMG_GetError();
            return std::nullopt;
        }
        image.m_pixelWidth = natural->w;
        image.m_pixelHeight = natural->h;
        image.m_svg = std::move(bytes);
    } else if (EndsWith(path, ".png")) {
        image.m_format = Format::Png;
        SurfacePtr decoded = DecodePng(bytes, error);
        if (!decoded) return std::nullopt;
        image.m_pixels = ToArgb(std::move(decoded), error);
        if (!image.m_pixels) return std::nullopt;
        image.m_pixelWidth = image.m_pixels->w;
        image.m_pixelHeight = image.m_pixels->h;
    } else {
        error = "a sprite picture must be a .png or an .svg file";
        return std::nullopt;
    }
    if (!SideOk(image.m_pixelWidth) || !SideOk(image.m_pixelHeight)) {
        error = "the picture is " + std::to_string(image.m_pixelWidth) + " x " +
                std::to_string(image.m_pixelHeight) + " pixels; sides run from 1 to 16384";
        return std::nullopt;
    }
    image.m_width = static_cast<float>(image.m_pixelWidth) / kDefaultPixelsPerUnit;
    image.m_height = static_cast<float>(image.m_pixelHeight) / kDefaultPixelsPerUnit;
    return image;
}

std::optional<SpriteImage> SpriteImage::FromJson(const nlohmann::json& sprite, const std::string& directory,
                                                 std::string& error) {
    if (!sprite.is_object() || !sprite.contains("image") || !sprite["image"].is_string()) {
        error = "/image: expected the picture's file name, beside the sprite file";
        return std::nullopt;
    }
    const std::string file = sprite["image"].get<std::string>();
    if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos) {
        error = "/image: expected a file name beside the sprite file, without folders";
        return std::nullopt;
    }
    for (const auto& [key, value] : sprite.items()) {
        if (key != "image" && key != "size" && key != "pixelsPerUnit" && key != "pivot" && key != "name") {
            error = "/" + key + ": unknown key (known: image, size, pixelsPerUnit, pivot, name)";
            return std::nullopt;
        }
    }
    if (sprite.contains("size") && sprite.contains("pixelsPerUnit")) {
        error = "/pixelsPerUnit: give either size or pixelsPerUnit, not both";
        return std::nullopt;
    }
    std::string why;
    std::optional<SpriteImage> image = Load(directory + "/" + file, why);
    if (!image) {
        error = "image: " + file + ": " + why;
        return std::nullopt;
    }
    if (sprite.contains("size")) {
        if (!PositivePair(sprite["size"], kMaxWorldSize)) {
            error = "/size: expected [width, height] in world units, above 0 and at most 10000";
            return std::nullopt;
        }
        image->m_width = sprite["size"][0].get<float>();
        image->m_height = sprite["size"][1].get<float>();
    } else if (sprite.contains("pixelsPerUnit")) {
        const nlohmann::json& ppu = sprite["pixelsPerUnit"];
        if (!ppu.is_number() || !(ppu.get<double>() >= 0.01 && ppu.get<double>() <= 100000)) {
            error = "/pixelsPerUnit: expected a number from 0.01 to 100000";
            return std::nullopt;
        }
        image->m_width = static_cast<float>(image->m_pixelWidth / ppu.get<double>());
        image->m_height = static_cast<float>(image->m_pixelHeight / ppu.get<double>());
    }
    if (sprite.contains("pivot")) {
        const nlohmann::json& pivot = sprite["pivot"];
        if (!pivot.is_array() || pivot.size() != 2 || !pivot[0].is_number() || !pivot[1].is_number() ||
            std::fabs(pivot[0].get<double>()) > 100 || std::fabs(pivot[1].get<double>()) > 100) {
            error = "/pivot: expected [x, y] as fractions of the picture from its bottom-left corner";
            return std::nullopt;
        }
        image->m_pivotX = pivot[0].get<float>();
        image->m_pivotY = pivot[1].get<float>();
    }
    return image;
}

SurfacePtr SpriteImage::Rasterise(int width, int height, std::string& error) const {
    if (m_format == Format::Png) {
        SurfacePtr copy(SDL_DuplicateSurface(m_pixels.get()));
        if (!copy) error = std::string("cannot copy the picture: ") + SDL_GetError();
        return copy;
    }
    if (!SideOk(width) || !SideOk(height)) {
        error = "cannot rasterise an SVG picture at " + std::to_string(width) + " x " + std::to_string(height);
        return nullptr;
    }
    SurfacePtr surface = DecodeSvg(m_svg, width, height);
    if (!surface) {
        error = std::string("cannot rasterise the SVG picture: ") + IMG_GetError();
        return nullptr;
    }
    return ToArgb(std::move(surface), error);
}

}  // namespace platform
