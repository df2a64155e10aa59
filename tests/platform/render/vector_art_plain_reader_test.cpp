// Sprite text read straight into a drawing: it must draw exactly what the document reader draws, and
// any text it is in doubt about must go the document's way, with the document reader's message.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/reflect/content_file.hpp"
#include "platform/render/vector_art.hpp"
#include "support/temp_dir.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Meshes compared byte for byte, at no fringe and at about a pixel's: every field of every shape ends
// up in one or the other (a sign of zero that no vertex shows does not matter).
void ExpectSameDrawing(const VectorArt& plain, const VectorArt& document) {
    EXPECT_EQ(plain.shapeCount(), document.shapeCount());
    for (const float fringe : {0.0f, 0.01f}) {
        const VectorMesh a = plain.Tessellate(fringe);
        const VectorMesh b = document.Tessellate(fringe);
        ASSERT_EQ(a.vertices.size(), b.vertices.size()) << "fringe " << fringe;
        EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(VectorVertex)), 0)
            << "fringe " << fringe;
        EXPECT_EQ(a.indices, b.indices) << "fringe " << fringe;
        EXPECT_EQ(std::memcmp(&a.minX, &b.minX, 4 * sizeof(float)), 0) << "fringe " << fringe;
    }
}

// The drawing, or the message, as the document reader gives it.
std::optional<VectorArt> ByDocument(const std::string& text, std::string& error) {
    const auto document = ParseContentJson(text, error);
    return document ? VectorArt::Parse(*document, error) : std::nullopt;
}

// A good drawing that must be read the quick way, to the same drawing.
void ExpectReadPlainAlike(const std::string& text) {
    std::string error;
    const std::optional<VectorArt> document = ByDocument(text, error);
    ASSERT_TRUE(document) << error;
    const std::optional<VectorArt> plain = VectorArt::ReadPlain(text);
    ASSERT_TRUE(plain);
    ExpectSameDrawing(*plain, *document);
}

std::string TextOf(const fs::path& path) {
    std::string error;
    const auto text = ReadContentFile(path.string(), error);
    if (!text) ADD_FAILURE() << path << ": " << error;
    return text.value_or("");
}

TEST(VectorArtReadPlain, ReadsEveryShippedSpriteAsTheDocumentReaderDoes) {
    std::size_t read = 0;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(ARDO_SOURCE_DIR) + "/assets/sprites")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        // Every shipped drawing is plain: one that is not would be read right but lose the quick way.
        ExpectReadPlainAlike(TextOf(entry.path()));
        ++read;
    }
    EXPECT_GT(read, 50u) << "the shipped sprites were not found";
}

TEST(VectorArtReadPlain, TakesEveryWayOfWritingAGoodDrawing) {
    const char* const cases[] = {
        // The type after what depends on it, integers, a negative zero, exponents, a clamped corner.
        R"({"shapes":[{"radius":1,"fill":"#FF800080","type":"circle"}],"pivot":[-0,1E-3]})",
        R"({"shapes": [{"type": "roundrect", "size": [2, 1], "radius": 5, "rotation": -725.5,
            "center": [-1e1, 0.25], "outline": {"width": 0.1, "color": [0, 0.5, 1]}}], "name": "x"})",
        R"( {"name":"", "shapes":[ {"type":"roundrect","size":[1,1],"radius":0,"fill":[1,1,1,0.25]} ]} )",
        "{\t\"shapes\"\r\n:[{\"type\":\"ellipse\",\"radii\":[2,0.5],\"rotation\":30,\"fill\":\"#000000\","
        "\"name\":\"eye\",\"outline\":{\"color\":\"#ffffff\",\"width\":10000}}]}\n",
        // Clockwise, with a repeated point and one on a straight line, after two other shapes.
        R"({"shapes": [{"type": "rect", "size": [1, 1], "fill": "#123456"},
                       {"type": "circle", "radius": 0.5, "center": [10000, -10000], "fill": "#abcdef"},
                       {"type": "polygon", "fill": "#336699",
                        "points": [[0, 0], [0, 2], [0, 2], [1, 2], [2, 2], [2, 0]]}]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        ExpectReadPlainAlike(text);
    }
}

