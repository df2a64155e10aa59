#include "platform/render/vector_art.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/render/vector_polygon.hpp"
#include "platform/render/vector_shape.hpp"

namespace platform {

namespace {

using namespace vector_art_detail;
using Shape = VectorArt::Shape;

// Same ratio as SVG's default; below it a sharp corner's miter would poke far beyond the shape.
constexpr double kMiterLimit = 4.0;
constexpr double kDefaultTolerance = 0.002;
constexpr int kMinCircleSegments = 8;
constexpr int kMaxCircleSegments = 1024;
// Twice the area, in world units squared, under which a triangle cannot cover any pixel worth drawing.
constexpr double kMinTwiceArea = 1e-12;

// ---------------------------------------------------------------------------------------------------------
// Tessellation

// A contour point; a bevelled corner splits into the end of the incoming edge and the start of the outgoing.
struct Corner {
    Vec in, out;
};
using Contour = std::vector<Corner>;

struct Point {
    Vec p;
    RGBA8 c;
};

class MeshBuilder {
public:
    explicit MeshBuilder(Vec pivot) : pivot_(pivot) {}

    void Triangle(Point a, Point b, Point c) {
        const Vertex va = Place(a);
        Vertex vb = Place(b);
        Vertex vc = Place(c);
        const double twice = TwiceArea(va, vb, vc);
        if (!(std::abs(twice) > kMinTwiceArea)) return;
        if (twice < 0) std::swap(vb, vc);
        mesh_.indices.insert(mesh_.indices.end(), {Index(va), Index(vb), Index(vc)});
    }

    // Splits along whichever diagonal keeps both halves facing the same way, so a concave quad never
    // produces overlapping triangles.
    void Quad(Point a, Point b, Point c, Point d) {
        const double abc = Cross(b.p - a.p, c.p - a.p);
        const double acd = Cross(c.p - a.p, d.p - a.p);
        if (abc * acd >= 0) {
            Triangle(a, b, c);
            Triangle(a, c, d);
        } else {
            Triangle(a, b, d);
            Triangle(b, c, d);
        }
    }

    VectorMesh Finish() { return std::move(mesh_); }

private:
    struct Vertex {
        float x, y;
        RGBA8 c;
    };
    struct Key {
        uint32_t x, y, c;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            uint64_t h = (uint64_t{k.x} << 32 | k.y) * 0x9E3779B97F4A7C15ull;
            h ^= (h >> 29) + k.c * 0xBF58476D1CE4E5B9ull;
            return static_cast<size_t>(h ^ (h >> 32));
        }
    };

    Vertex Place(Point q) const {
        // Adding +0.0f folds -0 into 0 so both spellings of zero share one vertex.
        return {static_cast<float>(q.p.x - pivot_.x) + 0.0f, static_cast<float>(q.p.y - pivot_.y) + 0.0f,
                q.c};
    }

    static double TwiceArea(const Vertex& a, const Vertex& b, const Vertex& c) {
        return (double{b.x} - a.x) * (double{c.y} - a.y) - (double{b.y} - a.y) * (double{c.x} - a.x);
    }

    int Index(const Vertex& v) {
        Key key;
        std::memcpy(&key.x, &v.x, sizeof key.x);
        std::memcpy(&key.y, &v.y, sizeof key.y);
        std::memcpy(&key.c, &v.c, sizeof key.c);
        const auto [it, added] = lookup_.try_emplace(key, static_cast<int>(mesh_.vertices.size()));
        if (added) {
            mesh_.vertices.push_back({v.x, v.y, v.c});
            // Only the fringe is fully transparent: invisible shapes are skipped before they get here.
            if (v.c.a > 0) {
                if (!hasBounds_) {
                    mesh_.minX = mesh_.maxX = v.x;
                    mesh_.minY = mesh_.maxY = v.y;
                    hasBounds_ = true;
                }
                mesh_.minX = std::min(mesh_.minX, v.x);
                mesh_.maxX = std::max(mesh_.maxX, v.x);
                mesh_.minY = std::min(mesh_.minY, v.y);
                mesh_.maxY = std::max(mesh_.maxY, v.y);
            }
        }
        return it->second;
    }

