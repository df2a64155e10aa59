/*
 * Cleans an outline, checks it and cuts it into convex pieces. Near-duplicate and straight corners
 * go first, then crossing edges and empty areas are refused, and the rest is turned
 * counter-clockwise, which the later tests depend on. An outline already convex and small enough
 * is passed through whole; others are clipped into triangles that are joined again greedily.
 * Triangles and joins work on corner indices, so shared edges match exactly. Pieces are written
 * only on success, so a failure leaves the list empty.
 */
#include "platform/physics/polygon_split.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace platform::physics_detail {
namespace {

// Twice the signed area of triangle o, a, b: positive when the path turns left at a. Widened to
// double before subtracting, so that float rounding does not decide the sign of a thin triangle.
double Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// Proper or touching intersection of segments ab and cd.
bool SegmentsMeet(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto onSegment = [](Vector2 p, Vector2 q, Vector2 r) {  // r on pq, given collinear
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    // A zero says only that an end lies on the other segment's line; onSegment then tells whether
    // it lies within the segment, which catches touching ends and overlaps along one line.
    return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) || (d3 == 0 && onSegment(a, b, c)) ||
           (d4 == 0 && onSegment(a, b, d));
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside, so a corner that merely
// touches a would-be ear blocks it.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Looks only at the turn at each corner, so the outline must already be known not to cross itself:
// a five-pointed star drawn in one stroke turns the same way throughout.
bool IsConvex(const std::vector<Vector2>& poly, double tolerance) {
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]) < -tolerance) return false;
    return true;
}

// Joins two counter-clockwise pieces along an edge that runs a->b in `p` and b->a in `q`.
bool Join(const std::vector<int>& p, const std::vector<int>& q, std::vector<int>& out) {
    const std::size_t np = p.size(), nq = q.size();
    for (std::size_t i = 0; i < np; ++i) {
        const int a = p[i], b = p[(i + 1) % np];
        for (std::size_t j = 0; j < nq; ++j) {
            if (q[j] != b || q[(j + 1) % nq] != a) continue;
            // For p = {0, 1, 2} and q = {0, 2, 3} the shared edge is 2->0 in p, and the result is
            // 0, 1, 2, then 3: both shared corners once, still counter-clockwise.
            out.clear();
            for (std::size_t k = 0; k < np; ++k) out.push_back(p[(i + 1 + k) % np]);  // b ... a
            for (std::size_t k = 2; k < nq; ++k) out.push_back(q[(j + k) % nq]);     // after a, up to b
            return true;
        }
    }
    return false;
}

}  // namespace

// The shoelace sum: the counter-clockwise unit square gives 2, the same square clockwise -2, and
// an empty outline 0.
double TwiceArea(std::span<const Vector2> outline) {
    double twice = 0;
    for (std::size_t i = 0, n = outline.size(); i < n; ++i) {
        const Vector2 a = outline[i], b = outline[(i + 1) % n];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return twice;
}

bool SplitConvex(std::span<const Vector2> outline, int maxCorners, std::vector<std::vector<Vector2>>& pieces,
                 std::string& error) {
    pieces.clear();
    std::vector<Vector2> poly;
    for (Vector2 p : outline) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            error = "a point is not a finite number";
            return false;
        }
        if (poly.empty() || (p - poly.back()).SqrMagnitude() > 1e-12f) poly.push_back(p);
    }
    while (poly.size() > 1 && (poly.front() - poly.back()).SqrMagnitude() <= 1e-12f) poly.pop_back();

    // Straight corners add nothing and would make ears of no area.
    double extent = 0;
    for (Vector2 p : poly) extent = std::max({extent, std::fabs(static_cast<double>(p.x)), std::fabs(static_cast<double>(p.y))});
    // Compared with Cross, which is an area, so it grows with the square of the largest
    // coordinate: 1e-9 up to coordinates of 1, 1e-5 at 100.
    const double flat = 1e-9 * std::max(1.0, extent * extent);
    // Passes repeat until one removes nothing: taking a corner out changes the turns beside it,
    // and the corner that slides into its place is skipped by ++i.
    for (bool removed = true; removed && poly.size() >= 3;) {
        removed = false;
        for (std::size_t i = 0; i < poly.size() && poly.size() >= 3; ++i) {
            const std::size_t n = poly.size();
            if (std::fabs(Cross(poly[(i + n - 1) % n], poly[i], poly[(i + 1) % n])) <= flat) {
                poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            }
        }
    }
    if (poly.size() < 3) {
        error = "needs at least 3 corners that are not in one line";
        return false;
    }
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a corner
            if (SegmentsMeet(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n])) {
                error = "its edges cross; give a simple outline";
                return false;
            }
        }
    }

    const double twice = TwiceArea(poly);
    if (std::fabs(twice) <= flat) {
        error = "has no area";
        return false;
    }
    if (twice < 0) std::reverse(poly.begin(), poly.end());

    if (static_cast<int>(n) <= maxCorners && IsConvex(poly, flat)) {
        pieces.push_back(std::move(poly));
        return true;
    }

    // Ear clipping into triangles, then joining neighbours while they stay convex and small enough.
    std::vector<int> ring(n);
    // The L (0,0), (2,0), (2,1), (1,1), (1,2), (0,2) becomes four triangles here, and the joining
    // below leaves two pieces of four corners when maxCorners allows four.
    for (std::size_t i = 0; i < n; ++i) ring[i] = static_cast<int>(i);
    std::vector<std::vector<int>> parts;
    while (ring.size() > 3) {
        bool clipped = false;
        const std::size_t m = ring.size();
        for (std::size_t i = 0; i < m; ++i) {
            const int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            const Vector2 a = poly[static_cast<std::size_t>(ia)], b = poly[static_cast<std::size_t>(ib)],
                          c = poly[static_cast<std::size_t>(ic)];
            if (Cross(a, b, c) <= flat) continue;
            bool empty = true;
            for (int k : ring) {
                if (k == ia || k == ib || k == ic) continue;
                if (InTriangle(poly[static_cast<std::size_t>(k)], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            parts.push_back({ia, ib, ic});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        // Without this a ring with no ear left would keep the loop running for ever.
        if (!clipped) {
            error = "could not be split into convex pieces";
            return false;
        }
    }
    parts.push_back(ring);

    auto toPoints = [&](const std::vector<int>& part) {
        std::vector<Vector2> pts;
        for (int k : part) pts.push_back(poly[static_cast<std::size_t>(k)]);
        return pts;
    };
    std::vector<int> joined;
    // Starts over after each join, since the erase shifts the indices; it ends because every join
    // leaves one part fewer.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < parts.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < parts.size() && !merged; ++j) {
                // The two shared corners are counted in both parts: a triangle and a quad make 3 +
                // 4 - 2 = 5.
                if (parts[i].size() + parts[j].size() - 2 > static_cast<std::size_t>(maxCorners)) continue;
                if (!Join(parts[i], parts[j], joined) || !IsConvex(toPoints(joined), flat)) continue;
                parts[i] = joined;
                parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
        }
    }
    for (const auto& part : parts) pieces.push_back(toPoints(part));
    return true;
}

}  // namespace platform::physics_detail
