/*
 * Checks that sprite descriptions in JSON either become drawings or fail with a message naming the
 * place, and that the triangle meshes made from them are right. The tessellation tests build a
 * drawing with Art or Shape, call Tessellate with a fringe width (0 for hard edges), and measure
 * the mesh with the geometry helpers below instead of comparing it with a stored one. Vertices of
 * alpha 0 are taken as the outer end of the fade and the others as solid. The tests share nothing
 * but constants, so they can run in any order.
 */
#include "platform/render/vector_art.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace platform {
namespace {

constexpr double kPi = std::numbers::pi;

// Doubles, so that the measuring adds next to no rounding of its own to the mesh's float
// coordinates.
struct P {
    double x, y;
};

// For drawings that must be good: a refusal is thrown, which gtest reports as a failure of the
// running test with the parser's message. Malformed JSON throws as well, from nlohmann's parse.
VectorArt Art(const std::string& text) {
    std::string error;
    std::optional<VectorArt> art = VectorArt::Parse(nlohmann::json::parse(text), error);
    if (!art) throw std::runtime_error("parse failed: " + error);
    return *art;
}

// One shape, wrapped into a sprite.
VectorArt Shape(const std::string& shape) {
    return Art(R"({"shapes": [)" + shape + "]}");
}

// Here corner is a position in the index list, not a vertex number: corner 3 * t + k is the k-th
// corner of triangle t.
P At(const VectorMesh& mesh, size_t corner) {
    const VectorVertex& v = mesh.vertices[static_cast<size_t>(mesh.indices[corner])];
    return {v.x, v.y};
}

// The cross product of two sides: positive for a counterclockwise triangle with y upwards,
// negative for a clockwise one, 0 when the corners lie on a line. (0, 0), (2, 0), (0, 1) gives 2 *
// 1 - 0 * 0 = 2, an area of 1.
double TwiceSignedArea(const VectorMesh& mesh, size_t triangle) {
    const P a = At(mesh, 3 * triangle);
    const P b = At(mesh, 3 * triangle + 1);
    const P c = At(mesh, 3 * triangle + 2);
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Areas are added without their sign, so triangles that overlap or fold back make the total too
// large instead of cancelling out.
double TotalArea(const VectorMesh& mesh) {
    double twice = 0;
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) twice += std::abs(TwiceSignedArea(mesh, t));
    return twice / 2;
}

// Counts how many edges a ray from q towards larger x crosses; an odd count is inside. In kLShape,
// (0.5, 1.5) crosses the edge at x = 1 but not the one at x = 0, so it is inside, while (1.5, 1.5)
// crosses none.
bool InsidePolygon(const std::vector<P>& poly, P q) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const P a = poly[i];
        const P b = poly[j];
        // The uneven comparison (above against not above) counts a corner shared by two edges once
        // and skips level edges, so the division by b.y - a.y can't be by zero.
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Projects q onto each edge, clamps the foot to the edge's ends and keeps the shortest distance.
// It carries no sign, so callers ask InsidePolygon for the side. Two equal neighbouring points
// would divide by zero; the polygons below have none.
double DistanceToOutline(const std::vector<P>& poly, P q) {
    double best = INFINITY;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const P a = poly[j];
        const P b = poly[i];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double t = std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(q.x - a.x - t * dx, q.y - a.y - t * dy));
    }
    return best;
}

// Other tests rely on the exact form of this text: one searches for the fill entry to replace it,
// another inserts an outline before the last character, which has to stay the closing brace.
std::string PolygonJson(const std::vector<P>& poly) {
    std::string points;
    for (const P& p : poly) {
        points += (points.empty() ? "[" : ", [") + std::to_string(p.x) + ", " + std::to_string(p.y) + "]";
    }
    return R"({"type": "polygon", "fill": "#336699", "points": [)" + points + "]}";
}