TEST(VectorArtReadPlain, LeavesAnythingInDoubtToTheDocumentReaderAndItsMessage) {
    const std::string circle = R"({"type": "circle", "radius": 1, "fill": "#ffffff"})";
    std::string points;
    for (int i = 0; i < 1025; ++i) points += (i ? ",[" : "[") + std::to_string(i % 2) + "," + std::to_string(i) + "]";
    const std::vector<std::string> cases = {
        // Good drawings that only the document reader takes.
        R"({"shapes": [)" + circle + R"(], "shapes": [)" + circle + "]}",
        R"({"name": "Ardo \"the\" runner", "shapes": [)" + circle + "]}",
        "{\"name\": \"caf\xc3\xa9\", \"shapes\": [" + circle + "]}",
        R"({"shapes": [{"type": "rect", "size": [1, 1], "rotation": 12345678901234567890, "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "circle", "radius": 1, "fill": "#ffffff", "fill": "#000000"}]})",
        // Text that is not JSON at all, or not quite.
        "", "{", "[]", R"({"shapes": [)" + circle + "]} x", R"({"shapes": [)" + circle + ",]}",
        R"({"shapes": [{"type": "circle", "radius": 01, "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "circle", "radius": 1., "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "circle", "radius": .5, "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "circle", "radius": +1, "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "circle", "radius": 1e400, "fill": "#ffffff"}]})",
        // Drawings the format refuses, each at a different check.
        "{}", R"({"shapes": []})", R"({"shapes": [3]})", R"({"shapez": []})",
        R"({"image": "x.png", "shapes": [)" + circle + "]}",
        R"({"pivot": [0, 1e5], "shapes": [)" + circle + "]}",
        R"({"shapes": [{"type": "star", "fill": "#ffffff"}]})",
        R"({"shapes": [{"fill": "#ffffff", "radius": 0, "type": "circle"}]})",
        R"({"shapes": [{"type": "roundrect", "size": [1, 1], "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "rect", "size": [1, 1], "radius": 0.1, "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "rect", "size": [1, 1, 1], "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "rect", "size": [1, 0], "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "circle", "radius": 1, "name": 5, "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "circle", "radius": 1}]})",
        R"({"shapes": [{"type": "circle", "radius": 1, "fill": "#fff"}]})",
        R"({"shapes": [{"type": "circle", "radius": 1, "fill": [1, 1]}]})",
        R"({"shapes": [{"type": "circle", "radius": 1, "fill": [1, 1, 1, 1, 1]}]})",
        R"({"shapes": [{"type": "circle", "radius": 1, "fill": [1, 1, 1.5]}]})",
        R"({"shapes": [{"type": "circle", "radius": 1, "outline": {"color": "#000000"}}]})",
        R"({"shapes": [{"type": "circle", "radius": 1, "outline": {"color": "#000000", "width": 1, "dash": 2}}]})",
        R"({"shapes": [{"type": "polygon", "points": [[0, 0], [1, 1], [2, 2]], "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "polygon", "points": [[0, 0], [2, 0], [1, 1], [2, 2], [0, 2], [1, 1]],
            "fill": "#ffffff"}]})",
        R"({"shapes": [{"type": "polygon", "points": [)" + points + R"(], "fill": "#ffffff"}]})",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 200));
        EXPECT_FALSE(VectorArt::ReadPlain(text));
    }
    // Each of them loaded, and the sprites other tests load (good and broken): the same drawing or the
    // same message as the document reader's alone.
    std::vector<std::string> texts = cases;
    for (const auto& entry : fs::directory_iterator(std::string(ARDO_SOURCE_DIR) + "/tests/fixtures/sprites"))
        if (entry.path().extension() == ".json") texts.push_back(TextOf(entry.path()));
    const test::TempDir dir("vector_art_plain");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 200));
        std::string expected;
        const std::optional<VectorArt> document = ByDocument(text, expected);
        const std::string path = dir.Write("sprite.json", text);
        std::string error;
        const std::optional<VectorArt> loaded = VectorArt::Load(path, error);
        ASSERT_EQ(loaded.has_value(), document.has_value()) << error;
        if (loaded)
            ExpectSameDrawing(*loaded, *document);
        else
            EXPECT_EQ(error, path + ": " + expected);
    }
}

}  // namespace
}  // namespace platform