    Vec pivot_;
    VectorMesh mesh_;
    std::unordered_map<Key, int, KeyHash> lookup_;
    bool hasBounds_ = false;
};

// Segments for a full circle of radius `r` so no chord strays more than `tolerance` from the arc; a multiple
// of four so the points include the extremes along both axes, which keeps bounds exact.
int CircleSegments(double r, double tolerance) {
    const double ratio = std::clamp(1.0 - tolerance / r, 0.0, 1.0);
    const double step = std::acos(ratio);
    int n = step > 0 ? static_cast<int>(std::ceil(kPi / step)) : kMaxCircleSegments;
    n = std::clamp(n, kMinCircleSegments, kMaxCircleSegments);
    return (n + 3) / 4 * 4;
}

// Exact at the quarter turns, and every quadrant is a rotation of the first, so arcs that meet share points.
std::vector<Vec> UnitCircle(int n) {
    std::vector<Vec> unit(static_cast<size_t>(n));
    const int quarter = n / 4;
    for (int k = 0; k < quarter; ++k) {
        const double angle = 2 * kPi * k / n;
        Vec v = k == 0 ? Vec{1, 0} : Vec{std::cos(angle), std::sin(angle)};
        for (int q = 0; q < 4; ++q) {
            unit[static_cast<size_t>(k + q * quarter)] = v;
            v = {-v.y, v.x};
        }
    }
    return unit;
}

class ShapeOutline {
public:
    ShapeOutline(const Shape& shape, double reach, double tolerance) : shape_(shape) {
        if (shape.kind == Shape::Kind::kEllipse) {
            unit_ = UnitCircle(CircleSegments(std::max(shape.halfW, shape.halfH) + reach, tolerance));
        } else if (shape.kind == Shape::Kind::kBox && shape.cornerRadius > 0) {
            unit_ = UnitCircle(CircleSegments(shape.cornerRadius + reach, tolerance));
        }
    }

    // The shape's edge moved `d` outwards (inwards when negative), with the same number of corners for every
    // `d` so that any two contours can be stitched into a ring.
    Contour At(double d) const {
        switch (shape_.kind) {
            case Shape::Kind::kBox:
                return Box(d);
            case Shape::Kind::kEllipse:
                return Ellipse(d);
            case Shape::Kind::kPolygon:
                break;
        }
        return Polygon(d);
    }

    // Polygons use the ear-clipped triangles. Convex shapes zigzag from one side to the other: as many
    // triangles as a fan, without a fan's needles that rasterisers round badly.
    void Fill(MeshBuilder& mesh, RGBA8 color) const {
        if (shape_.kind == Shape::Kind::kPolygon) {
            if (shape_.triangles.empty()) shape_.triangles = EarClip(shape_.points);
            const std::vector<int>& t = shape_.triangles;
            for (size_t i = 0; i + 2 < t.size(); i += 3) {
                mesh.Triangle({shape_.points[static_cast<size_t>(t[i])], color},
                              {shape_.points[static_cast<size_t>(t[i + 1])], color},
                              {shape_.points[static_cast<size_t>(t[i + 2])], color});
            }
            return;
        }
        const Contour edge = At(0);
        if (edge.size() < 3) return;
        size_t front = 0;
        size_t back = edge.size() - 1;
        for (bool advanceFront = true; back - front >= 2; advanceFront = !advanceFront) {
            if (advanceFront) {
                mesh.Triangle({edge[front].in, color}, {edge[front + 1].in, color}, {edge[back].in, color});
                ++front;
            } else {
                mesh.Triangle({edge[front].in, color}, {edge[back - 1].in, color}, {edge[back].in, color});
                --back;
            }
        }
    }

private:
    Vec Place(Vec local) const {
        return shape_.center + Vec{shape_.cosRot * local.x - shape_.sinRot * local.y,
                                   shape_.sinRot * local.x + shape_.cosRot * local.y};
    }

    // Growing a rounded rect grows its corner radius with it; shrinking past the radius leaves sharp
    // corners, which is the exact offset. Plain rects keep sharp (mitred) corners either way.
    Contour Box(double d) const {
        const double hw = std::max(0.0, shape_.halfW + d);
        const double hh = std::max(0.0, shape_.halfH + d);
        const bool rounded = shape_.cornerRadius > 0;
        const double r = rounded ? std::clamp(shape_.cornerRadius + d, 0.0, std::min(hw, hh)) : 0.0;
        const double ax = hw - r;
        const double ay = hh - r;
        const std::array<Vec, 4> centers = {Vec{ax, ay}, Vec{-ax, ay}, Vec{-ax, -ay}, Vec{ax, -ay}};
        const size_t perCorner = unit_.size() / 4;
        Contour out;
        out.reserve(4 * (perCorner + 1));
        for (size_t k = 0; k < 4; ++k) {
            if (!rounded) {
                const Vec p = Place(centers[k]);
                out.push_back({p, p});
                continue;
            }
            for (size_t j = 0; j <= perCorner; ++j) {
                const Vec p = Place(centers[k] + unit_[(k * perCorner + j) % unit_.size()] * r);
                out.push_back({p, p});
            }
        }
        return out;
    }