// Counterclockwise, with a perimeter of 8, an area of 3 and one inward corner at (1, 1).
const std::vector<P> kLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
// A 5 x 1 base with three teeth 1 wide and 2 high, an area of 11; the two notches give triangles
// plenty of chances to stray outside.
const std::vector<P> kComb = {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1},
                              {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
// The tip's angle is under 6 degrees, so a plain miter there would reach about 20 times the fringe
// out.
const std::vector<P> kSpike = {{0, 0}, {0.2, 0}, {0.1, 2}};

// The messages start with a path in the style of JSON Pointer: list positions count from 0, and in
// a key / is written ~1 and ~ is written ~0, so a/b~ shows as a~1b~0. Where a drawing has two
// faults, the expected text also fixes which is found first: a shape with no type and a bad colour
// is refused for its type.
TEST(VectorArtParse, RejectsBadSpritesNamingTheJsonPath) {
    const std::string circle = R"({"type": "circle", "radius": 1, "fill": "#ffffff"})";
    const struct {
        std::string json;
        std::string expected;  // the message must start with this
    } cases[] = {
        {R"([])", "/: expected an object"},
        {R"({})", "/shapes: missing"},
        {R"({"shapes": {}})", "/shapes: expected a list of shapes"},
        {R"({"shapes": []})", "/shapes: expected at least one shape"},
        {R"({"shapes": [3]})", "/shapes/0: expected an object"},
        {R"({"shapes": [{"fill": "#fff"}]})", "/shapes/0/type: missing"},
        {R"({"shapes": [{"type": "star", "fill": "#ffffff"}]})", "/shapes/0/type: expected one of"},
        {R"({"shapes": [)" + circle + ", " + circle +
             R"(, {"type": "circle", "radius": "big", "fill": "#ffffff"}]})",
         "/shapes/2/radius: expected a number"},
        {R"({"shapes": [{"type": "circle", "radius": 0, "fill": "#ffffff"}]})",
         "/shapes/0/radius: expected a number above 0"},
        {R"({"shapes": [{"type": "roundrect", "size": [1, 1], "fill": "#ffffff"}]})",
         "/shapes/0/radius: missing"},
        {R"({"shapes": [{"type": "rect", "size": [1], "fill": "#ffffff"}]})",
         "/shapes/0/size: expected [width, height]"},
        {R"({"shapes": [{"type": "rect", "size": [1, "2"], "fill": "#ffffff"}]})",
         "/shapes/0/size/1: expected a number"},
        {R"({"shapes": [{"type": "rect", "size": [1, 1], "center": [1e5, 0], "fill": "#ffffff"}]})",
         "/shapes/0/center/0: expected a number from -10000 to 10000"},
        {R"({"shapes": [{"type": "rect", "size": [1, 1], "rotation": "45", "fill": "#ffffff"}]})",
         "/shapes/0/rotation: expected a number"},
        {R"({"shapes": [{"type": "circle", "radius": 1, "fill": "#12345"}]})",
         "/shapes/0/fill: expected a colour"},
        {R"({"shapes": [{"type": "circle", "radius": 1, "fill": "#gg0000"}]})",
         "/shapes/0/fill: expected a colour"},
        {R"({"shapes": [{"type": "circle", "radius": 1, "fill": [1, 0, 2]}]})",
         "/shapes/0/fill/2: expected a number from 0 to 1"},
        {R"({"shapes": [{"type": "circle", "radius": 1}]})",
         R"(/shapes/0: expected "fill", "outline" or both)"},
        {R"({"shapes": [{"type": "circle", "radius": 1, "outline": {"color": "#000000"}}]})",
         "/shapes/0/outline/width: missing"},
        {R"({"shapes": [{"type": "circle", "radius": 1, "outline": {"color": "#000000", "width": -1}}]})",
         "/shapes/0/outline/width: expected a number above 0"},
        {R"({"shapes": [{"type": "rect", "size": [1, 1], "rotaton": 45, "fill": "#ffffff"}]})",
         "/shapes/0/rotaton: unknown key 'rotaton' of a rect"},
        {R"({"shapes": [{"type": "rect", "size": [1, 1], "radius": 0.1, "fill": "#ffffff"}]})",
         "/shapes/0/radius: unknown key 'radius' of a rect"},
        {R"({"shapes": [{"type": "circle", "radius": 1, "fill": "#ffffff", "a/b~": 1}]})",
         "/shapes/0/a~1b~0: unknown key"},
        {R"({"shapez": []})", "/shapez: unknown key 'shapez' of a sprite"},
        {R"({"pivot": "centre", "shapes": [)" + circle + "]}", "/pivot: expected [x, y]"},
        {R"({"shapes": [{"type": "polygon", "points": [[0, 0], [1, 0]], "fill": "#ffffff"}]})",
         "/shapes/0/points: expected at least 3 points"},
        {R"({"shapes": [{"type": "polygon", "points": [[0, 0], [1, 1], [2, 2], [1, 1]],
             "fill": "#ffffff"}]})",
         "/shapes/0/points: expected at least 3 points"},
        {R"({"shapes": [{"type": "polygon", "points": [[0, 0], [1, 0, 5], [0, 1]], "fill": "#ffffff"}]})",
         "/shapes/0/points/1: expected [x, y]"},
        {R"({"shapes": [{"type": "polygon", "points": [[0, 0], [4, 0], [4, 3], [2, 3], [2, -1], [0, 3]],
             "fill": "#ffffff"}]})",
         "/shapes/0/points: the edge from point 0 to 1 touches the edge from point 3 to 4"},
        // A point resting on an edge that is not its neighbour; one far down a long outline.
        {R"({"shapes": [{"type": "polygon", "points": [[0, 0], [4, 0], [4, 3], [2, 0], [0, 3]],
             "fill": "#ffffff"}]})",
         "/shapes/0/points: the edge from point 0 to 1 touches the edge from point 2 to 3"},
        {R"({"shapes": [{"type": "polygon", "points": [[0, 0], [1, 0], [1, 1e5], [0, 1]], "fill": "#ffffff"}]})",
         "/shapes/0/points/2/1: expected a number from -10000 to 10000"},
        // Two triangles meeting at one point: touching counts as crossing.
        {R"({"shapes": [{"type": "polygon", "points": [[0, 0], [2, 0], [1, 1], [2, 2], [0, 2], [1, 1]],
             "fill": "#ffffff"}]})",
         "/shapes/0/points: the edge from point"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh string for each case, so a message left from the one before can't pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(VectorArt::Parse(nlohmann::json::parse(c.json), error));
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for a prefix; the rest of the message is free to change.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    }
}

