#include "platform/render/vector_art.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

using nlohmann::json;

constexpr double kPi = std::numbers::pi;
constexpr double kMaxExtent = 1e4;
constexpr size_t kMaxPolygonPoints = 1024;
constexpr size_t kMaxFileBytes = 16u << 20;
// Same ratio as SVG's default; below it a sharp corner's miter would poke far beyond the shape.
constexpr double kMiterLimit = 4.0;
constexpr double kDefaultTolerance = 0.002;
constexpr int kMinCircleSegments = 8;
constexpr int kMaxCircleSegments = 1024;
// Twice the area, in world units squared, under which a triangle cannot cover any pixel worth drawing.
constexpr double kMinTwiceArea = 1e-12;

struct Vec {
    double x = 0, y = 0;
};

Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s};
}
bool operator==(Vec a, Vec b) {
    return a.x == b.x && a.y == b.y;
}
double Cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}
double Length(Vec a) {
    return std::hypot(a.x, a.y);
}
Vec Normalized(Vec a) {
    const double len = Length(a);
    return len > 0 ? a * (1.0 / len) : Vec{};
}

int Sign(double v) {
    return (v > 0) - (v < 0);
}

// Both a near-zero turn and a complete reversal count: either way the middle point adds nothing.
bool IsFlat(Vec a, Vec b, Vec c) {
    const Vec ab = b - a;
    const Vec bc = c - b;
    return std::abs(Cross(ab, bc)) <= 1e-12 * Length(ab) * Length(bc);
}

}  // namespace

struct VectorArt::Shape {
    enum class Kind { kBox, kEllipse, kPolygon };
    Kind kind = Kind::kBox;
    Vec center;
    double halfW = 0, halfH = 0;  // box: half the size; ellipse: the radii
    double cornerRadius = 0;
    double cosRot = 1, sinRot = 0;
    std::vector<Vec> points;     // polygon, counter-clockwise
    std::vector<int> triangles;  // polygon fill, three indices into `points` each
    std::optional<RGBA8> fill;
    std::optional<RGBA8> outline;
    double outlineWidth = 0;
};

namespace {

using Shape = VectorArt::Shape;

// ---------------------------------------------------------------------------------------------------------
// Parsing

std::string PointerToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Child(const std::string& path, std::string_view key) {
    return path + "/" + PointerToken(key);
}
std::string Child(const std::string& path, size_t index) {
    return path + "/" + std::to_string(index);
}

enum class Range { kCoordinate, kPositive, kNonNegative, kUnit, kFinite };

class Reader {
public:
    explicit Reader(std::string& error) : error_(error) {}

    bool Fail(const std::string& path, std::string_view what) {
        error_ = (path.empty() ? std::string("(root)") : path) + ": " + std::string(what);
        return false;
    }

    bool Number(const json& v, const std::string& path, Range range, double& out) {
        if (!v.is_number()) return Fail(path, "expected a number");
        const double x = v.get<double>();
        bool ok = std::isfinite(x);
        const char* expected = "expected a finite number";
        switch (range) {
            case Range::kCoordinate:
                ok = ok && std::abs(x) <= kMaxExtent;
                expected = "expected a number from -10000 to 10000";
                break;
            case Range::kPositive:
                ok = ok && x > 0 && x <= kMaxExtent;
                expected = "expected a number above 0 and up to 10000";
                break;
            case Range::kNonNegative:
                ok = ok && x >= 0 && x <= kMaxExtent;
                expected = "expected a number from 0 to 10000";
                break;
            case Range::kUnit:
                ok = ok && x >= 0 && x <= 1;
                expected = "expected a number from 0 to 1";
                break;
            case Range::kFinite:
                break;
        }
        if (!ok) return Fail(path, expected);
        out = x;
        return true;
    }

    // `shape` names the pair in messages, e.g. "[width, height]".
    bool Pair(const json& v, const std::string& path, Range range, const char* shape, Vec& out) {
        if (!v.is_array() || v.size() != 2) return Fail(path, std::string("expected ") + shape);
        return Number(v[0], Child(path, size_t{0}), range, out.x) &&
               Number(v[1], Child(path, size_t{1}), range, out.y);
    }

    bool Color(const json& v, const std::string& path, RGBA8& out) {
        static constexpr const char* kExpected =
            "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] with components from 0 to 1";
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return Fail(path, kExpected);
            std::array<uint8_t, 4> c = {0, 0, 0, 255};
            for (size_t i = 1; i < s.size(); ++i) {
                const char ch = s[i];
                int digit;
                if (ch >= '0' && ch <= '9') {
                    digit = ch - '0';
                } else if (ch >= 'a' && ch <= 'f') {
                    digit = ch - 'a' + 10;
                } else if (ch >= 'A' && ch <= 'F') {
                    digit = ch - 'A' + 10;
                } else {
                    return Fail(path, kExpected);
                }
                uint8_t& channel = c[(i - 1) / 2];
                channel = static_cast<uint8_t>((i % 2 == 1) ? digit << 4 : channel | digit);
            }
            out = {c[0], c[1], c[2], c[3]};
            return true;
        }
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return Fail(path, kExpected);
        std::array<uint8_t, 4> c = {0, 0, 0, 255};
        for (size_t i = 0; i < v.size(); ++i) {
            double component = 0;
            if (!Number(v[i], Child(path, i), Range::kUnit, component)) return false;
            c[i] = static_cast<uint8_t>(std::lround(component * 255.0));
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }

