// Reading a sprite file's text straight into its shapes, in one pass and with no JSON document on
// the way: building and freeing a document cost twice what reading the drawing does. It takes only a
// file that is good throughout; at the first thing in doubt it gives up and leaves the file to the
// reader of documents, which words what is wrong.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/reflect/plain_number.hpp"
#include "platform/render/vector_art.hpp"
#include "platform/render/vector_polygon.hpp"
#include "platform/render/vector_shape.hpp"

namespace platform {
namespace {

using namespace vector_art_detail;
using Shape = VectorArt::Shape;

// A shape's keys, one bit each, so a key given twice (which a document keeps the last of) and a key
// its type does not take are both seen.
enum Key : std::uint32_t {
    kType = 1u << 0,
    kName = 1u << 1,
    kFill = 1u << 2,
    kOutline = 1u << 3,
    kCenter = 1u << 4,
    kSize = 1u << 5,
    kRotation = 1u << 6,
    kRadius = 1u << 7,
    kRadii = 1u << 8,
    kPoints = 1u << 9,
};
constexpr std::uint32_t kAnyShape = kType | kName | kFill | kOutline;
// The sprite's own keys, and an outline's.
enum SpriteKey : std::uint32_t { kShapes = 1u << 0, kPivot = 1u << 1, kSpriteName = 1u << 2 };
enum OutlineKey : std::uint32_t { kColor = 1u << 0, kWidth = 1u << 1 };

// A shape's values as the text gives them, in whatever order; made into the shape once it closes.
struct ShapeText {
    std::uint32_t keys = 0;
    std::string_view type;
    Vec center, size, radii;
    double rotation = 0, radius = 0, outlineWidth = 0;
    RGBA8 fill{}, outline{};
};

class PlainSpriteReader {
public:
    explicit PlainSpriteReader(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    bool Sprite(std::vector<Shape>& shapes, Vec& pivot) {
        std::uint32_t seen = 0;
        const bool read = Object([&](std::string_view key) {
            if (key == "shapes") return Once(seen, kShapes) && List([&] { return ReadShape(shapes.emplace_back()); });
            if (key == "pivot") return Once(seen, kPivot) && Pair(Range::kCoordinate, pivot);
            if (key == "name") return Once(seen, kSpriteName) && SkipString();
            return false;
        });
        Space();
        return read && m_at == m_end && !shapes.empty();
    }

private:
    static bool Once(std::uint32_t& seen, std::uint32_t key) {
        if (seen & key) return false;
        seen |= key;
        return true;
    }

    void Space() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) ++m_at;
    }
    bool Take(char c) {
        Space();
        if (m_at == m_end || *m_at != c) return false;
        ++m_at;
        return true;
    }

    // A string of plain ASCII without escapes, as it stands in the text.
    bool String(std::string_view& out) {
        if (!Take('"')) return false;
        const char* start = m_at;
        while (m_at != m_end && *m_at != '"' && *m_at != '\\' && static_cast<unsigned char>(*m_at) >= 0x20 &&
               static_cast<unsigned char>(*m_at) < 0x80)
            ++m_at;
        if (m_at == m_end || *m_at != '"') return false;
        out = std::string_view(start, static_cast<std::size_t>(m_at - start));
        ++m_at;
        return true;
    }
    bool SkipString() {
        std::string_view unused;
        return String(unused);
    }

    bool Number(Range range, double& out) {
        Space();
        PlainNumber number;
        if (!ReadPlainNumber(m_at, m_end, number)) return false;
        out = number.AsDouble();
        return InRange(out, range);
    }

    // `{"key": value, ...}`, each value read by `member`, which says whether it took it.
    template <class Member>
    bool Object(Member&& member) {
        if (!Take('{')) return false;
        if (Take('}')) return true;
        do {
            std::string_view key;
            if (!String(key) || !Take(':') || !member(key)) return false;
        } while (Take(','));
        return Take('}');
    }

    // `[item, ...]`, each item read by `item`; none is an empty list.
    template <class Item>
    bool List(Item&& item) {
        if (!Take('[')) return false;
        if (Take(']')) return true;
        do {
            if (!item()) return false;
        } while (Take(','));
        return Take(']');
    }

    bool Pair(Range range, Vec& out) {
        return Take('[') && Number(range, out.x) && Take(',') && Number(range, out.y) && Take(']');
    }

    bool Color(RGBA8& out) {
        Space();
        if (m_at != m_end && *m_at == '"') {
            std::string_view hex;
            return String(hex) && HexColor(hex, out);
        }
        std::uint8_t c[4] = {0, 0, 0, 255};
        std::size_t count = 0;
        const bool read = List([&] {
            double component = 0;
            if (count == 4 || !Number(Range::kUnit, component)) return false;
            c[count++] = ComponentByte(component);
            return true;
        });
        out = {c[0], c[1], c[2], c[3]};
        return read && count >= 3;
    }

