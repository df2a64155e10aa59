// Reading sprite files: the JSON drawing format checked, shape by shape, into the form the
// tessellator takes (see vector_art.hpp for the format).
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <string_view>

#include "platform/reflect/content_file.hpp"
#include "platform/reflect/json_reader.hpp"
#include "platform/render/vector_art.hpp"
#include "platform/render/vector_shape.hpp"

namespace platform {

namespace {

using nlohmann::json;
using namespace vector_art_detail;
using Shape = VectorArt::Shape;

constexpr double kMaxExtent = 1e4;
constexpr size_t kMaxPolygonPoints = 1024;

// ---------------------------------------------------------------------------------------------------------
// Parsing


enum class Range { kCoordinate, kPositive, kNonNegative, kUnit, kFinite };

// Where a value sits, as a chain of steps on the stack: a sprite has thousands of numbers, and a JSON
// pointer made for each of them cost more than reading them. The pointer is spelt out only for a message.
class Place {
public:
    Place() = default;
    Place operator/(std::string_view key) const { return Place(this, key, 0); }
    Place operator/(std::size_t index) const { return Place(this, {}, index + 1); }

    JsonPointer Pointer() const {
        if (!m_parent) return JsonPointer();
        JsonPointer at = m_parent->Pointer();
        if (m_index > 0) return at / (m_index - 1);
        return at / std::string(m_key);
    }

private:
    Place(const Place* parent, std::string_view key, std::size_t index) : m_parent(parent), m_key(key), m_index(index) {}
    const Place* m_parent = nullptr;  // none for the root
    std::string_view m_key;
    std::size_t m_index = 0;  // one past the list index, or 0 for a key
};

class Reader {
public:
    explicit Reader(std::string& error) : error_(error) {}

    bool Fail(const JsonPointer& path, std::string_view what) {
        error_ = PointerText(path) + ": " + OneLine(what);
        return false;
    }
    bool Fail(const Place& place, std::string_view what) { return Fail(place.Pointer(), what); }

    /// Why `v` is not a number in the range (none when it is, and then it is in `out`).
    static const char* NumberProblem(const json& v, Range range, double& out) {
        if (!v.is_number()) return "expected a number";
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
        if (!ok) return expected;
        out = x;
        return nullptr;
    }

    bool Number(const json& v, const Place& path, Range range, double& out) {
        if (const char* problem = NumberProblem(v, range, out)) return Fail(path, problem);
        return true;
    }

    // `shape` names the pair in messages, e.g. "[width, height]".
    bool Pair(const json& v, const Place& path, Range range, const char* shape, Vec& out) {
        return PairAt(v, [&] { return path; }, range, shape, out);
    }
    /// The same with the place worked out only for a message: a polygon has many points.
    template <class PathOf>
    bool PairAt(const json& v, PathOf&& pathOf, Range range, const char* shape, Vec& out) {
        if (!v.is_array() || v.size() != 2) return Fail(pathOf(), std::string("expected ") + shape);
        for (std::size_t i = 0; i < 2; ++i)
            if (const char* problem = NumberProblem(v[i], range, i == 0 ? out.x : out.y))
                return Fail(pathOf() / i, problem);
        return true;
    }

    bool Color(const json& v, const Place& path, RGBA8& out) {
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
            if (!Number(v[i], path / i, Range::kUnit, component)) return false;
            c[i] = static_cast<uint8_t>(std::lround(component * 255.0));
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }

    bool OnlyKeys(const json& obj, const Place& path, std::initializer_list<std::string_view> allowed,
                  std::string_view owner) {
        try {
            JsonReader(obj).OnlyKeys(allowed, owner);
            return true;
        } catch (const FieldError& e) {
            return Fail(path.Pointer() / e.subpath, e.what());
        }
    }

