// A vector drawing as its reader leaves it and its tessellator takes it: shapes in world units,
// polygons counter-clockwise (split into triangles by their first mesh).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/render/vector_art.hpp"

namespace platform {
namespace vector_art_detail {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kMaxExtent = 1e4;
inline constexpr std::size_t kMaxPolygonPoints = 1024;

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
    const double turn = std::abs(Cross(ab, bc));
    // |x| + |y| is never less than a length, so a turn beyond the bound with those (and room for the
    // lengths' rounding) is beyond it with the lengths: the two square roots are needed only near it.
    const double above = 1e-12 * (std::abs(ab.x) + std::abs(ab.y)) * (std::abs(bc.x) + std::abs(bc.y));
    if (turn > above * (1 + 1e-9)) return false;
    return turn <= 1e-12 * Length(ab) * Length(bc);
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
    // Polygon fill, three indices into `points` each: clipped by the first mesh and kept for the next
    // (meshes are made on the drawing thread alone).
    mutable std::vector<int> triangles;
    std::optional<RGBA8> fill;
    std::optional<RGBA8> outline;
    double outlineWidth = 0;
};

namespace vector_art_detail {

// What a number of the format may be, where it stands.
enum class Range { kCoordinate, kPositive, kNonNegative, kUnit, kFinite };

inline bool InRange(double x, Range range) {
    if (!std::isfinite(x)) return false;
    switch (range) {
        case Range::kCoordinate: return std::abs(x) <= kMaxExtent;
        case Range::kPositive: return x > 0 && x <= kMaxExtent;
        case Range::kNonNegative: return x >= 0 && x <= kMaxExtent;
        case Range::kUnit: return x >= 0 && x <= 1;
        case Range::kFinite: return true;
    }
    return false;
}

/// A colour written "#rrggbb" or "#rrggbbaa", if `s` is one.
inline bool HexColor(std::string_view s, RGBA8& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    std::array<uint8_t, 4> c = {0, 0, 0, 255};
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char ch = s[i];
        int digit;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (ch >= 'a' && ch <= 'f') {
            digit = ch - 'a' + 10;
        } else if (ch >= 'A' && ch <= 'F') {
            digit = ch - 'A' + 10;
        } else {
            return false;
        }
        uint8_t& channel = c[(i - 1) / 2];
        channel = static_cast<uint8_t>((i % 2 == 1) ? digit << 4 : channel | digit);
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

/// A colour component from 0 to 1 as a byte.
inline uint8_t ComponentByte(double component) {
    return static_cast<uint8_t>(std::lround(component * 255.0));
}

inline void SetRotation(VectorArt::Shape& shape, double degrees) {
    const double radians = std::fmod(degrees, 360.0) * kPi / 180.0;
    shape.cosRot = std::cos(radians);
    shape.sinRot = std::sin(radians);
}

}  // namespace vector_art_detail
}  // namespace platform