    bool Outline(ShapeText& s) {
        std::uint32_t seen = 0;
        return Object([&](std::string_view key) {
                   if (key == "color") return Once(seen, kColor) && Color(s.outline);
                   if (key == "width") return Once(seen, kWidth) && Number(Range::kPositive, s.outlineWidth);
                   return false;
               }) &&
               seen == (kColor | kWidth);
    }

    bool Points() {
        m_points.clear();
        return List([&] {
            if (m_points.size() == kMaxPolygonPoints) return false;
            return Pair(Range::kCoordinate, m_points.emplace_back());
        });
    }

    bool ShapeKey(std::string_view key, ShapeText& s) {
        if (key == "type") return Once(s.keys, kType) && String(s.type);
        if (key == "name") return Once(s.keys, kName) && SkipString();
        if (key == "fill") return Once(s.keys, kFill) && Color(s.fill);
        if (key == "outline") return Once(s.keys, kOutline) && Outline(s);
        if (key == "center") return Once(s.keys, kCenter) && Pair(Range::kCoordinate, s.center);
        if (key == "size") return Once(s.keys, kSize) && Pair(Range::kPositive, s.size);
        if (key == "rotation") return Once(s.keys, kRotation) && Number(Range::kFinite, s.rotation);
        // Whether a radius may be 0 depends on the type, which may come later.
        if (key == "radius") return Once(s.keys, kRadius) && Number(Range::kNonNegative, s.radius);
        if (key == "radii") return Once(s.keys, kRadii) && Pair(Range::kPositive, s.radii);
        if (key == "points") return Once(s.keys, kPoints) && Points();
        return false;
    }

    bool ReadShape(Shape& shape) {
        ShapeText s;
        if (!Object([&](std::string_view key) { return ShapeKey(key, s); })) return false;
        // The keys each type takes besides the common ones, and those it must have.
        std::uint32_t extra = 0, required = 0;
        if (s.type == "rect") {
            extra = kCenter | kSize | kRotation;
            required = kSize;
        } else if (s.type == "roundrect") {
            extra = kCenter | kSize | kRadius | kRotation;
            required = kSize | kRadius;
        } else if (s.type == "circle") {
            extra = kCenter | kRadius;
            required = kRadius;
        } else if (s.type == "ellipse") {
            extra = kCenter | kRadii | kRotation;
            required = kRadii;
        } else if (s.type == "polygon") {
            extra = kPoints;
            required = kPoints;
        } else {
            return false;
        }
        if ((s.keys & ~(kAnyShape | extra)) || (s.keys & (kType | required)) != (kType | required) ||
            !(s.keys & (kFill | kOutline)))
            return false;

        shape.center = s.center;
        if (s.keys & kRotation) SetRotation(shape, s.rotation);
        if (s.keys & kSize) {
            shape.kind = Shape::Kind::kBox;
            shape.halfW = s.size.x / 2;
            shape.halfH = s.size.y / 2;
            if (s.keys & kRadius) shape.cornerRadius = std::min({s.radius, shape.halfW, shape.halfH});
        } else if (s.keys & kRadius) {
            if (!InRange(s.radius, Range::kPositive)) return false;
            shape.kind = Shape::Kind::kEllipse;
            shape.halfW = shape.halfH = s.radius;
        } else if (s.keys & kRadii) {
            shape.kind = Shape::Kind::kEllipse;
            shape.halfW = s.radii.x;
            shape.halfH = s.radii.y;
        } else {
            shape.kind = Shape::Kind::kPolygon;
            std::string problem;
            if (!ClosePolygon(std::vector<Vec>(m_points.begin(), m_points.end()), shape, problem)) return false;
        }
        if (s.keys & kFill) shape.fill = s.fill;
        if (s.keys & kOutline) {
            shape.outline = s.outline;
            shape.outlineWidth = s.outlineWidth;
        }
        return true;
    }

    const char* m_at;
    const char* m_end;
    std::vector<Vec> m_points;  // the polygon being read, kept between polygons
};

}  // namespace

std::optional<VectorArt> VectorArt::ReadPlain(std::string_view text) {
    VectorArt art;
    Vec pivot;
    if (!PlainSpriteReader(text).Sprite(art.shapes_, pivot)) return std::nullopt;
    art.pivotX_ = pivot.x;
    art.pivotY_ = pivot.y;
    return art;
}

}  // namespace platform