    // Outwards the points move along the true normal, which is exact. Inwards that would fold where the
    // curve is tighter than `d`, so the radii shrink instead: exact for circles, close for ellipses.
    Contour Ellipse(double d) const {
        const double a = shape_.halfW;
        const double b = shape_.halfH;
        Contour out;
        out.reserve(unit_.size());
        for (const Vec u : unit_) {
            Vec local;
            if (d >= 0) {
                local = Vec{a * u.x, b * u.y} + Normalized(Vec{b * u.x, a * u.y}) * d;
            } else {
                local = Vec{std::max(0.0, a + d) * u.x, std::max(0.0, b + d) * u.y};
            }
            const Vec p = Place(local);
            out.push_back({p, p});
        }
        return out;
    }

    Contour Polygon(double d) const {
        const std::vector<Vec>& p = shape_.points;
        const size_t n = p.size();
        Contour out(n);
        for (size_t i = 0; i < n; ++i) {
            if (d == 0) {
                out[i] = {p[i], p[i]};
                continue;
            }
            const Vec e0 = Normalized(p[i] - p[(i + n - 1) % n]);
            const Vec e1 = Normalized(p[(i + 1) % n] - p[i]);
            const Vec n0 = {e0.y, -e0.x};  // outward, as the polygon runs counter-clockwise
            const Vec n1 = {e1.y, -e1.x};
            const Vec bisector = n0 + n1;
            const double cosHalf = Length(bisector) / 2;  // cosine of half the angle between the normals
            if (cosHalf >= 1.0 / kMiterLimit) {
                const Vec miter = bisector * (d / (2 * cosHalf * cosHalf));
                out[i] = {p[i] + miter, p[i] + miter};
                continue;
            }
            // Outside of the turn: bevel. Inside: the miter point would run far past short edges, so cap it.
            const bool outsideOfTurn = (Cross(e0, e1) > 0) == (d > 0);
            if (outsideOfTurn || cosHalf < 1e-9) {
                out[i] = {p[i] + n0 * d, p[i] + n1 * d};
            } else {
                const Vec capped = p[i] + Normalized(bisector) * (d * kMiterLimit);
                out[i] = {capped, capped};
            }
        }
        return out;
    }

    const Shape& shape_;
    std::vector<Vec> unit_;
};

void Ring(MeshBuilder& mesh, const Contour& inner, RGBA8 innerColor, const Contour& outer, RGBA8 outerColor) {
    const size_t n = inner.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        if (!(inner[i].in == inner[i].out) || !(outer[i].in == outer[i].out)) {
            mesh.Quad({inner[i].in, innerColor}, {inner[i].out, innerColor}, {outer[i].out, outerColor},
                      {outer[i].in, outerColor});
        }
        mesh.Quad({inner[i].out, innerColor}, {inner[j].in, innerColor}, {outer[j].in, outerColor},
                  {outer[i].out, outerColor});
    }
}

RGBA8 Transparent(RGBA8 c) {
    return {c.r, c.g, c.b, 0};
}

}  // namespace

VectorArt::VectorArt() = default;
VectorArt::VectorArt(const VectorArt&) = default;
VectorArt::VectorArt(VectorArt&&) noexcept = default;
VectorArt& VectorArt::operator=(const VectorArt&) = default;
VectorArt& VectorArt::operator=(VectorArt&&) noexcept = default;
VectorArt::~VectorArt() = default;

size_t VectorArt::shapeCount() const {
    return shapes_.size();
}

VectorMesh VectorArt::Tessellate(float fringe) const {
    const double f = std::isfinite(fringe) && fringe > 0 ? fringe : 0.0;
    const double tolerance = f > 0 ? f / 4 : kDefaultTolerance;
    MeshBuilder mesh(Vec{pivotX_, pivotY_});
    for (const Shape& shape : shapes_) {
        const bool filled = shape.fill && shape.fill->a > 0;
        const bool outlined = shape.outline && shape.outline->a > 0;
        if (!filled && !outlined) continue;
        const double half = outlined ? shape.outlineWidth / 2 : 0.0;
        const ShapeOutline edge(shape, half + f, tolerance);
        if (filled) {
            edge.Fill(mesh, *shape.fill);
            // An opaque outline hides the fill's edge, so its fringe would only cost vertices.
            if (f > 0 && (!outlined || shape.outline->a < 255)) {
                Ring(mesh, edge.At(0), *shape.fill, edge.At(f), Transparent(*shape.fill));
            }
        }
        if (outlined) {
            const RGBA8 c = *shape.outline;
            const Contour inner = edge.At(-half);
            const Contour outer = edge.At(half);
            Ring(mesh, inner, c, outer, c);
            if (f > 0) {
                Ring(mesh, outer, c, edge.At(half + f), Transparent(c));
                Ring(mesh, edge.At(-half - f), Transparent(c), inner, c);
            }
        }
    }
    return mesh.Finish();
}

}  // namespace platform
