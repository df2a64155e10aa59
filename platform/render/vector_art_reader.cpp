// Reading sprite files: the JSON drawing format checked, shape by shape, into the form the
// tessellator takes (see vector_art.hpp for the format).
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <string_view>

#include "platform/reflect/content_file.hpp"
#include "platform/reflect/json_place.hpp"
#include "platform/reflect/json_reader.hpp"
#include "platform/render/vector_art.hpp"
#include "platform/render/vector_polygon.hpp"
#include "platform/render/vector_shape.hpp"

namespace platform {

namespace {

using nlohmann::json;
using namespace vector_art_detail;
using Shape = VectorArt::Shape;

// ---------------------------------------------------------------------------------------------------------
// Parsing

using Place = JsonPlace;

// Each check that fails writes its message through Fail and returns false, and the callers pass
// that false straight up, so the error text belongs to the first problem met. Shapes and pivot may
// be half filled by then, so their values count only when Sprite returns true.
class Reader {
public:
    explicit Reader(std::string& error) : error_(error) {}

    // Returns false in every case, so a caller can report and leave in one statement. The message
    // replaces whatever the error string held before.
    bool Fail(const JsonPointer& path, std::string_view what) {
        error_ = PointerText(path) + ": " + OneLine(what);
        return false;
    }
    bool Fail(const Place& place, std::string_view what) { return Fail(place.Pointer(), what); }

    /// Why `v` is not a number in the range (none when it is, and then it is in `out`).
    static const char* NumberProblem(const json& v, Range range, double& out) {
        // This test comes first because get<double>() throws on a value that is not a number.
        // Whole numbers pass as well, so 5 and 5.0 read alike. On a problem `out` keeps its old
        // value.
        if (!v.is_number()) return "expected a number";
        const double x = v.get<double>();
        if (!InRange(x, range)) return Expected(range);
        out = x;
        return nullptr;
    }

    static const char* Expected(Range range) {
        // The limits in these texts are written out by hand from InRange and kMaxExtent, so a
        // change there needs the same change here.
        switch (range) {
            case Range::kCoordinate: return "expected a number from -10000 to 10000";
            case Range::kPositive: return "expected a number above 0 and up to 10000";
            case Range::kNonNegative: return "expected a number from 0 to 10000";
            case Range::kUnit: return "expected a number from 0 to 1";
            // Leaves the switch for the shared return below, which also gives the function a
            // result after the last case.
            case Range::kFinite: break;
        }
        return "expected a finite number";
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
        // The size is settled before any indexing, so v[0] and v[1] both exist below. A wrong
        // count is reported at the pair itself, a bad number at its own index.
        if (!v.is_array() || v.size() != 2) return Fail(pathOf(), std::string("expected ") + shape);
        for (std::size_t i = 0; i < 2; ++i)
            if (const char* problem = NumberProblem(v[i], range, i == 0 ? out.x : out.y))
                return Fail(pathOf() / i, problem);
        return true;
    }