TEST(VectorArtParse, ReadsEveryColourNotation) {
    const struct {
        std::string color;
        RGBA8 expected;
    } cases[] = {
        {R"("#ff8000")", {255, 128, 0, 255}},
        {R"("#FF800080")", {255, 128, 0, 128}},
        {R"([1, 0.5, 0])", {255, 128, 0, 255}},
        {R"([0, 0, 1, 0.25])", {0, 0, 255, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        const VectorMesh mesh =
            Shape(R"({"type": "rect", "size": [1, 1], "fill": )" + c.color + "}").Tessellate(0);
        // The loop below would pass on an empty mesh without checking a thing. The fringe is 0, so
        // there are no faded vertices to allow for.
        ASSERT_FALSE(mesh.vertices.empty());
        for (const VectorVertex& v : mesh.vertices) EXPECT_EQ(v.color, c.expected);
    }
}

TEST(VectorArtLoad, PrefixesEveryProblemWithTheFilePath) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "vector_art_load";
    std::filesystem::create_directories(dir);
    const auto write = [&](const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is handed to Load.
        std::ofstream(path) << text;
        return path;
    };
    const std::string good =
        write("good.json", R"({"shapes": [{"type": "circle", "radius": 1, "fill": "#fff000"}]})");
    const std::string broken = write("broken.json", "{\"shapes\": [\n  {\"type\": \"circle\",,}\n]}");
    const std::string invalid =
        write("invalid.json", R"({"shapes": [{"type": "circle", "fill": "#fff000"}]})");
    const std::string missing = (dir / "missing.json").string();

    std::string error;
    ASSERT_TRUE(VectorArt::Load(good, error)) << error;

    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {broken, broken + ": not valid JSON: parse error at line 2"},
        {invalid, invalid + ": /shapes/0/radius: missing"},
        {missing, missing + ": there is no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The string is reused, yet an old message can't pass for a new one, as each expected text
        // begins with that case's own path.
        EXPECT_FALSE(VectorArt::Load(c.path, error));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    }
}

TEST(VectorArtTessellate, FillAreaMatchesTheShape) {
    double combArea = 0;
    // The shoelace sum over the edges, with j trailing i by one and starting at the last point to
    // close the outline. The halved result is 11.
    for (size_t i = 0, j = kComb.size() - 1; i < kComb.size(); j = i++) {
        combArea += kComb[j].x * kComb[i].y - kComb[i].x * kComb[j].y;
    }
    combArea /= 2;
    // The same outline walked the other way round; it must fill the same area.
    std::vector<P> clockwiseL(kLShape.rbegin(), kLShape.rend());
    const struct {
        std::string shape;
        double area;
        // Straight-sided shapes have to match almost exactly. Curves are drawn as chords that cut
        // a little off, so they get half a percent.
        double relativeTolerance;
    } cases[] = {
        {R"({"type": "rect", "center": [1, 2], "size": [3, 2], "rotation": 30, "fill": "#ffffff"})", 6, 1e-6},
        {R"({"type": "roundrect", "size": [4, 2], "radius": 0.5, "fill": "#ffffff"})", 8 - (4 - kPi) * 0.25,
         5e-3},
        // The radius is clamped to half the height, giving a pill.
        {R"({"type": "roundrect", "size": [2, 1], "radius": 5, "fill": "#ffffff"})", 2 - (4 - kPi) * 0.25,
         5e-3},
        {R"({"type": "circle", "center": [-3, 4], "radius": 1.5, "fill": "#ffffff"})", kPi * 2.25, 5e-3},
        {R"({"type": "ellipse", "radii": [2, 0.5], "rotation": 45, "fill": "#ffffff"})", kPi, 5e-3},
        {PolygonJson(kLShape), 3, 1e-6},
        {PolygonJson(clockwiseL), 3, 1e-6},
        {PolygonJson(kComb), combArea, 1e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const VectorMesh mesh = Shape(c.shape).Tessellate(0);
        // Rounding four corners takes (4 - pi) * r * r off the box: for the 4 x 2 box with radius
        // 0.5 that leaves about 7.785. The pill's radius of 5 counts as 0.5, leaving about 1.785.
        EXPECT_NEAR(TotalArea(mesh), c.area, c.area * c.relativeTolerance);
    }
}

// Signed distance from a point in the box's own frame to a rect of half-size hw x hh with corner radius r:
// negative inside.
double RoundRectDistance(double hw, double hh, double r, P q) {
    // By symmetry one quadrant is enough. dx and dy measure how far q lies past the inner box that
    // the corner circles are centred on. With hw 1, hh 0.5, r 0.2, the point (1, 0) gives dx 0.2,
    // dy -0.3 and so 0.2 + 0 - 0.2 = 0, on the edge; the centre gives 0 - 0.3 - 0.2 = -0.5.
    const double dx = std::abs(q.x) - (hw - r);
    const double dy = std::abs(q.y) - (hh - r);
    return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0) - r;
}

// The corners must run counterclockwise, as a triangle turned the other way has negative sides for
// the points in it. Points on an edge count as inside, so a sample on the seam between two
// triangles isn't taken for a crack.
bool InsideTriangle(P a, P b, P c, P q) {
    const auto side = [q](P u, P v) { return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x); };
    return side(a, b) >= 0 && side(b, c) >= 0 && side(c, a) >= 0;
}

// A crack in a fill is invisible to vertex checks and can be smaller than the area lost to chords, so points
// near every corner and side must land in a fill triangle as well.
TEST(VectorArtTessellate, FilledRoundrectsCoverTheirWholeShape) {
    const struct {
        double width, height, radius, rotation;
        P center;
    } cases[] = {
        {2, 1, 0, 0, {0, 0}},      // sharp corners
        {2, 1, 0.2, 0, {0, 0}},    // short arcs joined by long straight sides
        {2, 1, 0.49, 0, {0, 0}},   // the short sides almost gone
        {2, 1, 0.5, 0, {0, 0}},    // half the shorter side: a stadium
        {2, 1, 0.2, 30, {1, -2}},  // turned and moved
        {0.3, 4, 0.05, 135, {-1, 0.5}},
    };
    // The bytes of #336699 in the JSON below; triangles are told apart as fill or fringe by
    // comparing with it.
    const RGBA8 fill = {51, 102, 153, 255};
    for (const auto& c : cases) {
        for (const float fringe : {0.0f, 0.02f}) {
            char json[256];
            std::snprintf(json, sizeof json,
                          R"({"type": "roundrect", "center": [%g, %g], "size": [%g, %g], "radius": %g,)"
                          R"( "rotation": %g, "fill": "#336699"})",
                          c.center.x, c.center.y, c.width, c.height, c.radius, c.rotation);
            SCOPED_TRACE(std::string(json) + " fringe " + std::to_string(fringe));
            const VectorMesh mesh = Shape(json).Tessellate(fringe);

            const double hw = c.width / 2;
            const double hh = c.height / 2;
            const double r = c.radius;
            const double cosRot = std::cos(c.rotation * kPi / 180);
            const double sinRot = std::sin(c.rotation * kPi / 180);
            // Turns a point of the box's own frame counterclockwise and then moves it. For the box
            // at (1, -2) turned by 30 degrees, (1, 0) lands at about (1.866, -1.5). The distance
            // function below undoes both steps in reverse order.
            const auto toWorld = [&](P q) {
                return P{c.center.x + cosRot * q.x - sinRot * q.y, c.center.y + sinRot * q.x + cosRot * q.y};
            };
            const auto distance = [&](P world) {
                const P d = {world.x - c.center.x, world.y - c.center.y};
                return RoundRectDistance(hw, hh, r,
                                         {cosRot * d.x + sinRot * d.y, -sinRot * d.x + cosRot * d.y});
            };
            // How far chords may stray from the arcs.
            const double tolerance = fringe > 0 ? fringe / 4.0 : 0.002;

            std::vector<std::array<P, 3>> filled;
            double area = 0;
            for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
                // A triangle is fill when all three corners have the full colour; those of the
                // fringe have at least one clear corner.
                const bool solid =
                    std::all_of(mesh.indices.begin() + static_cast<std::ptrdiff_t>(3 * t),
                                mesh.indices.begin() + static_cast<std::ptrdiff_t>(3 * t + 3),
                                [&](int i) { return mesh.vertices[static_cast<size_t>(i)].color == fill; });
                if (!solid) continue;
                filled.push_back({At(mesh, 3 * t), At(mesh, 3 * t + 1), At(mesh, 3 * t + 2)});
                // Signed on purpose, unlike TotalArea: a clockwise triangle lowers the sum and so
                // fails the lower limit below.
                area += TwiceSignedArea(mesh, t) / 2;
            }
            // Each chord cuts off less than its length times the tolerance.
            const double exact = c.width * c.height - (4 - kPi) * r * r;
            // Chords lie inside their arcs, so the fill can't exceed the true area but for float
            // rounding.
            EXPECT_LE(area, exact + 1e-5);
            // The four corners together are one full circle of length 2 * pi * r. For radius 0.2
            // and fringe 0.02 the chords may stray 0.005, so at most about 0.0063 may be missing.
            EXPECT_GE(area, exact - 2 * kPi * r * tolerance - 1e-5);

            for (const VectorVertex& v : mesh.vertices) {
                const double d = distance({v.x, v.y});
                if (v.color.a == 0) {
                    // Arcs grow by the fringe exactly; sharp corners get a miter.
                    EXPECT_GE(d, fringe * 0.999) << v.x << ", " << v.y;
                    // Moving both sides of a right angle out by the fringe puts their meeting
                    // point sqrt(2) times the fringe from the corner.
                    EXPECT_LE(d, fringe * (r > 0 ? 1.001 : std::numbers::sqrt2 * 1.001))
                        << v.x << ", " << v.y;
                } else {
                    EXPECT_EQ(v.color, fill);
                    EXPECT_LE(d, 1e-5) << v.x << ", " << v.y;
                }
            }
            // Clear vertices must be there with a fringe and absent without one; otherwise the
            // checks above could pass with no fade drawn at all.
            EXPECT_EQ(fringe > 0, std::any_of(mesh.vertices.begin(), mesh.vertices.end(),
                                              [](const VectorVertex& v) { return v.color.a == 0; }));

            // Side middles, and points along each corner from one straight side round to the next; each is
            // nudged inwards by more than a chord can stray, and outwards into the fringe.
            struct Sample {
                P edge, out;  // a point of the true outline and a direction away from the shape
            };
            std::vector<Sample> samples = {
                {{hw, 0}, {1, 0}}, {{-hw, 0}, {-1, 0}}, {{0, hh}, {0, 1}}, {{0, -hh}, {0, -1}}};
            for (const double sx : {-1.0, 1.0}) {
                for (const double sy : {-1.0, 1.0}) {
                    for (int step = 0; step <= 4; ++step) {
                        // Five steps of 22.5 degrees cover a quarter turn. Step 0 is (hw, hh - r),
                        // where the right side ends, and step 4 is (hw - r, hh), where the top
                        // begins; sx and sy mirror them to the other corners. With radius 0 all
                        // five fall on the sharp corner.
                        const double angle = step * kPi / 8;
                        samples.push_back(
                            {{sx * (hw - r + r * std::cos(angle)), sy * (hh - r + r * std::sin(angle))},
                             {sx, sy}});
                    }
                }
            }
            const double inset = 3 * tolerance;
            // Past a rounded corner the grown arc's chords cut a quarter off the fringe, and a diagonal step
            // goes up to sqrt(2) times as far out, so a third of it stays well within.
            const double outset = fringe / 3.0;
            for (const Sample& sample : samples) {
                const P inside =
                    toWorld({sample.edge.x - sample.out.x * inset, sample.edge.y - sample.out.y * inset});
                // Checks the sample, not the mesh: a point shallower than a chord may stray could
                // be missed by a perfectly good fill. With a tolerance of 0.005 the point is moved
                // 0.015 along each axis and must end up more than 0.01 deep.
                ASSERT_LT(distance(inside), -2 * tolerance);
                EXPECT_TRUE(std::any_of(
                    filled.begin(), filled.end(),
                    [inside](const std::array<P, 3>& t) { return InsideTriangle(t[0], t[1], t[2], inside); }))
                    << "no fill just inside (" << sample.edge.x << ", " << sample.edge.y << ") of the box";
                if (fringe == 0) continue;
                const P outside =
                    toWorld({sample.edge.x + sample.out.x * outset, sample.edge.y + sample.out.y * outset});
                ASSERT_GT(distance(outside), 0);
                bool faded = false;
                // Searches all triangles and not just the filled ones. The point is known to lie
                // outside the shape, so what covers it has to be fringe.
                for (size_t t = 0; t < mesh.indices.size() / 3 && !faded; ++t) {
                    faded =
                        InsideTriangle(At(mesh, 3 * t), At(mesh, 3 * t + 1), At(mesh, 3 * t + 2), outside);
                }
                EXPECT_TRUE(faded) << "no fringe just outside (" << sample.edge.x << ", " << sample.edge.y
                                   << ") of the box";
            }
        }
    }
}

TEST(VectorArtTessellate, ConcavePolygonTrianglesStayInsideTheOutline) {
    for (const std::vector<P>& poly : {kLShape, kComb}) {
        const VectorMesh mesh = Shape(PolygonJson(poly)).Tessellate(0);
        // Cutting a simple polygon of n corners into triangles takes n - 2 of them: 4 for the L
        // and 10 for the comb. Neither outline has repeated points or points along a straight side
        // that could be dropped first.
        EXPECT_EQ(mesh.indices.size(), 3 * (poly.size() - 2));
        for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
            const P a = At(mesh, 3 * t);
            const P b = At(mesh, 3 * t + 1);
            const P c = At(mesh, 3 * t + 2);
            // Tests the centroid alone, which shows a triangle laid across a notch. The exact
            // areas in FillAreaMatchesTheShape cover what a centroid can miss.
            EXPECT_TRUE(InsidePolygon(poly, {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3}))
                << "triangle " << t;
        }
    }
}

TEST(VectorArtTessellate, OutlineCoversPerimeterTimesWidth) {
    const std::string outline = R"("outline": {"color": "#000000", "width": 0.2})";
    std::string lShape = PolygonJson(kLShape);
    // Swaps the fill entry, 17 characters long, for the outline, so that no fill area gets into
    // the total.
    lShape.replace(lShape.find(R"("fill": "#336699")"), 17, outline);
    const struct {
        std::string shape;
        double area;
    } cases[] = {
        {R"({"type": "rect", "size": [3, 2], "rotation": 10, )" + outline + "}", 10 * 0.2},
        {R"({"type": "roundrect", "size": [4, 2], "radius": 0.5, )" + outline + "}", (8 + kPi) * 0.2},
        {R"({"type": "circle", "radius": 1, )" + outline + "}", 2 * kPi * 0.2},
        {lShape, 8 * 0.2},
        // Wider than the shape: the hole closes up instead of folding over.
        {R"({"type": "circle", "radius": 0.5, "outline": {"color": "#000000", "width": 2}})",
         kPi * 1.5 * 1.5},
        {R"({"type": "rect", "size": [1, 1], "outline": {"color": "#000000", "width": 3}})", 4 * 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        // The outline is centred on the edge, half its width to each side. The 3 x 2 rect gives
        // 3.2 * 2.2 - 2.8 * 1.8 = 2, its perimeter of 10 times 0.2. When the inner half is wider
        // than the shape no hole is left: radius 0.5 with width 2 is a full disc of radius 1.5,
        // and the unit square with width 3 a full square of side 4.
        EXPECT_NEAR(TotalArea(Shape(c.shape).Tessellate(0)), c.area, c.area * 5e-3);
    }
}

TEST(VectorArtTessellate, FringeFadesOutOutsideEveryEdge) {
    constexpr double kFringe = 0.02;
    const VectorMesh circle =
        Shape(R"({"type": "circle", "radius": 1, "fill": "#ff0000"})").Tessellate(kFringe);
    size_t clear = 0;
    for (const VectorVertex& v : circle.vertices) {
        const double r = std::hypot(v.x, v.y);
        if (v.color.a == 0) {
            ++clear;
            // The clear ring lies a whole fringe outside the true edge; the solid vertices stay on
            // the edge or within it, so fading doesn't eat into the fill.
            EXPECT_NEAR(r, 1 + kFringe, 1e-5);
        } else {
            EXPECT_EQ(v.color.a, 255);
            EXPECT_LE(r, 1 + 1e-6);
        }
    }
    // Without a fair number of clear vertices the loop above would have proved little about the
    // fade.
    EXPECT_GT(clear, 8u);

    // Corners get a miter, or a bevel on the spike's sharp tip; either keeps the fade close to the edge.
    for (const std::vector<P>& poly : {kLShape, kSpike}) {
        const VectorMesh mesh = Shape(PolygonJson(poly)).Tessellate(kFringe);
        for (const VectorVertex& v : mesh.vertices) {
            const double distance = DistanceToOutline(poly, {v.x, v.y});
            if (v.color.a == 0) {
                EXPECT_FALSE(InsidePolygon(poly, {v.x, v.y})) << v.x << ", " << v.y;
                EXPECT_GE(distance, kFringe * 0.999);
                // A right-angled corner's miter reaches about 1.41 times the fringe and the
                // spike's base corners about 1.45, both under the limit. An uncut miter at the tip
                // would be far over it.
                EXPECT_LE(distance, kFringe * 1.5);
            } else {
                EXPECT_LT(distance, 1e-6);
            }
        }
        EXPECT_GT(TotalArea(mesh), TotalArea(Shape(PolygonJson(poly)).Tessellate(0)));
    }

    // An outline fades out on both sides: into the fill and away from it.
    const VectorMesh ring = Shape(R"({"type": "circle", "radius": 1, "fill": "#ffffff",
                                      "outline": {"color": "#000000", "width": 0.2}})")
                                .Tessellate(kFringe);
    // Radii in whole thousandths, so float noise falls together. The outline spans 0.9 to 1.1 and
    // fades out 0.02 beyond each edge, at 0.88 and 1.12. A third value of 1020 would mean that the
    // fill under the outline had a fringe of its own.
    std::set<int> clearRadii;
    for (const VectorVertex& v : ring.vertices) {
        if (v.color.a == 0) clearRadii.insert(static_cast<int>(std::lround(std::hypot(v.x, v.y) * 1000)));
    }
    EXPECT_EQ(clearRadii, (std::set<int>{880, 1120}));
}

TEST(VectorArtTessellate, BoundsLeaveOutTheFringeAndFollowThePivot) {
    // Parsed once and tessellated at two fringe widths: the bounds have to come out the same, and
    // measured from the pivot, not from the origin of the JSON coordinates.
    const VectorArt art = Art(R"({"pivot": [1, 1], "shapes": [
        {"type": "rect", "center": [1, 2], "size": [4, 2], "fill": "#ffffff"},
        {"type": "circle", "center": [0, 2], "radius": 0.5, "fill": "#ffffff",
         "outline": {"color": "#000000", "width": 0.5}}]})");
    // The rect spans x -2..2, y 0..2 around the pivot; the outline pushes the circle's left edge to -1.75.
    for (const float fringe : {0.0f, 0.05f}) {
        SCOPED_TRACE(fringe);
        const VectorMesh mesh = art.Tessellate(fringe);
        EXPECT_FLOAT_EQ(mesh.minX, -2);
        EXPECT_FLOAT_EQ(mesh.maxX, 2);
        EXPECT_FLOAT_EQ(mesh.minY, 0);
        EXPECT_FLOAT_EQ(mesh.maxY, 2);
    }
    const VectorMesh wide =
        Art(R"({"pivot": [1, 1], "shapes": [{"type": "circle", "center": [-1, 1], "radius": 1,
        "outline": {"color": "#000000", "width": 0.5}}]})")
            .Tessellate(0.05f);
    // The circle's centre is (-2, 0) from the pivot and its outline adds half of 0.5 to the
    // radius, so it reaches 1.25 each way: -2 - 1.25 = -3.25 and 0 + 1.25 = 1.25.
    EXPECT_FLOAT_EQ(wide.minX, -3.25);
    EXPECT_FLOAT_EQ(wide.maxY, 1.25);
}

// Triangles are painted in index order, later ones on top, so the order of the index list decides
// what covers what.
TEST(VectorArtTessellate, DrawsShapesInOrder) {
    const VectorMesh mesh = Art(R"({"shapes": [
        {"type": "circle", "radius": 1, "fill": "#ff0000", "outline": {"color": "#00ff00", "width": 0.1}},
        {"type": "rect", "size": [1, 1], "fill": "#0000ff"}]})")
                                .Tessellate(0.02f);
    std::vector<int> order;
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        const RGBA8 c = mesh.vertices[static_cast<size_t>(mesh.indices[3 * t])].color;
        // One corner stands for the whole triangle, told by its red and green and not by its
        // alpha. Fringe triangles therefore sort with their shape only if their clear corners keep
        // its colour.
        order.push_back(c.r ? 0 : c.g ? 1 : 2);  // fill, then outline, then the second shape
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // A mesh with one of the three parts missing would still be sorted, so all three have to
    // appear.
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 3u);
}

