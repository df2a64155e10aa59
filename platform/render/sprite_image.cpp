/*
 * Turns an exported picture file into a sprite picture with a size in world units, and hands out
 * its pixels on request. Loading decodes either format at once, which checks the file and yields
 * its pixel size; a PNG then keeps the decoded pixels, while an SVG keeps its document and is
 * decoded again for each request. The JSON route loads the named picture first, then overrides the
 * default size and pivot. Failures come back as an empty result, with the reason left in `error`.
 */
#include "platform/render/sprite_image.hpp"

#include <SDL.h>

#include <cmath>
#include <string_view>

#include "platform/reflect/content_file.hpp"
#include "platform/reflect/json_reader.hpp"
#include "platform/render/detail/image_library.hpp"
#include "platform/render/png.hpp"

namespace platform {
namespace {

// Applies to a loaded picture's own sides and to requested SVG sizes; the message in Load spells
// the number out, so both must change together.
constexpr int kMaxSide = 16384;
constexpr float kMinWorldSize = 1e-4f;
constexpr float kMaxWorldSize = 10000;

// Lower-cases the text only, so the suffix must be given in lower case: "Coin.PNG" matches ".png",
// but would not match ".PNG".
bool EndsWith(const std::string& text, const char* suffix) {
    const std::string_view s(suffix);
    if (text.size() < s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - s.size() + i])) != s[i]) return false;
    return true;
}

bool ReadFile(const std::string& path, std::vector<char>& bytes, std::string& error) {
    const std::optional<std::string> text = ReadContentFile(path, error);
    if (!text) return false;
    bytes.assign(text->begin(), text->end());
    return true;
}

// Takes ownership and gives back the same surface when its format already fits, else a converted
// one, with the source freed on return. A null input passes through without touching `error`, so
// that failure must have been reported before.
SurfacePtr ToArgb(SurfacePtr surface, std::string& error) {
    if (!surface) return nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SurfacePtr converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) error = std::string("cannot convert the picture: ") + SDL_GetError();
    return converted;
}

// Width and height 0: at the document's own size. None, with `error` saying why, when it cannot be read.
SurfacePtr DecodeSvg(const std::vector<char>& svg, int width, int height, std::string& error) {
    const detail::ImageLibrary* images = detail::Images(error);
    if (!images) return nullptr;
    // The stream reads straight from `svg` without copying, so the bytes must outlive it; the
    // loaders leave it open, hence the close below.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SurfacePtr surface;
    if (rw) {
        surface.reset(width > 0 ? images->IMG_LoadSizedSVG_RW(rw, width, height) : images->IMG_LoadSVG_RW(rw));
        SDL_RWclose(rw);
    }
    if (!surface) error = SDL_GetError();
    return surface;
}

bool SideOk(int side) {
    return side >= 1 && side <= kMaxSide;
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
        std::string why;
        SurfacePtr natural = DecodeSvg(bytes, 0, 0, why);
        if (!natural) {
            error = "not a readable SVG picture: " + why;
            return std::nullopt;
        }
        image.m_pixelWidth = natural->w;
        image.m_pixelHeight = natural->h;
        // Moved only now, since the decoding above still reads `bytes`.
        image.m_svg = std::move(bytes);
    } else if (EndsWith(path, ".png")) {
        image.m_format = Format::Png;
        SurfacePtr decoded = DecodePng(bytes, error);
        if (!decoded) return std::nullopt;
        // Converted once here, so that Rasterise can answer with a plain copy.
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
    // A default that FromJson may replace: 250 pixels become 2.5 world units.
    image.m_width = static_cast<float>(image.m_pixelWidth) / kDefaultPixelsPerUnit;
    image.m_height = static_cast<float>(image.m_pixelHeight) / kDefaultPixelsPerUnit;
    return image;
}

std::optional<SpriteImage> SpriteImage::FromJson(const nlohmann::json& sprite, const std::string& directory,
                                                 std::string& error) {
    try {
        const JsonReader reader(sprite);
        reader.Object("a sprite").OnlyKeys({"image", "size", "pixelsPerUnit", "pivot", "name"}, "a picture sprite");
        const JsonReader image = reader.Required("image", "the picture's file name, beside the sprite file");
        const std::string& file = image.Name("the picture's file name");
        if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos)
            image.Fail("expected a file name beside the sprite file, without folders");
        // Without this check the branches below would let size win and silently ignore
        // pixelsPerUnit.
        if (reader.Has("size") && reader.Has("pixelsPerUnit"))
            reader.Required("pixelsPerUnit", "").Fail("give either size or pixelsPerUnit, not both");

        std::string why;
        std::optional<SpriteImage> loaded = Load(directory + "/" + file, why);
        if (!loaded) {
            error = "image: " + file + ": " + why;
            return std::nullopt;
        }
        if (auto size = reader.Find("size")) {
            if (size->List("[width, height] in world units") != 2) size->Fail("expected [width, height] in world units");
            // The sides are set independently, so a 200 x 100 picture with size [1, 1] is squeezed
            // into a square; its pixel size stays as loaded.
            loaded->m_width = size->Item(0).Float(kMinWorldSize, kMaxWorldSize);
            loaded->m_height = size->Item(1).Float(kMinWorldSize, kMaxWorldSize);
        } else if (auto ppu = reader.Find("pixelsPerUnit")) {
            // One density for both sides keeps the proportions: 200 x 100 pixels at 50 per unit
            // cover 4 x 2 units.
            const double pixelsPerUnit = ppu->Number(0.01, 100000);
            loaded->m_width = static_cast<float>(loaded->m_pixelWidth / pixelsPerUnit);
            loaded->m_height = static_cast<float>(loaded->m_pixelHeight / pixelsPerUnit);
        }
        if (auto pivot = reader.Find("pivot")) {
            if (pivot->List("[x, y] as fractions of the picture from its bottom-left corner") != 2)
                pivot->Fail("expected [x, y] as fractions of the picture from its bottom-left corner");
            // Values outside 0 to 1 are allowed and put the origin off the picture: with width 2,
            // a pivot of 1.5 makes MinX -3.
            loaded->m_pivotX = pivot->Item(0).Float(-100, 100);
            loaded->m_pivotY = pivot->Item(1).Float(-100, 100);
        }
        return loaded;
    } catch (const FieldError& e) {
        error = PointerText(e.subpath) + ": " + e.what();
        return std::nullopt;
    }
}

SurfacePtr SpriteImage::Rasterise(int width, int height, std::string& error) const {
    if (m_format == Format::Png) {
        // The caller owns what it gets, so a duplicate goes out and the stored pixels stay for the
        // next request.
        SurfacePtr copy(SDL_DuplicateSurface(m_pixels.get()));
        if (!copy) error = std::string("cannot copy the picture: ") + SDL_GetError();
        return copy;
    }
    // Tested before decoding, because a width of 0 would make DecodeSvg use the document's own
    // size instead of failing.
    if (!SideOk(width) || !SideOk(height)) {
        error = "cannot rasterise an SVG picture at " + std::to_string(width) + " x " + std::to_string(height);
        return nullptr;
    }
    std::string why;
    SurfacePtr surface = DecodeSvg(m_svg, width, height, why);
    if (!surface) {
        error = "cannot rasterise the SVG picture: " + why;
        return nullptr;
    }
    return ToArgb(std::move(surface), error);
}

}  // namespace platform
