// Sprite assets (loading, refusing broken files, the mesh cache) and the frame batch that carries their
// triangles from the world into pixels.
#include "platform/render/sprite.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core/engine.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/frame_batch.hpp"
#include "platform/render/render_service.hpp"

namespace platform {
namespace {

const std::string kFixtures = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures";

// gtest builds a new fixture object for each test, so the engine and scene start fresh and
// AssetCount can be compared with zero. Display settings and sorting layers outlive that object,
// which is why TearDown puts them back.
class SpriteAsset : public ::testing::Test {
protected:
    void SetUp() override { RegisterRenderTypes(); }
    // The demo scene names sorting layers and a display, which are global.
    void TearDown() override {
        DisplaySettings::Set({});
        SortingLayers::Define({"Default"});
    }
    Engine engine{Clock::Fixed(1.0 / 60)};
    // Bound to the engine's own scene, so it must stay declared after the engine: members are
    // initialised in declaration order.
    Scene& scene = engine.GetScene();
};

TEST_F(SpriteAsset, BrokenFileGivesOneLineNamingTheFileAndWhere) {
    // The text in "where" must follow the file's path directly, so it carries its own separators.
    // For the first case the message has to begin with the fixture folder, then
    // "/sprites/bad_radius.json", then ": /shapes/1/radius: "; whatever comes after that is left
    // open.
    struct Case {
        const char* file;
        const char* where;
    };
    const Case cases[] = {
        {"sprites/bad_radius.json", ": /shapes/1/radius: "},
        {"sprites/misspelt_key.json", ": /shapes/0/outlien: "},
        {"sprites/not_json.json", ": not valid JSON: "},
        {"sprites/missing.json", ": there is no such file"},
        {"sprites/broken.png", ": cut short"},
        {"sprites/not_a_picture.png", ": not a PNG file"},
        {"sprites/broken.svg", ": not a readable SVG picture"},
        {"sprites/missing_picture.json", ": image: nowhere.png: there is no such file"},
        {"sprites/unknown_picture_key.json", ": /pixelsPerInch: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new loader for each file, but one scene for all of them, so the asset count after the
        // loop answers for every case together.
        ContentLoader loader(scene, kFixtures);
        try {
            loader.LoadAsset(c.file);
            // Not fatal, so the remaining files are still tried when one loads by mistake.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            const std::string what = e.what();
            // A search backwards from position 0 can only match at position 0, so this is a
            // "starts with" test; text in front of the path fails it.
            EXPECT_EQ(what.rfind(kFixtures + "/" + c.file + c.where, 0), 0u) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
            // Starting at 1 steps over the path at the very front, so a hit means that the folder
            // appears a second time.
            EXPECT_EQ(what.find(kFixtures, 1), std::string::npos) << "the file is named once: " << what;
        }
    }
    EXPECT_EQ(scene.AssetCount(), 0u);
}

TEST_F(SpriteAsset, BrokenSpriteFailsTheSceneAndLeavesNothingBehind) {
    ContentLoader loader(scene, kFixtures);
    try {
        loader.LoadScene(kFixtures + "/scenes/broken_sprite.scene.json");
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        // Searched for anywhere in the message, unlike the test above, so the scene's own context
        // may stand in front of the sprite's error.
        EXPECT_NE(std::string(e.what()).find("sprites/bad_radius.json: /shapes/1/radius: "),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(scene.AllObjects().empty());
    EXPECT_EQ(scene.AssetCount(), 0u) << "the good sprite loaded before the bad one is dropped too";
}

TEST_F(SpriteAsset, OneSpriteIsSharedByEveryReferenceAndNamedByItsAssetPath) {
    ContentLoader loader(scene, kFixtures);
    loader.LoadScene(kFixtures + "/scenes/shapes.scene.json");
    const auto* a = scene.Find("TieFirst")->GetComponent<SpriteRenderer>();
    const auto* b = scene.Find("TieSecond")->GetComponent<SpriteRenderer>();
    ASSERT_NE(a->GetSprite(), nullptr);
    // Compares addresses: two equal sprites loaded separately would fail here.
    EXPECT_EQ(a->GetSprite(), b->GetSprite());
    EXPECT_EQ(a->GetSprite()->DisplayName(), "sprites/square.json");
    EXPECT_EQ(a->GetSprite()->Art()->shapeCount(), 1u);
    // The tint is read from the renderer, not from the shared sprite, so objects showing the same
    // sprite can differ in colour.
    EXPECT_TRUE(a->GetColor() == Color(1, 0, 0, 1));
}

// Parses the drawing for tests that need no asset file. The check is EXPECT because gtest's fatal
// ASSERT works only in functions returning void; callers dereference the result at once, so pass
// only valid shapes.
std::optional<VectorArt> Art(const char* json) {
    std::string error;
    auto art = VectorArt::Parse(Json::parse(json), error);
    EXPECT_TRUE(art) << error;
    return art;
}

TEST(SpriteMesh, ZoomingReusesMeshesInsteadOfRemakingThemEveryFrame) {
    const Sprite sprite("sprites/disc.json",
                        *Art(R"({"shapes": [{"type": "circle", "radius": 1, "fill": "#ffffff"}]})"));
    // A slow zoom over one octave: the fringe changes a little every frame.
    std::set<const VectorMesh*> meshes;
    // 601 requests with the fringe rising from 0.01 to 0.02. The set holds addresses, so a mesh
    // handed out again adds nothing and the size is the number of different meshes.
    for (int frame = 0; frame <= 600; ++frame) meshes.insert(&sprite.Mesh(0.01f * std::exp2(frame / 600.0f)));
    EXPECT_LE(meshes.size(), 5u) << "an octave of zoom should cost a handful of meshes, not one a frame";
    EXPECT_GE(meshes.size(), 2u) << "the fringe must still follow the zoom";

    const VectorMesh& near = sprite.Mesh(1.0f / 128);
    EXPECT_EQ(&near, &sprite.Mesh(1.01f / 128)) << "a 1% change keeps the mesh";
    EXPECT_EQ(&near, &sprite.Mesh(0.99f / 128));
    EXPECT_NE(&near, &sprite.Mesh(2.0f / 128)) << "twice the zoom is a new mesh";
    // Drawn with a fringe, the outermost vertices lie about a fringe beyond the shape's extent.
    float outer = 0;
    // The disc has radius 1, so a fringe of 0.1 puts the rim near 1.1. The tolerance leaves room
    // for a mesh shared between nearby fringes, which need not match the request exactly.
    for (const VectorVertex& v : sprite.Mesh(0.1f).vertices) outer = std::max(outer, std::hypot(v.x, v.y));
    EXPECT_NEAR(outer, 1.1f, 0.04f);

    const VectorMesh& none = sprite.Mesh(0);
    // NaN is unequal even to itself, so looking it up as it stands would never find an earlier
    // entry; it has to end up at the same mesh as zero.
    for (float odd : {-1.0f, NAN, INFINITY}) EXPECT_EQ(&none, &sprite.Mesh(odd)) << odd << " means no fringe";
}

/// A camera made in code, with the pixel size the renderer would give it.
struct CameraRig {
    // The camera pointer is borrowed: the rig frees nothing, and the engine owning the scene must
    // outlive any use of it.
    CameraRig(Scene& scene, Vector3 position, float rotation, float size, Vector2 pixels) {
        GameObject* o = scene.CreateObject("Camera");
        o->transform().SetPosition(position);
        o->transform().SetRotation(rotation);
        camera = o->AddComponent<Camera>();
        camera->SetOrthographicSize(size);
        camera->SetPixelSize(pixels);
    }
    Camera* camera;
};

TEST(RenderFrameBatch, PutsWorldPointsWhereTheCameraSaysTheyAreOnScreen) {
    // Clicks go through Camera::WorldToScreenPoint; drawing must agree with it or buttons miss.
    struct Case {
        Vector3 position;
        float rotation, size;
        int width, height;
    };
    // In the first case 720 pixels cover 2 x 5 world units, 72 pixels a unit, so the point (1, 2)
    // lands at 640 + 72 = 712 across and 360 - 144 = 216 down. The others add an offset, turns
    // both ways, and other sizes and resolutions.
    const Case cases[] = {
        {{0, 0, -10}, 0, 5, 1280, 720},   {{3, -2, -10}, 0, 5, 1280, 720},
        {{3, -2, -10}, 30, 5, 1280, 720}, {{-7.5f, 1, 0}, -90, 2.5f, 960, 540},
        {{0, 0, 0}, 10, 20, 640, 480},
    };
    // The last point lies off screen in the first case, at (1360, 792); the two mappings must
    // agree there too.
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 0}, {-4, 3.5f, 0}, {10, -6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "camera at " << c.position.x << "," << c.position.y << " turned " << c.rotation
                     << " size " << c.size << " on " << c.width << "x" << c.height);
        Engine engine(Clock::Fixed(1.0 / 60));
        CameraRig rig(engine.GetScene(), c.position, c.rotation, c.size,
                      {static_cast<float>(c.width), static_cast<float>(c.height)});
        FrameBatch batch;
        batch.Begin(*rig.camera, c.width, c.height);
        EXPECT_FLOAT_EQ(batch.WorldUnitsPerPixel(), rig.camera->WorldUnitsPerPixel());
        for (Vector3 p : points) {
            const Vector3 drawn = batch.WorldToPixel().Apply(p);
            const Vector2 clicked = rig.camera->WorldToScreenPoint(p);
            EXPECT_NEAR(drawn.x, clicked.x, 0.01f);
            EXPECT_NEAR(drawn.y, clicked.y, 0.01f);
        }
        batch.End();
    }
}

TEST(RenderFrameBatch, TintsCullsAndRefusesBadIndices) {
    Engine engine(Clock::Fixed(1.0 / 60));
    CameraRig rig(engine.GetScene(), {0, 0, -10}, 0, 5, {160, 90});  // 9 pixels per unit
    // The lower two vertices are opaque and the upper two half transparent, so the colour checks
    // can tell vertex alpha from tint alpha.
    const VectorVertex quad[] = {{-1, -1, {200, 100, 50, 255}},
                                 {1, -1, {200, 100, 50, 255}},
                                 {1, 1, {200, 100, 50, 128}},
                                 {-1, 1, {200, 100, 50, 128}}};
    const int indices[] = {0, 1, 2, 0, 2, 3};
    const auto at = [](float x, float y) { return Affine2D::Compose({x, y, 0}, 0, Vector3::One()); };

    FrameBatch batch;
    batch.Begin(*rig.camera, 160, 90);
    batch.DrawTriangles(quad, indices, at(0, 0), Color(0.5f, 1, 0, 0.5f));
    ASSERT_EQ(batch.Vertices().size(), 4u);
    // Channel by channel: 200 x 0.5 = 100, 100 x 1 = 100, 50 x 0 = 0, and 255 x 0.5 = 127.5,
    // rounded up to 128.
    EXPECT_EQ(batch.Vertices()[0].color, (RGBA8{100, 100, 0, 128}));
    EXPECT_EQ(batch.Vertices()[2].color, (RGBA8{100, 100, 0, 64}))
        << "the tint's alpha multiplies the vertex's";
    EXPECT_FLOAT_EQ(batch.Vertices()[0].x, 80 - 9);
    EXPECT_FLOAT_EQ(batch.Vertices()[0].y, 45 + 9) << "y points down on screen";

    // The view reaches 80 / 9 = 8.89 units to the right, and this quad's left edge is at 9.5. The
    // next one's top edge is at -5.2, under the view's lower edge at -5.
    batch.DrawTriangles(quad, indices, at(10.5f, 0), Color());  // just past the right edge
    batch.DrawTriangles(quad, indices, at(0, -6.2f), Color());  // below the bottom
    EXPECT_EQ(batch.Culled(), 2u);
    // The quad's lower left corner is at (8.7, 4.9), which is pixel (158.3, 0.9), just inside the
    // top right of the 160 x 90 frame.
    batch.DrawTriangles(quad, indices, at(9.7f, 5.9f), Color());  // only a corner shows: kept
    EXPECT_EQ(batch.Culled(), 2u);
    ASSERT_EQ(batch.Indices().size(), 12u);
    // The second quad kept starts at vertex 4, so its local index 0 becomes 4.
    EXPECT_EQ(batch.Indices()[6], 4) << "indices move with the vertices they follow";

    // Each list starts with a valid index, so a draw must be refused as a whole, not cut off at
    // the bad entry.
    const int outOfRange[] = {0, 1, 4};
    const int negative[] = {0, -1, 2};
    batch.DrawTriangles(quad, outOfRange, at(0, 0), Color());
    batch.DrawTriangles(quad, negative, at(0, 0), Color());
    EXPECT_EQ(batch.Rejected(), 2u);
    batch.DrawTriangles(quad, indices, at(0, 0), Color(1, 1, 1, 0));  // fully transparent: nothing to draw
    EXPECT_EQ(batch.Vertices().size(), 8u) << "refused and invisible draws leave the buffers as they were";
    EXPECT_EQ(batch.Indices().size(), 12u);
    batch.End();
    EXPECT_TRUE(batch.Empty());
}

TEST(RenderFrameBatch, SpriteFringeIsOnePixelWhateverItsScale) {
    Engine engine(Clock::Fixed(1.0 / 60));
    CameraRig rig(engine.GetScene(), {0, 0, -10}, 0, 5, {1280, 720});
    GameObject* o = engine.GetScene().CreateObject("Disc");
    auto* renderer = o->AddComponent<SpriteRenderer>();
    Sprite sprite("sprites/disc.json",
                  *Art(R"({"shapes": [{"type": "circle", "radius": 1, "fill": "#ffffff"}]})"));
    renderer->SetSprite(&sprite);
    // At 72 pixels a unit the rim should reach 73 pixels at scale 1 and 289 at scale 4. A fringe
    // that grew with the sprite would give 292, outside the tolerance. The negative scale mirrors
    // x; taken with its sign it would give a negative fringe, which means none, and the rim would
    // stop at 288.
    for (float scale : {1.0f, 4.0f, -4.0f}) {
        SCOPED_TRACE(scale);
        o->transform().SetLocalScale({scale, std::fabs(scale), 1});
        FrameBatch batch;
        batch.Begin(*rig.camera, 1280, 720);
        renderer->Draw(batch);
        // Distance is measured from (640, 360), where the camera at the origin puts the disc's
        // centre. The vertices must be read before End, which empties the batch.
        float outer = 0;
        for (const BatchVertex& v : batch.Vertices())
            outer = std::max(outer, std::hypot(v.x - 640, v.y - 360));
        EXPECT_NEAR(outer, 72 * std::fabs(scale) + 1, 0.35f) << "the disc's rim plus one pixel of fringe";
        batch.End();
    }
}

}  // namespace
}  // namespace platform
