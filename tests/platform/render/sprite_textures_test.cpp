// Sprites drawn as their pictures: the same image as their triangles, made again only when the scale on
// screen changes, opaque middles drawn without blending, PNG and SVG pictures from an artist's tools.
#include "platform/render/sprite_textures.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

#include <unistd.h>

#include "platform/core/engine.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/frame_batch.hpp"
#include "platform/render/png.hpp"
#include "platform/render/render_service.hpp"
#include "platform/render/sprite.hpp"

namespace platform {
namespace {

const std::string kFixtures = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures";

/// An engine with the drawing service off-screen at 1280 x 720, and a software renderer of the test's
/// own for drawing the same scene the old way, as triangles.
class SpritePictures : public ::testing::Test {
protected:
    // Display settings and sorting layers are set through static calls and so outlive a test; both
    // are put back to the defaults here and again in TearDown, so that a scene loaded by one test
    // can't change the next one's drawing. The component types are registered before a test calls
    // Load.
    void SetUp() override {
        RegisterRenderTypes();
        DisplaySettings::Set({});
        SortingLayers::Define({"Default"});
        RenderService::Options options;
        options.headless = true;
        options.screenshotPath = m_screenshot;
        std::string error;
        auto service = RenderService::Create(options, error);
        ASSERT_TRUE(service) << error;
        // The engine takes the service over; render is a borrowed pointer into it, good for as
        // long as the engine member lives.
        render = &engine.AddService(std::move(service));
        // The software renderer draws into this surface's memory, so the surface has to outlive
        // it: TearDown destroys the renderer, and the surface goes later with the fixture's
        // members.
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888));
        renderer = SDL_CreateSoftwareRenderer(surface.get());
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    // gtest runs this even after a failed assertion in SetUp, so there may be no screenshot to
    // delete; the error_code overload of remove doesn't throw.
    void TearDown() override {
        SDL_DestroyRenderer(renderer);
        std::error_code ignored;
        std::filesystem::remove(m_screenshot, ignored);
        DisplaySettings::Set({});
        SortingLayers::Define({"Default"});
    }

    void Load(const std::string& scene) {
        ContentLoader loader(engine.GetScene(), kFixtures);
        loader.LoadScene(kFixtures + "/scenes/" + scene);
    }

    /// The renderables in the service's drawing order.
    std::vector<Renderable*> InOrder() {
        // Tuples compare field by field: layer, then order within the layer, then place in the
        // list of all renderables. The place is unique, so ties keep their list order and the sort
        // never gets as far as comparing pointers.
        std::vector<std::tuple<int, int, std::size_t, Renderable*>> order;
        const auto& all = Renderable::All();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i]->IsActiveAndEnabled() && &all[i]->scene() == &engine.GetScene())
                order.emplace_back(SortingLayers::IndexOf(all[i]->SortingLayerName()), all[i]->SortingOrder(), i,
                                   all[i]);
        std::sort(order.begin(), order.end());
        std::vector<Renderable*> out;
        for (auto& item : order) out.push_back(std::get<3>(item));
        return out;
    }

    /// The scene as the service draws it: its pictures.
    Image ThroughPictures() {
        // Running one frame writes the screenshot, which is then read back. A failed read is
        // recorded and gives an empty Image, which the caller's size check can tell from a real
        // one.
        engine.RunFrame();
        std::string error;
        std::optional<Image> image = ReadPng(m_screenshot, error);
        EXPECT_TRUE(image) << error;
        return image ? *image : Image{};
    }

    /// The scene as every sprite's anti-aliased triangles, blended straight onto the background.
    Image ThroughTriangles() {
        // A scene with a camera must be loaded first, since the main camera is dereferenced
        // unchecked.
        const Camera& camera = *Camera::Main();
        const Color sky = camera.BackgroundColor();
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(std::lround(sky.r * 255)),
                               static_cast<Uint8>(std::lround(sky.g * 255)),
                               static_cast<Uint8>(std::lround(sky.b * 255)), 255);
        SDL_RenderClear(renderer);
        FrameBatch batch;
        // No SpriteTextures is passed to Begin here, unlike in
        // OpaqueMiddlesAreDrawnWithoutBlending, and that is what makes the sprites go into the
        // batch as triangles.
        batch.Begin(camera, 1280, 720);
        for (Renderable* r : InOrder()) r->Draw(batch);
        std::vector<float> xy;
        std::vector<SDL_Color> colors;
        for (const BatchVertex& v : batch.Vertices()) {
            xy.insert(xy.end(), {v.x, v.y});
            colors.push_back({v.color.r, v.color.g, v.color.b, v.color.a});
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        // The strides are in bytes: 8 for a pair of floats, 4 for an SDL_Color, and 4 for the size
        // of one index. The call reads the batch's own index array, so End comes after it.
        SDL_RenderGeometryRaw(renderer, nullptr, xy.data(), 8, colors.data(), 4, nullptr, 0,
                              static_cast<int>(colors.size()), batch.Indices().data(),
                              static_cast<int>(batch.Indices().size()), 4);
        batch.End();
        Image image{1280, 720, std::vector<uint8_t>(1280 * 720 * 4)};
        // SDL_PIXELFORMAT_RGBA32 means the bytes R, G, B, A in memory order on either endianness,
        // which is the layout At expects. SDL flushes its queued drawing before it reads the
        // pixels.
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), 1280 * 4);
        return image;
    }

    Engine engine{Clock::Fixed(1.0 / 60)};
    RenderService* render = nullptr;
    SurfacePtr surface;
    SDL_Renderer* renderer = nullptr;
    // The process id and test name keep tests that run side by side from overwriting each other's
    // screenshot. gtest sets the current test before it constructs the fixture, so the name is
    // available to this initialiser.
    std::string m_screenshot = testing::TempDir() + "/sprite_pictures_" + std::to_string(getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
};

