// Pictures an artist exports, as sprites: a PNG drawn at its own resolution, or an SVG rasterised by
// SDL2_image at whatever scale the screen needs. Either has a size and a pivot in world units.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/sdl_handles.hpp"

namespace platform {

class SpriteImage {
public:
    enum class Format { Png, Svg };

    /// Reads `path` (.png or .svg). The picture is `pixelsPerUnit` pixels to a world unit (SVG: its
    /// own width and height count as pixels) with its pivot at the centre. None and `error` for a
    /// missing or broken file.
    static std::optional<SpriteImage> Load(const std::string& path, std::string& error);
    /// A sprite file that names a picture beside it:
    ///   {"image": "coin.png", "size": [w, h] | "pixelsPerUnit": n, "pivot": [px, py]}
    /// `size` in world units (default: the picture's pixels over pixelsPerUnit, 100 by default);
    /// `pivot` as fractions of the picture from its bottom-left corner, default [0.5, 0.5].
    /// Errors read "<json pointer>: <what>", or "image: ..." for the picture file.
    static std::optional<SpriteImage> FromJson(const nlohmann::json& sprite, const std::string& directory,
                                               std::string& error);

    SpriteImage(SpriteImage&&) noexcept;
    SpriteImage& operator=(SpriteImage&&) noexcept;
    ~SpriteImage();

    Format GetFormat() const { return m_format; }
    /// The picture's natural size in pixels.
    int PixelWidth() const { return m_pixelWidth; }
    int PixelHeight() const { return m_pixelHeight; }
    /// The rectangle it covers in the sprite's own units (the pivot is the origin).
    float MinX() const { return -m_pivotX * m_width; }
    float MinY() const { return -m_pivotY * m_height; }
    float Width() const { return m_width; }
    float Height() const { return m_height; }

    /// The picture as ARGB8888 pixels with straight alpha, `width` x `height` of them: the PNG as it is
    /// (the size is ignored), the SVG rasterised at that size. None and `error` on failure.
    SurfacePtr Rasterise(int width, int height, std::string& error) const;

private:
    SpriteImage() = default;
    static constexpr float kDefaultPixelsPerUnit = 100;

    Format m_format = Format::Png;
    SurfacePtr m_pixels;      // PNG: decoded once
    std::vector<char> m_svg;  // SVG: the document, rasterised on demand
    int m_pixelWidth = 0, m_pixelHeight = 0;
    float m_width = 0, m_height = 0;
    float m_pivotX = 0.5f, m_pivotY = 0.5f;
};

}  // namespace platform