    bool OnlyKeys(const json& obj, const std::string& path, std::initializer_list<std::string_view> allowed,
                  std::string_view owner) {
        for (const auto& item : obj.items()) {
            if (std::find(allowed.begin(), allowed.end(), item.key()) == allowed.end()) {
                return Fail(Child(path, item.key()), std::string("unknown key for ") + std::string(owner));
            }
        }
        return true;
    }

    const json* Find(const json& obj, const char* key) {
        const auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    bool Missing(const std::string& path, const char* key, const char* expected) {
        return Fail(Child(path, key), std::string("missing (") + expected + ")");
    }

    bool OptionalName(const json& obj, const std::string& path) {
        const json* name = Find(obj, "name");
        if (name && !name->is_string()) return Fail(Child(path, "name"), "expected a string");
        return true;
    }

    bool Sprite(const json& sprite, std::vector<Shape>& shapes, Vec& pivot);

private:
    bool ParseShape(const json& v, const std::string& path, Shape& shape);
    bool Polygon(const json& v, const std::string& path, Shape& shape);

    std::string& error_;
};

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

double SignedArea(const std::vector<Vec>& p) {
    double twice = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) twice += Cross(p[i], p[(i + 1) % n]);
    return twice / 2;
}

// Expects a simple counter-clockwise polygon without repeated or collinear points.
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

bool Reader::Polygon(const json& v, const std::string& path, Shape& shape) {
    const std::string pointsPath = Child(path, "points");
    const json* points = Find(v, "points");
    if (!points) return Missing(path, "points", "expected [[x, y], ...]");
    if (!points->is_array()) return Fail(pointsPath, "expected [[x, y], ...]");
    if (points->size() > kMaxPolygonPoints) return Fail(pointsPath, "expected at most 1024 points");
    std::vector<Vec> p(points->size());
    for (size_t i = 0; i < p.size(); ++i) {
        if (!Pair((*points)[i], Child(pointsPath, i), Range::kCoordinate, "[x, y]", p[i])) return false;
    }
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
    if (p.size() < 3) return Fail(pointsPath, "expected at least 3 points that are not all on one line");
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        // Edge i runs from point i to point i + 1; its neighbours share an end with it by construction.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (SegmentsTouch(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) {
                return Fail(pointsPath, "the edge from point " + std::to_string(source[i]) + " to " +
                                            std::to_string(source[(i + 1) % n]) +
                                            " touches the edge from point " + std::to_string(source[j]) +
                                            " to " + std::to_string(source[(j + 1) % n]) +
                                            "; a polygon's outline must not touch or cross itself");
            }
        }
    }
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    shape.triangles = EarClip(p);
    shape.points = std::move(p);
    return true;
}