    // A value of the wrong form gets the general message at the colour's own place, while a bad
    // component in a list is reported by Number at its index.
    bool Color(const json& v, const Place& path, RGBA8& out) {
        static constexpr const char* kExpected =
            "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] with components from 0 to 1";
        if (v.is_string()) {
            if (!HexColor(v.get_ref<const std::string&>(), out)) return Fail(path, kExpected);
            return true;
        }
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return Fail(path, kExpected);
        // Alpha starts at 255, so a list of three components gives an opaque colour.
        std::array<uint8_t, 4> c = {0, 0, 0, 255};
        for (size_t i = 0; i < v.size(); ++i) {
            double component = 0;
            if (!Number(v[i], path / i, Range::kUnit, component)) return false;
            // The component is scaled to 255 and rounded to the nearest whole number: 0.5 gives
            // 127.5, which becomes 128.
            c[i] = ComponentByte(component);
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }

    bool OnlyKeys(const json& obj, const Place& path, std::initializer_list<std::string_view> allowed,
                  std::string_view owner) {
        // JsonReader reports an unwanted key by throwing FieldError. It is turned into the false
        // return used everywhere else here, with the exception's subpath joined to the object's
        // own path.
        try {
            JsonReader(obj).OnlyKeys(allowed, owner);
            return true;
        } catch (const FieldError& e) {
            return Fail(path.Pointer() / e.subpath, e.what());
        }
    }

    // The pointer leads into `obj` and lasts only as long as the document does. Null means the key
    // is absent; a key written with a JSON null gives a real pointer and then fails its caller's
    // type check.
    const json* Find(const json& obj, const char* key) {
        const auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    // The place reported includes the absent key, so the message points to where the value
    // belongs.
    bool Missing(const Place& path, const char* key, const char* expected) {
        return Fail(path / key, std::string("missing (") + expected + ")");
    }

    // The name is checked but not kept: nothing in the shape or the sprite is set from it.
    bool OptionalName(const json& obj, const Place& path) {
        const json* name = Find(obj, "name");
        if (name && !name->is_string()) return Fail(path / "name", "expected a string");
        return true;
    }

    bool Sprite(const json& sprite, std::vector<Shape>& shapes, Vec& pivot);

private:
    bool ParseShape(const json& v, const Place& path, Shape& shape);
    bool Polygon(const json& v, const Place& path, Shape& shape);

    // Held by reference, so the caller's string must outlive the reader. It is written only when
    // something fails.
    std::string& error_;
};

bool Reader::Polygon(const json& v, const Place& path, Shape& shape) {
    const Place pointsPath = path / "points";
    const json* points = Find(v, "points");
    if (!points) return Missing(path, "points", "expected [[x, y], ...]");
    if (!points->is_array()) return Fail(pointsPath, "expected [[x, y], ...]");
    // Checked before the points are copied and before ClosePolygon, whose search for the touching
    // pair to name can compare every pair of edges. The number in the text is kMaxPolygonPoints
    // written out.
    if (points->size() > kMaxPolygonPoints) return Fail(pointsPath, "expected at most 1024 points");
    std::vector<Vec> p(points->size());
    for (size_t i = 0; i < p.size(); ++i) {
        const auto place = [&] { return pointsPath / i; };
        if (!PairAt((*points)[i], place, Range::kCoordinate, "[x, y]", p[i])) return false;
    }
    std::string problem;
    // An empty or too short list is refused here too, since ClosePolygon wants three points left
    // after dropping repeated and collinear ones. Its message names points by index, so the place
    // given is the whole list.
    if (!ClosePolygon(std::move(p), shape, problem)) return Fail(pointsPath, problem);
    return true;
}

// Expects a freshly made shape: an optional key that is absent leaves the default in place, such
// as a centre of 0, 0 and no rotation. The type is read first because it decides which other keys
// are allowed.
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
    // When OnlyKeys failed, the message is already written and OptionalName is not run, so it
    // cannot replace it.
    if (!ok || !OptionalName(v, path)) return false;

    // Centre and rotation are looked up for every type without asking which one it is, because
    // OnlyKeys has already refused them where they do not belong, as with a polygon's centre or a
    // circle's rotation.
    if (const json* center = Find(v, "center")) {
        if (!Pair(*center, path / "center", Range::kCoordinate, "[x, y]", shape.center)) return false;
    }
    if (const json* rotation = Find(v, "rotation")) {
        double degrees = 0;
        if (!Number(*rotation, path / "rotation", Range::kFinite, degrees)) return false;
        // Whole turns are dropped before the sine and cosine are taken, so 450 degrees is stored
        // as 90.
        SetRotation(shape, degrees);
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
            // Zero is allowed here, unlike a circle's radius, and leaves the box with the same
            // square corners as a rect.
            if (!Number(*radius, path / "radius", Range::kNonNegative, r)) return false;
            // The radius is cut down to the shorter half side rather than refused: a size of [4,
            // 2] gives halves 2 and 1, so a radius of 5 becomes 1.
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
        // Only a polygon can reach this branch, as unknown types were turned away above.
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
        // Set last, once colour and width have both been read, so a shape that has an outline also
        // has a width above 0.
        shape.outline = c;
    }
    // Tests what was stored rather than the keys, which works because fill and outline are set
    // only from a valid colour.
    if (!shape.fill && !shape.outline) return Fail(path, "expected \"fill\", \"outline\" or both");
    return true;
}

bool Reader::Sprite(const json& sprite, std::vector<Shape>& shapes, Vec& pivot) {
    const Place root;
    if (!sprite.is_object()) return Fail(root, "expected an object with \"shapes\"");
    if (!OnlyKeys(sprite, root, {"shapes", "pivot", "name"}, "a sprite") || !OptionalName(sprite, root)) {
        return false;
    }
    // Without a pivot the caller's value stands, which Parse starts at 0, 0.
    if (const json* p = Find(sprite, "pivot")) {
        if (!Pair(*p, root / "pivot", Range::kCoordinate, "[x, y]", pivot)) return false;
    }
    const Place shapesAt = root / "shapes";
    const json* list = Find(sprite, "shapes");
    if (!list) return Missing(root, "shapes", "expected a list of shapes");
    if (!list->is_array()) return Fail(shapesAt, "expected a list of shapes");
    if (list->empty()) return Fail(shapesAt, "expected at least one shape");
    // Sized once so that each shape is parsed in place and keeps its position from the file.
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
    // Shapes go straight into `art`, which is dropped on failure, so a half-read drawing does not
    // get out.
    if (!reader.Sprite(sprite, art.shapes_, pivot)) return std::nullopt;
    art.pivotX_ = pivot.x;
    art.pivotY_ = pivot.y;
    return art;
}

std::optional<VectorArt> VectorArt::Load(const std::string& path, std::string& error) {
    std::optional<VectorArt> art;
    if (const auto text = ReadContentFile(path, error)) {
        art = ReadPlain(*text);
        if (!art) {
            // Reached for any text ReadPlain declines, which need not be a bad one: a name with an
            // escape or a non-ASCII letter stops the plain reader, yet is an ordinary string to
            // Parse.
            if (const auto sprite = ParseContentJson(*text, error)) art = Parse(*sprite, error);
        }
    }
    // The path is put in front once, after every way of failing, so the steps above must leave
    // their message without it.
    if (!art) error = path + ": " + error;
    return art;
}

}  // namespace platform
