// Vector-art sprites: the JSON drawing format, read in vector_art_reader.cpp, and the tessellator
// (vector_art.cpp) that turns a drawing into coloured triangles ready for the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// Sprite files (assets/sprites/*.json). Units are world units, y points up, angles are degrees
// counter-clockwise.
//
//   {
//     "pivot": [0.0, -0.5],   optional, default [0, 0]: this point of the drawing becomes the sprite's origin
//     "name": "hero",         optional, for people only
//     "shapes": [ ... ]       at least one; drawn in order, each on top of the ones before
//   }
//
// Every shape has a "type" and a "fill", an "outline" or both:
//   "fill":    colour
//   "outline": {"color": colour, "width": w}   centred on the shape's edge; w > 0; sharp corners are mitred
//                                              and bevelled when thinner than about 29 degrees
//   "name":    optional, for people only
// and, by type ("center" is optional everywhere and defaults to [0, 0]):
//   "rect"       "center": [x, y], "size": [width, height], "rotation": degrees about the centre (default 0)
//   "roundrect"  as "rect", plus "radius": corner radius >= 0, clamped to half the shorter side
//   "circle"     "center", "radius": r
//   "ellipse"    "center", "radii": [rx, ry], "rotation"
//   "polygon"    "points": [[x, y], ...]: at least 3, either winding, concave allowed, but the outline
//                must not touch or cross itself; repeated and collinear points are dropped
// A colour is "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] with components from 0 to 1.
// Coordinates and sizes stay within +-10000 and polygons within 1024 points. Unknown keys are errors, so a
// misspelt optional key is reported instead of being silently ignored.
//
// Known limit: an outline wider than the narrowest part of a polygon folds over itself on the inside;
// rects, roundrects, circles and ellipses shrink their inner edge properly instead.

struct RGBA8 {
    uint8_t r, g, b, a;
    friend bool operator==(const RGBA8&, const RGBA8&) = default;
};

// Straight (not premultiplied) alpha, as SDL_RenderGeometry expects.
struct VectorVertex {
    float x, y;
    RGBA8 color;
};

struct VectorMesh {
    std::vector<VectorVertex> vertices;
    std::vector<int> indices;  // three per counter-clockwise triangle, in drawing order
    // Extent of everything except the anti-aliasing fringe; all zero for an empty mesh.
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

class VectorArt {
public:
    // Opaque here; its layout is in vector_shape.hpp, for the reader and the tessellator.
    struct Shape;

    // On failure, returns nullopt and sets `error` to "<json pointer>: <what is wrong>".
    static std::optional<VectorArt> Parse(const nlohmann::json& sprite, std::string& error);
    // The drawing a sprite file's text holds, read without a JSON document on the way; none when
    // anything is in doubt (not plain JSON, a key it does not know, a value out of range), and the text
    // is then Parse's to read, for the drawing or the message. Never a different drawing from Parse's.
    static std::optional<VectorArt> ReadPlain(std::string_view text);
    // Reads and parses a sprite file; errors are prefixed with the file's path.
    static std::optional<VectorArt> Load(const std::string& path, std::string& error);

    // `fringe` is the width in world units of the anti-aliasing ring added outside every edge (the
    // renderer passes about one pixel); 0 turns it off. Curves are split finely enough to stay within a
    // quarter of the fringe of the true curve, or within 0.002 units when there is no fringe (with at least 8
    // and at most 1024 segments to a full turn).
    VectorMesh Tessellate(float fringe) const;

    size_t shapeCount() const;

    VectorArt(const VectorArt&);
    VectorArt(VectorArt&&) noexcept;
    VectorArt& operator=(const VectorArt&);
    VectorArt& operator=(VectorArt&&) noexcept;
    ~VectorArt();

private:
    VectorArt();

    std::vector<Shape> shapes_;
    double pivotX_ = 0, pivotY_ = 0;
};

}  // namespace platform