// Rows are stored top to bottom with 4 bytes a pixel and no bounds check: in a 1280 wide image,
// (640, 360) starts at byte (360 * 1280 + 640) * 4 = 1845760.
RGBA8 At(const Image& image, int x, int y) {
    const uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                    static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The largest difference of red, green or blue, with alpha left out. The bytes are promoted to int
// before subtracting, so a negative difference doesn't wrap.
int Distance(RGBA8 a, RGBA8 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST_F(SpritePictures, DrawTheSameImageAsTheTriangles) {
    // Rotated, flipped, tinted, half-transparent, layered and half off-screen sprites.
    Load("shapes.scene.json");
    const Image pictures = ThroughPictures();
    const Image triangles = ThroughTriangles();

    ASSERT_EQ(pictures.rgba.size(), triangles.rgba.size());
    long long total = 0;
    int far = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const int d = Distance(At(pictures, x, y), At(triangles, x, y));
            total += d;
            // Edges may move by up to half a pixel, as pictures land on whole pixels.
            if (d > 160) ++far;
        }
    // The two limits catch different faults: the mean notices a slight shift of colour over large
    // areas, the count a few pixels that are badly wrong. A mean of 0.5 allows a total of 460800
    // over the 921600 pixels.
    EXPECT_LT(static_cast<double>(total) / (1280.0 * 720.0), 0.5) << "mean difference of a channel";
    EXPECT_LT(far, 300) << "pixels far off: no more than a thin seam along some edges";
    // Guards the comparison itself: had the service drawn triangles too, the images would agree
    // and prove nothing about pictures.
    EXPECT_GT(render->PicturesDrawn(), 10u);
}

TEST_F(SpritePictures, AWideRoundedBoxIsFilledFromEndToEnd) {
    // SDL's software renderer once took a corner's first sliver and the long middle for one rectangle
    // and left the sliver out: a dark wedge near the right end.
    Load("wide_rounded.scene.json");
    const Image pictures = ThroughPictures();
    // 72 pixels a unit: the bar spans x 352..928 and y 324..396; its ends curve within 22 pixels.
    int holes = 0;
    // The window stays 24 pixels clear of each end (352 + 24 = 376, 928 - 24 = 904), past the
    // curves, and 6 rows clear of the top and bottom edges, so anti-aliasing can't count as a
    // hole.
    for (int y = 330; y < 390; ++y)
        for (int x = 376; x < 904; ++x)
            if (Distance(At(pictures, x, y), {255, 255, 255, 255}) > 8) ++holes;
    EXPECT_EQ(holes, 0) << "pixels of the bar's straight middle not drawn white";
}

TEST_F(SpritePictures, AreMadeAgainOnlyWhenTheScaleOnScreenChanges) {
    Load("shapes.scene.json");
    Camera* camera = Camera::Main();
    const auto boxWidth = [&] {
        // The red box is the only sprite drawn from box.json, 2 units wide.
        int widest = 0;
        const Sprite* box = nullptr;
        for (const Renderable* r : InOrder())
            if (const auto* s = dynamic_cast<const SpriteRenderer*>(r);
                s && s->GetSprite()->DisplayName() == "sprites/box.json")
                box = s->GetSprite();
        // This asks the service's own store, at the scale the service draws at, so a picture it
        // already holds should come back. The const_cast is needed because Get may have to make
        // one.
        SpriteTextures& textures = const_cast<SpriteTextures&>(*render->Textures());
        SpriteTextureRequest request;
        // The orthographic size is half the view's height in units: 5 gives 720 / 10 = 72 pixels a
        // unit, and 2.5 gives 144.
        request.texelsPerUnitX = request.texelsPerUnitY = 720 / (2 * camera->OrthographicSize());
        const SpriteTexture* picture = textures.Get(*box, request);
        if (picture) SDL_QueryTexture(picture->texture, nullptr, nullptr, &widest, nullptr);
        return widest;
    };
    engine.RunFrame();
    const std::size_t first = render->Textures()->Made();
    EXPECT_GT(first, 5u);
    EXPECT_EQ(boxWidth(), 2 * 72 + 2 + 2) << "two units at 72 pixels each, a pixel of fringe and of border a side";
    engine.RunFrame();
    engine.RunFrame();
    // Since boxWidth ran after first was taken, this also shows that its request was met by a
    // picture the frame had made.
    EXPECT_EQ(render->Textures()->Made(), first) << "the same scale: the same pictures";
    // 720 / 10.1 is about 71.3 pixels a unit instead of 72.
    camera->SetOrthographicSize(5 * 1.01f);
    engine.RunFrame();
    EXPECT_EQ(render->Textures()->Made(), first) << "a change of a percent draws the pictures a little scaled";
    camera->SetOrthographicSize(2.5f);
    engine.RunFrame();
    // Checked before boxWidth is called again, because that call could make a picture itself and
    // hide a frame that made none.
    EXPECT_GT(render->Textures()->Made(), first) << "twice the pixels a unit: new pictures";
    EXPECT_EQ(boxWidth(), 2 * 144 + 2 + 2);
}

TEST_F(SpritePictures, OpaqueMiddlesAreDrawnWithoutBlending) {
    Load("shapes.scene.json");
    const Camera& camera = *Camera::Main();
    SpriteTextures textures(renderer);
    FrameBatch batch;
    // Draws one object alone with the given tint and counts its opaque runs, checking on the way
    // that each run's texture has the blend mode its flag promises.
    const auto opaqueRuns = [&](const char* object, Color tint) {
        auto* sprite = engine.GetScene().Find(object)->GetComponent<SpriteRenderer>();
        sprite->SetColor(tint);
        batch.Begin(camera, 1280, 720, &textures);
        sprite->Draw(batch);
        int opaque = 0;
        for (const BatchRun& run : batch.Runs()) {
            // Starts as a mode that neither branch expects, so a failed query shows up as a
            // mismatch.
            SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
            SDL_GetTextureBlendMode(run.texture, &mode);
            EXPECT_EQ(mode, run.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            opaque += run.opaque;
        }
        batch.End();
        return opaque;
    };
    EXPECT_EQ(opaqueRuns("RedBox", {1, 1, 1, 1}), 1) << "a filled rectangle: its middle is opaque";
    EXPECT_EQ(opaqueRuns("BlueDisc", {1, 1, 1, 1}), 1) << "so is a disc's";
    EXPECT_EQ(opaqueRuns("RedBox", {1, 1, 1, 0.5f}), 0) << "faded, nothing is opaque";
}

TEST_F(SpritePictures, PngAndSvgPicturesLoadAndDraw) {
    Load("pictures.scene.json");
    const Image image = ThroughPictures();
    // 72 pixels a unit; the camera at the origin is the centre pixel (640, 360).
    struct Probe {
        const char* what;
        // Screen pixels with y growing downwards, so half a unit above the pivot is 360 - 36 =
        // 324. The first probe's x is 640 - 288 - 36 = 316, half a unit left of the picture's
        // middle.
        int x, y;
        RGBA8 colour;
    } probes[] = {
        {"PNG, 2 x 1 units with its pivot at the bottom middle: left square red", 640 - 4 * 72 - 36, 360 - 36,
         {0xd0, 0x30, 0x30, 255}},
        {"... right square blue", 640 - 4 * 72 + 36, 360 - 36, {0x30, 0x60, 0xd0, 255}},
        {"... nothing below its pivot", 640 - 4 * 72, 360 + 10, {0, 0, 0, 255}},
        {"SVG, 40 x 20 pixels at 100 a unit, scaled 10: 4 x 2 units about its centre, red left", 640 + 4 * 72 - 72,
         360, {0xd0, 0x30, 0x30, 255}},
        {"... blue right", 640 + 4 * 72 + 72, 360, {0x30, 0x60, 0xd0, 255}},
        {"... and nothing past it", 640 + 4 * 72 + 2 * 72 + 10, 360, {0, 0, 0, 255}},
    };
    for (const Probe& p : probes) EXPECT_LE(Distance(At(image, p.x, p.y), p.colour), 3) << p.what;

    // The SVG is rasterised for the screen: at twice the zoom, a picture twice as wide.
    const Sprite* svg = engine.GetScene().Find("Svg")->GetComponent<SpriteRenderer>()->GetSprite();
    ASSERT_NE(svg->Image(), nullptr);
    SpriteTextures textures(renderer);
    textures.BeginFrame(72);
    int narrow = 0, wide = 0;
    SpriteTextureRequest request;
    // The object is scaled by 10, so 72 pixels a unit on screen become 720 texels per unit of the
    // sprite. The SVG is 40 / 100 = 0.4 units wide: 0.4 * 720 = 288 texels, or 576 at twice the
    // zoom, plus one of border on each side.
    request.texelsPerUnitX = request.texelsPerUnitY = 720;
    SDL_QueryTexture(textures.Get(*svg, request)->texture, nullptr, nullptr, &narrow, nullptr);
    request.texelsPerUnitX = request.texelsPerUnitY = 1440;
    SDL_QueryTexture(textures.Get(*svg, request)->texture, nullptr, nullptr, &wide, nullptr);
    EXPECT_EQ(narrow, 288 + 2);
    EXPECT_EQ(wide, 576 + 2);
}

}  // namespace
}  // namespace platform