TEST(VectorArtTessellate, CurvesStayWithinAQuarterOfTheFringe) {
    constexpr float kFringe = 0.01f;
    size_t previousCount = 0;
    // The radii must stay in rising order, because each mesh is expected to have more points than
    // the one before: the number of steps has to follow the size of the curve, not be one fixed
    // large count.
    for (const double radius : {0.05, 1.0, 20.0}) {
        SCOPED_TRACE(radius);
        const VectorMesh mesh =
            Shape(R"({"type": "circle", "radius": )" + std::to_string(radius) + R"(, "fill": "#ffffff"})")
                .Tessellate(kFringe);
        std::vector<double> angles;
        for (const VectorVertex& v : mesh.vertices) {
            // Solid vertices are taken as points of the rim and the clear ones left out, so the
            // gaps between neighbouring angles are the chords of the fill.
            if (v.color.a != 0) angles.push_back(std::atan2(v.y, v.x));
        }
        std::sort(angles.begin(), angles.end());
        double worst = 0;
        for (size_t i = 0; i < angles.size(); ++i) {
            // The last point's neighbour is the first one a full turn later, hence the added 2 *
            // pi.
            const double step = (i + 1 < angles.size() ? angles[i + 1] : angles[0] + 2 * kPi) - angles[i];
            // The gap between a chord's middle and its arc. At radius 1 the limit of 0.0025 allows
            // steps of about 0.141 radians, which takes at least 45 points.
            worst = std::max(worst, radius * (1 - std::cos(step / 2)));
        }
        EXPECT_LE(worst, kFringe / 4 * 1.0001);
        EXPECT_GT(angles.size(), previousCount);
        previousCount = angles.size();
    }
}

// The renderer draws exactly what it gets, so every vertex must be used once and every triangle must cover
// something, even for the awkward shapes below.
TEST(VectorArtTessellate, MeshesAreCompactAndWithoutDegenerateTriangles) {
    const std::string outline = R"(, "outline": {"color": "#10203080", "width": 0.3})";
    std::string spike = PolygonJson(kSpike);
    // Goes in just before the closing brace, so the spike keeps its fill and gains an outline; the
    // comb is treated the same way.
    spike.insert(spike.size() - 1, outline);
    std::string comb = PolygonJson(kComb);
    comb.insert(comb.size() - 1, outline);
    const std::string shapes[] = {
        R"({"type": "roundrect", "size": [2, 1], "radius": 0.5, "fill": "#ffffff")" + outline + "}",
        R"({"type": "roundrect", "size": [0.2, 3], "radius": 0.05, "fill": "#ffffff")" + outline + "}",
        R"({"type": "circle", "radius": 0.1, "fill": "#ffffff",
            "outline": {"color": "#000000", "width": 1}})",
        R"({"type": "ellipse", "radii": [2, 0.1], "rotation": 20, "fill": "#ffffff")" + outline + "}",
        R"({"type": "rect", "size": [1, 2], "rotation": 90, "fill": "#ffffff80")" + outline + "}",
        R"({"type": "circle", "radius": 0.001, "fill": "#ffffff"})",
        spike,
        comb,
    };
    for (const std::string& shape : shapes) {
        for (const float fringe : {0.0f, 0.02f}) {
            SCOPED_TRACE(shape + " fringe " + std::to_string(fringe));
            const VectorMesh mesh = Shape(shape).Tessellate(fringe);
            ASSERT_EQ(mesh.indices.size() % 3, 0u);
            ASSERT_FALSE(mesh.indices.empty());
            // Marks the vertices that some triangle refers to; one left unmarked at the end would
            // be sent to the renderer for nothing.
            std::vector<bool> used(mesh.vertices.size());
            for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
                const int a = mesh.indices[3 * t];
                const int b = mesh.indices[3 * t + 1];
                const int c = mesh.indices[3 * t + 2];
                for (const int i : {a, b, c}) {
                    ASSERT_GE(i, 0);
                    ASSERT_LT(static_cast<size_t>(i), mesh.vertices.size());
                    used[static_cast<size_t>(i)] = true;
                }
                EXPECT_TRUE(a != b && b != c && a != c);
                // Strictly above 0, which rules out slivers with no area as well as clockwise
                // triangles. Different indices alone don't prove this, as three separate vertices
                // can lie on a line.
                EXPECT_GT(TwiceSignedArea(mesh, t), 0) << "triangle " << t << " is degenerate or clockwise";
            }
            EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](bool u) { return u; }));
            // Colour is part of the key because two vertices may share a place when fill and
            // outline meet there in different colours. The same place with the same colour has to
            // be one shared vertex.
            std::set<std::tuple<float, float, uint8_t, uint8_t, uint8_t, uint8_t>> distinct;
            for (const VectorVertex& v : mesh.vertices) {
                distinct.insert({v.x, v.y, v.color.r, v.color.g, v.color.b, v.color.a});
            }
            EXPECT_EQ(distinct.size(), mesh.vertices.size());
        }
    }
}

// Both notations of a clear colour are used, #ffffff00 for the fill and a list with alpha 0 for
// the outline, so neither part may leave triangles behind.
TEST(VectorArtTessellate, FullyTransparentShapesAddNothing) {
    const VectorMesh mesh = Art(R"({"shapes": [
        {"type": "circle", "radius": 1, "fill": "#ffffff00",
         "outline": {"color": [0, 0, 0, 0], "width": 0.1}}]})")
                                .Tessellate(0.02f);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.indices.empty());
    // With nothing drawn the bounds have to be plain zeros, not leftover starting values of a
    // search for the smallest and largest.
    EXPECT_EQ(mesh.minX, 0);
    EXPECT_EQ(mesh.maxX, 0);
}

}  // namespace
}  // namespace platform
