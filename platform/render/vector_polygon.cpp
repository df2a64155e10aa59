// A polygon's outline made ready for the tessellator: repeated and collinear points dropped, an
// outline that touches itself refused, the winding made counter-clockwise; and its fill ear-clipped.
#include "platform/render/vector_polygon.hpp"

#include <algorithm>
#include <numeric>
#include <string>

namespace platform {
namespace vector_art_detail {
namespace {

bool SegmentsTouch(Vec p1, Vec p2, Vec q1, Vec q2) {
    const int o1 = Sign(Cross(p2 - p1, q1 - p1));
    const int o2 = Sign(Cross(p2 - p1, q2 - p1));
    const int o3 = Sign(Cross(q2 - q1, p1 - q1));
    const int o4 = Sign(Cross(q2 - q1, p2 - q1));
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    // Collinear cases: a point of one segment lying on the other.
    const auto within = [](Vec a, Vec b, Vec p) {
        return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
               p.y <= std::max(a.y, b.y);
    };
    return (o1 == 0 && within(p1, p2, q1)) || (o2 == 0 && within(p1, p2, q2)) ||
           (o3 == 0 && within(q1, q2, p1)) || (o4 == 0 && within(q1, q2, p2));
}

// Edges i and j of the outline (point i to i + 1) within each other's bounding box. Edges whose boxes
// are apart cannot touch: only rounding on edges in a line could have said they did.
bool BoxesMeet(const std::vector<Vec>& p, size_t i, size_t j) {
    const size_t n = p.size();
    const Vec a = p[i], b = p[(i + 1) % n], c = p[j], d = p[(j + 1) % n];
    const auto overlap = [](double a0, double a1, double b0, double b1) {
        return std::max(std::min(a0, a1), std::min(b0, b1)) <= std::min(std::max(a0, a1), std::max(b0, b1));
    };
    return overlap(a.x, b.x, c.x, d.x) && overlap(a.y, b.y, c.y, d.y);
}

// Whether two edges of the outline that are not neighbours touch: a sweep along x over the edges' boxes,
// so that an outline of many points costs about n log n rather than n squared.
bool AnyEdgesTouch(const std::vector<Vec>& p) {
    const size_t n = p.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    const auto left = [&](size_t e) { return std::min(p[e].x, p[(e + 1) % n].x); };
    const auto right = [&](size_t e) { return std::max(p[e].x, p[(e + 1) % n].x); };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return left(a) < left(b); });
    for (size_t k = 0; k < n; ++k) {
        const size_t e = order[k];
        const double end = right(e);
        for (size_t m = k + 1; m < n && left(order[m]) <= end; ++m) {
            const size_t i = std::min(e, order[m]), j = std::max(e, order[m]);
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share an end
            if (BoxesMeet(p, i, j) && SegmentsTouch(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
        }
    }
    return false;
}

double SignedArea(const std::vector<Vec>& p) {
    double twice = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) twice += Cross(p[i], p[(i + 1) % n]);
    return twice / 2;
}

}  // namespace

std::vector<int> EarClip(const std::vector<Vec>& p) {
    std::vector<int> ring(p.size());
    std::iota(ring.begin(), ring.end(), 0);
    std::vector<int> out;
    out.reserve(3 * (p.size() - 2));
    const auto inside = [](Vec q, Vec a, Vec b, Vec c) {
        return Cross(b - a, q - a) >= 0 && Cross(c - b, q - b) >= 0 && Cross(a - c, q - c) >= 0;
    };
    size_t k = 0;
    size_t sinceClip = 0;
    while (ring.size() > 3) {
        const size_t m = ring.size();
        k %= m;
        const int ia = ring[(k + m - 1) % m];
        const int ib = ring[k];
        const int ic = ring[(k + 1) % m];
        bool clip = false;
        bool emit = true;
        if (IsFlat(p[ia], p[ib], p[ic])) {
            clip = true;  // earlier clips left it on a straight line; dropping it changes nothing
            emit = false;
        } else if (Cross(p[ib] - p[ia], p[ic] - p[ib]) > 0) {
            clip = true;
            for (const int v : ring) {
                if (v != ia && v != ib && v != ic && inside(p[v], p[ia], p[ib], p[ic])) {
                    clip = false;
                    break;
                }
            }
        }
        if (!clip && sinceClip >= m) {
            // Rounding has hidden every ear; take the most convex corner so the loop always ends.
            double best = -1;
            for (size_t j = 0; j < m; ++j) {
                const double turn =
                    Cross(p[ring[j]] - p[ring[(j + m - 1) % m]], p[ring[(j + 1) % m]] - p[ring[j]]);
                if (turn > best) {
                    best = turn;
                    k = j;
                }
            }
            clip = true;
            emit = best > 0;
        }
        if (clip) {
            if (emit) {
                out.insert(out.end(), {ring[(k + m - 1) % m], ring[k], ring[(k + 1) % m]});
            }
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
            // The neighbour before the clipped corner may have just become an ear.
            k = (k + ring.size() - 1) % ring.size();
            sinceClip = 0;
        } else {
            ++k;
            ++sinceClip;
        }
    }
    if (!IsFlat(p[ring[0]], p[ring[1]], p[ring[2]])) out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

bool ClosePolygon(std::vector<Vec> p, VectorArt::Shape& shape, std::string& problem) {
    // Remember where each kept point came from so messages can name the artist's indices.
    std::vector<size_t> source(p.size());
    std::iota(source.begin(), source.end(), size_t{0});
    for (bool changed = true; changed && p.size() >= 3;) {
        changed = false;
        for (size_t i = 0; i < p.size() && p.size() >= 3;) {
            const size_t n = p.size();
            const Vec prev = p[(i + n - 1) % n];
            if (p[i] == prev || IsFlat(prev, p[i], p[(i + 1) % n])) {
                p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
                source.erase(source.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            } else {
                ++i;
            }
        }
    }
    if (p.size() < 3) {
        problem = "expected at least 3 points that are not all on one line";
        return false;
    }
    const size_t n = p.size();
    // The first pair in order is named; a search of every pair runs only once a sweep has seen one.
    const bool touching = AnyEdgesTouch(p);
    for (size_t i = 0; touching && i < n; ++i) {
        // Edge i runs from point i to point i + 1; its neighbours share an end with it by construction.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (BoxesMeet(p, i, j) && SegmentsTouch(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) {
                problem = "the edge from point " + std::to_string(source[i]) + " to " +
                          std::to_string(source[(i + 1) % n]) + " touches the edge from point " +
                          std::to_string(source[j]) + " to " + std::to_string(source[(j + 1) % n]) +
                          "; a polygon's outline must not touch or cross itself";
                return false;
            }
        }
    }
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    shape.points = std::move(p);
    return true;
}

}  // namespace vector_art_detail
}  // namespace platform
