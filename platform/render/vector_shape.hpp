// A vector drawing as its reader leaves it and its tessellator takes it: shapes in world units,
// polygons counter-clockwise and already split into triangles.
#pragma once

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/render/vector_art.hpp"

namespace platform {
namespace vector_art_detail {

inline constexpr double kPi = std::numbers::pi;

struct Vec {
    double x = 0, y = 0;
};


inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s};
}
inline bool operator==(Vec a, Vec b) {
    return a.x == b.x && a.y == b.y;
}
inline double Cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}
inline double Length(Vec a) {
    return std::hypot(a.x, a.y);
}
inline Vec Normalized(Vec a) {
    const double len = Length(a);
    return len > 0 ? a * (1.0 / len) : Vec{};
}

inline int Sign(double v) {
    return (v > 0) - (v < 0);
}

// Both a near-zero turn and a complete reversal count: either way the middle point adds nothing.
inline bool IsFlat(Vec a, Vec b, Vec c) {
    const Vec ab = b - a;
    const Vec bc = c - b;
    return std::abs(Cross(ab, bc)) <= 1e-12 * Length(ab) * Length(bc);
}


}  // namespace vector_art_detail

struct VectorArt::Shape {
    enum class Kind { kBox, kEllipse, kPolygon };
    Kind kind = Kind::kBox;
    vector_art_detail::Vec center;
    double halfW = 0, halfH = 0;  // box: half the size; ellipse: the radii
    double cornerRadius = 0;
    double cosRot = 1, sinRot = 0;
    std::vector<vector_art_detail::Vec> points;     // polygon, counter-clockwise
    std::vector<int> triangles;  // polygon fill, three indices into `points` each
    std::optional<RGBA8> fill;
    std::optional<RGBA8> outline;
    double outlineWidth = 0;
};

}  // namespace platform