bool Reader::ParseShape(const json& v, const std::string& path, Shape& shape) {
    if (!v.is_object()) return Fail(path, "expected an object");
    static constexpr const char* kTypes =
        "expected one of \"rect\", \"roundrect\", \"circle\", \"ellipse\", \"polygon\"";
    const json* typeValue = Find(v, "type");
    if (!typeValue) return Missing(path, "type", kTypes);
    if (!typeValue->is_string()) return Fail(Child(path, "type"), kTypes);
    const std::string& type = typeValue->get_ref<const std::string&>();

    bool ok = true;
    if (type == "rect") {
        ok = OnlyKeys(v, path, {"type", "name", "fill", "outline", "center", "size", "rotation"}, "a rect");
    } else if (type == "roundrect") {
        ok = OnlyKeys(v, path, {"type", "name", "fill", "outline", "center", "size", "radius", "rotation"},
                      "a roundrect");
    } else if (type == "circle") {
        ok = OnlyKeys(v, path, {"type", "name", "fill", "outline", "center", "radius"}, "a circle");
    } else if (type == "ellipse") {
        ok = OnlyKeys(v, path, {"type", "name", "fill", "outline", "center", "radii", "rotation"},
                      "an ellipse");
    } else if (type == "polygon") {
        ok = OnlyKeys(v, path, {"type", "name", "fill", "outline", "points"}, "a polygon");
    } else {
        return Fail(Child(path, "type"), kTypes);
    }
    if (!ok || !OptionalName(v, path)) return false;

    if (const json* center = Find(v, "center")) {
        if (!Pair(*center, Child(path, "center"), Range::kCoordinate, "[x, y]", shape.center)) return false;
    }
    if (const json* rotation = Find(v, "rotation")) {
        double degrees = 0;
        if (!Number(*rotation, Child(path, "rotation"), Range::kFinite, degrees)) return false;
        const double radians = std::fmod(degrees, 360.0) * kPi / 180.0;
        shape.cosRot = std::cos(radians);
        shape.sinRot = std::sin(radians);
    }

    if (type == "rect" || type == "roundrect") {
        shape.kind = Shape::Kind::kBox;
        const json* size = Find(v, "size");
        if (!size) return Missing(path, "size", "expected [width, height]");
        Vec wh;
        if (!Pair(*size, Child(path, "size"), Range::kPositive, "[width, height]", wh)) return false;
        shape.halfW = wh.x / 2;
        shape.halfH = wh.y / 2;
        if (type == "roundrect") {
            const json* radius = Find(v, "radius");
            if (!radius) return Missing(path, "radius", "expected a number");
            double r = 0;
            if (!Number(*radius, Child(path, "radius"), Range::kNonNegative, r)) return false;
            shape.cornerRadius = std::min({r, shape.halfW, shape.halfH});
        }
    } else if (type == "circle") {
        shape.kind = Shape::Kind::kEllipse;
        const json* radius = Find(v, "radius");
        if (!radius) return Missing(path, "radius", "expected a number");
        if (!Number(*radius, Child(path, "radius"), Range::kPositive, shape.halfW)) return false;
        shape.halfH = shape.halfW;
    } else if (type == "ellipse") {
        shape.kind = Shape::Kind::kEllipse;
        const json* radii = Find(v, "radii");
        if (!radii) return Missing(path, "radii", "expected [rx, ry]");
        Vec r;
        if (!Pair(*radii, Child(path, "radii"), Range::kPositive, "[rx, ry]", r)) return false;
        shape.halfW = r.x;
        shape.halfH = r.y;
    } else {
        shape.kind = Shape::Kind::kPolygon;
        if (!Polygon(v, path, shape)) return false;
    }

    if (const json* fill = Find(v, "fill")) {
        RGBA8 color;
        if (!Color(*fill, Child(path, "fill"), color)) return false;
        shape.fill = color;
    }
    if (const json* outline = Find(v, "outline")) {
        const std::string outlinePath = Child(path, "outline");
        if (!outline->is_object())
            return Fail(outlinePath, "expected {\"color\": colour, \"width\": number}");
        if (!OnlyKeys(*outline, outlinePath, {"color", "width"}, "an outline")) return false;
        const json* color = Find(*outline, "color");
        if (!color) return Missing(outlinePath, "color", "expected a colour");
        RGBA8 c;
        if (!Color(*color, Child(outlinePath, "color"), c)) return false;
        const json* width = Find(*outline, "width");
        if (!width) return Missing(outlinePath, "width", "expected a number");
        if (!Number(*width, Child(outlinePath, "width"), Range::kPositive, shape.outlineWidth)) return false;
        shape.outline = c;
    }
    if (!shape.fill && !shape.outline) return Fail(path, "expected \"fill\", \"outline\" or both");
    return true;
}

bool Reader::Sprite(const json& sprite, std::vector<Shape>& shapes, Vec& pivot) {
    if (!sprite.is_object()) return Fail("", "expected an object with \"shapes\"");
    if (!OnlyKeys(sprite, "", {"shapes", "pivot", "name"}, "a sprite") || !OptionalName(sprite, "")) {
        return false;
    }
    if (const json* p = Find(sprite, "pivot")) {
        if (!Pair(*p, "/pivot", Range::kCoordinate, "[x, y]", pivot)) return false;
    }
    const json* list = Find(sprite, "shapes");
    if (!list) return Missing("", "shapes", "expected a list of shapes");
    if (!list->is_array()) return Fail("/shapes", "expected a list of shapes");
    if (list->empty()) return Fail("/shapes", "expected at least one shape");
    shapes.resize(list->size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (!ParseShape((*list)[i], Child("/shapes", i), shapes[i])) return false;
    }
    return true;
}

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

std::optional<VectorArt> VectorArt::Parse(const nlohmann::json& sprite, std::string& error) {
    VectorArt art;
    Vec pivot;
    Reader reader(error);
    if (!reader.Sprite(sprite, art.shapes_, pivot)) return std::nullopt;
    art.pivotX_ = pivot.x;
    art.pivotY_ = pivot.y;
    return art;
}

std::optional<VectorArt> VectorArt::Load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot open the file";
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        if (text.size() > kMaxFileBytes) {
            error = path + ": file is larger than 16 MiB; not a sprite";
            return std::nullopt;
        }
    }
    if (file.bad()) {
        error = path + ": cannot read the file";
        return std::nullopt;
    }
    json sprite;
    try {
        sprite = json::parse(text);
    } catch (const json::exception& e) {
        // Keep the "line 3, column 7: ..." part; the exception's id means nothing to an artist.
        std::string what = e.what();
        const size_t bracket = what.find("] ");
        if (what.rfind("[json.exception", 0) == 0 && bracket != std::string::npos) what.erase(0, bracket + 2);
        error = path + ": invalid JSON: " + what;
        return std::nullopt;
    }
    std::optional<VectorArt> art = Parse(sprite, error);
    if (!art) error = path + ": " + error;
    return art;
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