    const json* Find(const json& obj, const char* key) {
        const auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    bool Missing(const Place& path, const char* key, const char* expected) {
        return Fail(path / key, std::string("missing (") + expected + ")");
    }

    bool OptionalName(const json& obj, const Place& path) {
        const json* name = Find(obj, "name");
        if (name && !name->is_string()) return Fail(path / "name", "expected a string");
        return true;
    }

    bool Sprite(const json& sprite, std::vector<Shape>& shapes, Vec& pivot);

private:
    bool ParseShape(const json& v, const Place& path, Shape& shape);
    bool Polygon(const json& v, const Place& path, Shape& shape);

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

bool Reader::Polygon(const json& v, const Place& path, Shape& shape) {
    const Place pointsPath = path / "points";
    const json* points = Find(v, "points");
    if (!points) return Missing(path, "points", "expected [[x, y], ...]");
    if (!points->is_array()) return Fail(pointsPath, "expected [[x, y], ...]");
    if (points->size() > kMaxPolygonPoints) return Fail(pointsPath, "expected at most 1024 points");
    std::vector<Vec> p(points->size());
    for (size_t i = 0; i < p.size(); ++i) {
        const auto place = [&] { return pointsPath / i; };
        if (!PairAt((*points)[i], place, Range::kCoordinate, "[x, y]", p[i])) return false;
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
    // The first pair in order is named; a search of every pair runs only once a sweep has seen one.
    const bool touching = AnyEdgesTouch(p);
    for (size_t i = 0; touching && i < n; ++i) {
        // Edge i runs from point i to point i + 1; its neighbours share an end with it by construction.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (BoxesMeet(p, i, j) && SegmentsTouch(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) {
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

bool Reader::ParseShape(const json& v, const Place& path, Shape& shape) {
    if (!v.is_object()) return Fail(path, "expected an object");
    static constexpr const char* kTypes =
        "expected one of \"rect\", \"roundrect\", \"circle\", \"ellipse\", \"polygon\"";
    const json* typeValue = Find(v, "type");
    if (!typeValue) return Missing(path, "type", kTypes);
    if (!typeValue->is_string()) return Fail(path / "type", kTypes);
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
        return Fail(path / "type", kTypes);
    }
    if (!ok || !OptionalName(v, path)) return false;

    if (const json* center = Find(v, "center")) {
        if (!Pair(*center, path / "center", Range::kCoordinate, "[x, y]", shape.center)) return false;
    }
    if (const json* rotation = Find(v, "rotation")) {
        double degrees = 0;
        if (!Number(*rotation, path / "rotation", Range::kFinite, degrees)) return false;
        const double radians = std::fmod(degrees, 360.0) * kPi / 180.0;
        shape.cosRot = std::cos(radians);
        shape.sinRot = std::sin(radians);
    }

    if (type == "rect" || type == "roundrect") {
        shape.kind = Shape::Kind::kBox;
        const json* size = Find(v, "size");
        if (!size) return Missing(path, "size", "expected [width, height]");
        Vec wh;
        if (!Pair(*size, path / "size", Range::kPositive, "[width, height]", wh)) return false;
        shape.halfW = wh.x / 2;
        shape.halfH = wh.y / 2;
        if (type == "roundrect") {
            const json* radius = Find(v, "radius");
            if (!radius) return Missing(path, "radius", "expected a number");
            double r = 0;
            if (!Number(*radius, path / "radius", Range::kNonNegative, r)) return false;
            shape.cornerRadius = std::min({r, shape.halfW, shape.halfH});
        }
    } else if (type == "circle") {
        shape.kind = Shape::Kind::kEllipse;
        const json* radius = Find(v, "radius");
        if (!radius) return Missing(path, "radius", "expected a number");
        if (!Number(*radius, path / "radius", Range::kPositive, shape.halfW)) return false;
        shape.halfH = shape.halfW;
    } else if (type == "ellipse") {
        shape.kind = Shape::Kind::kEllipse;
        const json* radii = Find(v, "radii");
        if (!radii) return Missing(path, "radii", "expected [rx, ry]");
        Vec r;
        if (!Pair(*radii, path / "radii", Range::kPositive, "[rx, ry]", r)) return false;
        shape.halfW = r.x;
        shape.halfH = r.y;
    } else {
        shape.kind = Shape::Kind::kPolygon;
        if (!Polygon(v, path, shape)) return false;
    }

    if (const json* fill = Find(v, "fill")) {
        RGBA8 color;
        if (!Color(*fill, path / "fill", color)) return false;
        shape.fill = color;
    }
    if (const json* outline = Find(v, "outline")) {
        const Place outlinePath = path / "outline";
        if (!outline->is_object())
            return Fail(outlinePath, "expected {\"color\": colour, \"width\": number}");
        if (!OnlyKeys(*outline, outlinePath, {"color", "width"}, "an outline")) return false;
        const json* color = Find(*outline, "color");
        if (!color) return Missing(outlinePath, "color", "expected a colour");
        RGBA8 c;
        if (!Color(*color, outlinePath / "color", c)) return false;
        const json* width = Find(*outline, "width");
        if (!width) return Missing(outlinePath, "width", "expected a number");
        if (!Number(*width, outlinePath / "width", Range::kPositive, shape.outlineWidth)) return false;
        shape.outline = c;
    }
    if (!shape.fill && !shape.outline) return Fail(path, "expected \"fill\", \"outline\" or both");
    return true;
}

bool Reader::Sprite(const json& sprite, std::vector<Shape>& shapes, Vec& pivot) {
    const Place root;
    if (!sprite.is_object()) return Fail(root, "expected an object with \"shapes\"");
    if (!OnlyKeys(sprite, root, {"shapes", "pivot", "name"}, "a sprite") || !OptionalName(sprite, root)) {
        return false;
    }
    if (const json* p = Find(sprite, "pivot")) {
        if (!Pair(*p, root / "pivot", Range::kCoordinate, "[x, y]", pivot)) return false;
    }
    const Place shapesAt = root / "shapes";
    const json* list = Find(sprite, "shapes");
    if (!list) return Missing(root, "shapes", "expected a list of shapes");
    if (!list->is_array()) return Fail(shapesAt, "expected a list of shapes");
    if (list->empty()) return Fail(shapesAt, "expected at least one shape");
    shapes.resize(list->size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (!ParseShape((*list)[i], shapesAt / i, shapes[i])) return false;
    }
    return true;
}

}  // namespace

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
    const auto sprite = ReadJsonFile(path, error);
    if (!sprite) {
        error = path + ": " + error;
        return std::nullopt;
    }
    std::optional<VectorArt> art = Parse(*sprite, error);
    if (!art) error = path + ": " + error;
    return art;
}


}  // namespace platform
