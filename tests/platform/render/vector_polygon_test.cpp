#include "platform/render/vector_polygon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace platform::vector_art_detail {
namespace {

// The bound IsFlat keeps, spelt out with the lengths it may skip.
bool FlatByLengths(Vec a, Vec b, Vec c) {
    const Vec ab = b - a;
    const Vec bc = c - b;
    return std::abs(Cross(ab, bc)) <= 1e-12 * Length(ab) * Length(bc);
}

TEST(VectorPolygonTest, IsFlatDecidesAsTheLengthsDoRightAtTheBound) {
    // Corners bent by about the bound itself, in every direction and at every size an outline may
    // have, where a shortcut that rounds the wrong way would call a corner flat or not.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1, 1), angle(0, 6.283185307179586), exponent(-4, 4);
    int flat = 0, bent = 0;
    for (int i = 0; i < 200000; ++i) {
        const Vec a{unit(random) * 1e4, unit(random) * 1e4};
        const double t = angle(random);
        const Vec d{std::cos(t), std::sin(t)};
        const double lenAb = std::pow(10.0, exponent(random)), lenBc = std::pow(10.0, exponent(random));
        const Vec b = a + d * lenAb;
        // Off the line by a multiple of the bound near 1, or along an axis exactly.
        const double off = 1e-12 * lenBc * (0.5 + unit(random));
        const Vec normal{-d.y, d.x};
        Vec c = b + d * lenBc + normal * off;
        if (i % 10 == 0) c = Vec{b.x + lenBc, b.y + (i % 20 == 0 ? 0.0 : off)};
        const bool expected = FlatByLengths(a, b, c);
        ASSERT_EQ(IsFlat(a, b, c), expected) << i;
        (expected ? flat : bent) += 1;
    }
    // Both answers came up often, so the table tried the bound from both sides.
    EXPECT_GT(flat, 10000);
    EXPECT_GT(bent, 10000);
}

TEST(VectorPolygonTest, TheFillIsMadeFromThePointsTheReadingKept) {
    // A notched outline given clockwise with a repeated and a collinear point: the reading turns and
    // cleans it, and the fill covers the kept points' area exactly once.
    VectorArt::Shape shape;
    std::string problem;
    ASSERT_TRUE(ClosePolygon({{0, 0}, {0, 2}, {2, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 0.5}, {1, 0}}, shape, problem))
        << problem;
    ASSERT_EQ(shape.points.size(), 6u);
    const std::vector<int> triangles = EarClip(shape.points);
    ASSERT_EQ(triangles.size(), 3 * (shape.points.size() - 2));
    double area = 0;
    for (std::size_t i = 0; i < triangles.size(); i += 3) {
        const Vec a = shape.points[static_cast<std::size_t>(triangles[i])];
        const Vec b = shape.points[static_cast<std::size_t>(triangles[i + 1])];
        const Vec c = shape.points[static_cast<std::size_t>(triangles[i + 2])];
        const double twice = Cross(b - a, c - a);
        EXPECT_GT(twice, 0) << "every triangle counter-clockwise";
        area += twice / 2;
    }
    EXPECT_DOUBLE_EQ(area, 3.0);
}

}  // namespace
}  // namespace platform::vector_art_detail
