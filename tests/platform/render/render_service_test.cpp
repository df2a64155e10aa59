// The drawing service off-screen: the demo scene drawn into an image and read back at known pixels,
// letterboxing, screenshots of a chosen frame, the display check and the scene sections.
#include "support/scoped_env.hpp"
#include "platform/render/render_service.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/png.hpp"

namespace platform {
namespace {

const std::string kFixtures = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures";
const std::string kShapes = kFixtures + "/scenes/shapes.scene.json";

// Builds a path and creates nothing. The process id keeps parallel runs apart, so names need to
// differ within one process alone.
std::string TempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("ardo-render-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

/// Keeps the log lines of one test and puts the previous sink back.
class LogCapture {
public:
    // The initialisers run in the order the members are declared: m_sink has to exist before it is
    // handed to SetLogSink, which returns the sink it replaces.
    LogCapture() : m_sink(std::make_shared<MemoryLogSink>()), m_previous(SetLogSink(m_sink)) {}
    ~LogCapture() { SetLogSink(m_previous); }
    std::vector<std::string> Lines() const { return m_sink->Lines(); }

private:
    std::shared_ptr<MemoryLogSink> m_sink;
    std::shared_ptr<LogSink> m_previous;
};

::testing::AssertionResult PixelNear(const Image& image, int x, int y, RGBA8 want, int tolerance = 3) {
    // Checked first because the index below would otherwise reach outside the pixel data; a wrong
    // image size then reads as a failed expectation and not as a crash.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the image";
    const uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    const auto off = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
    // The colours may be off by the tolerance, which leaves room for rounding in blending, but
    // alpha must be exactly 255: the finished picture is opaque everywhere it is probed.
    if (off(p[0], want.r) || off(p[1], want.g) || off(p[2], want.b) || p[3] != 255) {
        return ::testing::AssertionFailure()
               << "at (" << x << ", " << y << ") found " << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
               << "," << int(p[3]) << " instead of " << int(want.r) << "," << int(want.g) << ","
               << int(want.b);
    }
    return ::testing::AssertionSuccess();
}

// What the camera of the shapes scene clears to; it is 32, 64, 96 in decimal, which the blended
// colours below are worked out from.
constexpr RGBA8 kBackground{0x20, 0x40, 0x60, 255};
constexpr RGBA8 kBlack{0, 0, 0, 255};
constexpr RGBA8 kRed{255, 0, 0, 255};
constexpr RGBA8 kGreen{0, 255, 0, 255};
constexpr RGBA8 kBlue{0, 0, 255, 255};
constexpr RGBA8 kOrange{255, 128, 0, 255};
constexpr RGBA8 kCyan{0, 255, 255, 255};
constexpr RGBA8 kMagenta{255, 0, 255, 255};

/// An engine with the drawing service off-screen, and the image of one of its frames.
class HeadlessRender : public ::testing::Test {
protected:
    // The types must be known before Load meets them in a scene file. Display settings and sorting
    // layers are global, so both are reset in case something earlier in the process changed them.
    void SetUp() override {
        RegisterRenderTypes();
        DisplaySettings::Set({});
        SortingLayers::Define({"Default"});
    }
    void TearDown() override {
        // With an error code, remove does not throw for a test that wrote no screenshot.
        std::error_code ignored;
        std::filesystem::remove(m_screenshot, ignored);
        // Scene sections are global; later tests in this binary expect a fresh start.
        DisplaySettings::Set({});
        SortingLayers::Define({"Default"});
    }

    // Called once at the start of a test, before the frames it looks at. The engine takes
    // ownership of the service, so the returned reference is good as long as the engine lives. By
    // default the first frame, number 0, is the one saved.
    RenderService& Start(int width, int height, long long screenshotFrame = 0) {
        RenderService::Options options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.screenshotPath = m_screenshot;
        options.screenshotFrame = screenshotFrame;
        std::string error;
        auto service = RenderService::Create(options, error);
        if (!service) throw std::runtime_error(error);  // gtest reports it as this test's failure
        return engine.AddService(std::move(service));
    }

    // The loader is a local and gone when this returns; the scene holds what was loaded.
    void Load(const std::string& scene) {
        ContentLoader loader(engine.GetScene(), kFixtures);
        loader.LoadScene(scene);
    }

    // Reads the file that Start named, so the frame asked for must have run. A file that cannot be
    // read fails the test without ending it, and an empty image is returned instead of looking
    // into an empty optional.
    Image Screenshot() {
        std::string error;
        std::optional<Image> image = ReadPng(m_screenshot, error);
        EXPECT_TRUE(image) << error;
        return image ? *image : Image{};
    }

    Engine engine{Clock::Fixed(1.0 / 60)};
    // Named after the running test, so that two tests of this fixture do not read each other's
    // picture.
    std::string m_screenshot =
        TempFile(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png");
};

TEST_F(HeadlessRender, ShapesSceneShowsEachRuleAtKnownPixels) {
    // The camera sits at (1, 0.5) and shows 10 units of height in 720 pixels: a world point (x, y)
    // lands at pixel (640 + 72 (x - 1), 360 - 72 (y - 0.5)).
    RenderService& render = Start(1280, 720);
    Load(kShapes);
    engine.RunFrame();
    ASSERT_TRUE(render.ScreenshotWritten()) << render.ScreenshotError();
    const Image image = Screenshot();
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);

    struct Probe {
        const char* what;
        int x, y;
        RGBA8 colour;
    };
    // By the mapping above, x = 964 and x = 1036 lie half a unit to either side of world x = 6,
    // one on each end of the flag. The points (302, 302) and (302, 418) mirror each other about
    // row 360, so a bar turned the wrong way would swap their colours. Half-transparent yellow
    // over the background gives (255 + 32) / 2, (255 + 64) / 2 and 96 / 2, or 144, 160, 48.
    const Probe probes[] = {
        {"the camera's position is the centre of the screen, where the disc is", 640, 360, kBlue},
        {"disabled and inactive renderers over the disc draw nothing", 620, 340, kBlue},
        {"the box alone", 120, 360, kRed},
        {"the Foreground bar over the Default box despite the box's higher order", 215, 360, kGreen},
        {"the bar turned 45 degrees counter-clockwise reaches up and right", 302, 302, kGreen},
        {"... and not down and right", 302, 418, kBackground},
        {"half-transparent yellow over the disc", 712, 360, {128, 128, 127, 255}},
        {"half-transparent yellow over the background", 784, 360, {144, 160, 48, 255}},
        {"the flipped flag shows its front end on the left", 964, 360, kCyan},
        {"... and its back end on the right", 1036, 360, kOrange},
        {"the same flag unflipped", 964, 144, kOrange},
        {"... both ends", 1036, 144, kCyan},
        {"a higher order in the layer is on top, though created first", 1000, 576, kMagenta},
        {"the lower order shows where alone", 1070, 576, kGreen},
        {"equal layer and order: the later one is on top", 208, 576, kBlue},
        {"the earlier one shows where alone", 150, 576, kRed},
        {"a sprite half off the screen is still drawn", 10, 72, kRed},
        {"empty sky", 640, 30, kBackground},
    };
    for (const Probe& p : probes) EXPECT_TRUE(PixelNear(image, p.x, p.y, p.colour)) << p.what;

    EXPECT_EQ(render.DrawingArea(), (PixelRect{0, 0, 1280, 720}));
    EXPECT_GT(render.PicturesDrawn(), 0u) << "sprites are drawn as their pictures";
    // A bound and not an exact count, so the service stays free to draw several sprites in one
    // call.
    EXPECT_LE(render.DrawCalls(), 2 * render.PicturesDrawn()) << "at most two SDL calls a sprite";
    EXPECT_GT(render.Triangles(), 0u);
    const Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->PixelSize() == Vector2(1280, 720));
}

TEST_F(HeadlessRender, TallerImageGetsBarsAboveAndBelow) {
    RenderService& render = Start(1280, 960);
    Load(kShapes);
    engine.RunFrame();
    const Image image = Screenshot();
    ASSERT_EQ(image.height, 960);
    // A 16:9 area 1280 wide is 720 high, which leaves 240 rows: 120 above and 120 below. The
    // pixels probed here are those of the 1280 x 720 image moved down by 120, so the centre goes
    // from row 360 to row 480.
    EXPECT_EQ(render.DrawingArea(), (PixelRect{0, 120, 1280, 720}));
    EXPECT_TRUE(PixelNear(image, 640, 60, kBlack)) << "top bar";
    EXPECT_TRUE(PixelNear(image, 640, 900, kBlack)) << "bottom bar";
    EXPECT_TRUE(PixelNear(image, 640, 125, kBackground)) << "top of the drawing area";
    EXPECT_TRUE(PixelNear(image, 640, 480, kBlue)) << "the centre moves down with the area";
    EXPECT_TRUE(PixelNear(image, 10, 192, kRed)) << "the edge box, clipped by the area's top";
    EXPECT_TRUE(PixelNear(image, 10, 110, kBlack)) << "... and not painted over the bar";
    EXPECT_TRUE(Camera::Main()->PixelSize() == Vector2(1280, 720))
        << "the camera sees the area, not the image";
    // The area's top edge is taken off the row: 480 - 120 = 360 at the centre and 60 - 120 = -60
    // on the bar. The point is not clamped, so a caller can tell that it lies outside.
    EXPECT_TRUE(render.WindowToDrawingArea({640, 480}) == Vector2(640, 360)) << "a click at the centre";
    EXPECT_LT(render.WindowToDrawingArea({640, 60}).y, 0) << "a click on the top bar lies above the area";
}

TEST_F(HeadlessRender, DrawingAreaFollowsTheDisplaySettingsBetweenFrames) {
    // The area is kept from frame to frame: a change of what it comes from must still reach it.
    const DisplaySettings saved = DisplaySettings::Current();
    RenderService& render = Start(1280, 960);
    Load(kShapes);
    std::vector<PixelRect> heard;
    // Set before the first frame, so the area heard at once is the one for the settings the scene
    // has just loaded.
    render.SetDrawingAreaListener([&heard](const PixelRect& area) { heard.push_back(area); });
    engine.RunFrame();
    // A second frame with nothing changed; it must add no entry to `heard`.
    engine.RunFrame();
    // Taken after the load, so the cases change the shape alone and keep the scene's other display
    // settings.
    const DisplaySettings base = DisplaySettings::Current();
    struct Case {
        const char* what;
        int referenceWidth, referenceHeight;
        float minAspect, maxAspect;
        PixelRect area;
    };
    // Zero for both aspects means no range, and the reference's shape decides. The image is 4:3,
    // about 1.33, which lies inside 1.2 to 2.0 but below 1.5; there the area becomes 1280 / 1.5 =
    // 853 rows, with 107 / 2 = 53 above it. Neighbouring cases give different areas, which the
    // count of calls at the end relies on.
    const Case cases[] = {
        {"a reference of the image's shape fills it", 640, 480, 0, 0, {0, 0, 1280, 960}},
        {"a wider reference brings the bars back", 1280, 720, 0, 0, {0, 120, 1280, 720}},
        {"a range of shapes holding the image's fills it", 1280, 720, 1.2f, 2.0f, {0, 0, 1280, 960}},
        {"a range above it bars it at its narrowest shape", 1280, 720, 1.5f, 2.0f, {0, 53, 1280, 853}},
    };
    for (const Case& c : cases) {
        DisplaySettings settings = base;
        settings.referenceWidth = c.referenceWidth;
        settings.referenceHeight = c.referenceHeight;
        settings.minAspect = c.minAspect;
        settings.maxAspect = c.maxAspect;
        DisplaySettings::Set(settings);
        engine.RunFrame();
        EXPECT_EQ(render.DrawingArea(), c.area) << c.what;
        // The service must agree with the settings' own calculation, which is tested by itself
        // further down.
        EXPECT_EQ(render.DrawingArea(), settings.DrawingArea(1280, 960)) << c.what;
        // Runs once more with the same settings, to show that a kept area does not call the
        // listener again.
        engine.RunFrame();
    }
    // Put back before the last comparison; no frame runs afterwards, so this change is not heard.
    DisplaySettings::Set(saved);
    // Heard once when set, then once for each case's new area: never again for a frame that kept it.
    const std::vector<PixelRect> expected{{0, 120, 1280, 720}, {0, 0, 1280, 960}, {0, 120, 1280, 720},
                                          {0, 0, 1280, 960}, {0, 53, 1280, 853}};
    EXPECT_EQ(heard, expected);
}

TEST_F(HeadlessRender, ScreenControlsCanBeCalledByNameAndDoNothingWithoutAWindow) {
    RenderService& render = Start(64, 36);
    GameObject* o = engine.GetScene().CreateObject("Controls");
    auto* controls = o->AddComponent<ScreenControls>();
    std::string error;
    // Invoke reports whether the operation was found and could be called. Having no window to
    // switch is no failure of the call.
    EXPECT_TRUE(TypeRegistry::Global().Invoke(*controls, "ToggleFullScreen", {}, error)) << error;
    EXPECT_FALSE(render.IsFullScreen());
    // The result tells whether the service is full screen afterwards or could switch; off-screen
    // it is false, and the frame below is still presented as usual.
    EXPECT_FALSE(render.SetFullScreen(true));
    engine.RunFrame();
    EXPECT_EQ(render.FramesPresented(), 1);
}

TEST_F(HeadlessRender, OnlyTheSceneInPlayIsDrawn) {
    RenderService& render = Start(64, 36);
    Load(kShapes);
    engine.RunFrame();
    // The count is that of the last frame and not a running total, which is why two frames can be
    // compared for equality.
    const std::size_t triangles = render.Triangles();
    ASSERT_GT(triangles, 0u);
    Engine other(Clock::Fixed(1.0 / 60));
    ContentLoader(other.GetScene(), kFixtures).LoadScene(kShapes);
    // Makes sure this engine's scene is the one in play, whatever creating and loading the second
    // one did, while the second scene's sprites still exist.
    engine.GetScene().MakeActive();
    engine.RunFrame();
    EXPECT_EQ(render.Triangles(), triangles) << "the other scene's sprites are alive but not in play";
}

/// Puts the global scene sections back to their defaults when a test that loaded a scene ends.
struct DefaultSectionsAfter {
    ~DefaultSectionsAfter() {
        DisplaySettings::Set({});
        SortingLayers::Define({"Default"});
    }
};

TEST(RenderScreenshot, IsOfTheFrameAskedWhetherOrNotTheOthersAreDrawn) {
    RegisterRenderTypes();
    // Declared outside the loop, so it runs after the engine of each pass is gone, and also when
    // an assertion leaves the test early.
    DefaultSectionsAfter reset;
    for (bool drawEveryFrame : {true, false}) {
        SCOPED_TRACE(drawEveryFrame ? "every frame drawn" : "only the screenshot frame drawn");
        const std::string path = TempFile("frame3.png");
        // A new engine for each pass, so that the frame numbers start again from 0.
        Engine engine(Clock::Fixed(1.0 / 60));
        RenderService::Options options;
        options.headless = true;
        options.screenshotPath = path;
        options.width = 640;
        options.height = 360;
        options.screenshotFrame = 3;
        options.drawEveryFrame = drawEveryFrame;
        std::string error;
        auto service = RenderService::Create(options, error);
        ASSERT_TRUE(service) << error;
        RenderService& render = engine.AddService(std::move(service));
        ContentLoader(engine.GetScene(), kFixtures).LoadScene(kShapes);
        // The disc moves one unit (36 pixels here) right every frame; frame 3 has it at x = 4.
        GameObject* disc = engine.GetScene().Find("BlueDisc");
        ASSERT_NE(disc, nullptr);
        // The hook keeps a bare pointer to an object the scene owns; both belong to this pass's
        // engine. It moves the disc on skipped frames too, so the picture must show frame 3
        // whether or not the earlier ones were drawn.
        engine.SetFrameStartHook([disc] {
            disc->transform().SetPosition({1.0f + static_cast<float>(Time::FrameCount()), 0.5f});
        });
        for (int i = 0; i < 3; ++i) engine.RunFrame();
        EXPECT_FALSE(render.ScreenshotWritten()) << "frames 0, 1 and 2 are not the one asked for";
        EXPECT_TRUE(Camera::Main()->PixelSize() == Vector2(640, 360))
            << "skipped frames still size the camera";
        engine.RunFrame();
        ASSERT_TRUE(render.ScreenshotWritten()) << render.ScreenshotError();
        // Frames 0 to 3 make four when all are drawn; otherwise frame 3 alone is presented.
        EXPECT_EQ(render.FramesPresented(), drawEveryFrame ? 4 : 1);
        std::optional<Image> image = ReadPng(path, error);
        // Removed as soon as it has been read, before an assertion can leave the test and the file
        // behind.
        std::filesystem::remove(path);
        ASSERT_TRUE(image) << error;
        // At 36 pixels a unit the disc's centre is at 320 + 3 * 36 = 428, and the point probed is
        // 15 pixels to its right. The disc must also have left its first place at column 320.
        EXPECT_TRUE(PixelNear(*image, 320 + 3 * 36 + 15, 180, kBlue));
        EXPECT_TRUE(PixelNear(*image, 320, 180, kBackground));
    }
}

TEST(RenderScreenshot, ThatCannotBeWrittenIsReportedOnce) {
    RegisterRenderTypes();
    DefaultSectionsAfter reset;
    struct Case {
        const char* what;
        std::string path;
        long long frame;
        const char* message;
    };
    // The two ways to miss a screenshot: writing fails on frame 0, or the run stops after two
    // frames while frame 100 was asked for.
    const Case cases[] = {
        {"a folder that does not exist", "/nonexistent-folder/shot.png", 0, "/nonexistent-folder/shot.png"},
        {"a frame the run never reaches", TempFile("never.png"), 100, "the run ended before frame 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        {
            // The inner block ends the engine's life before the log is read: a frame that was not
            // reached can be reported only once the run is over.
            Engine engine(Clock::Fixed(1.0 / 60));
            RenderService::Options options;
            options.headless = true;
            options.screenshotPath = c.path;
            options.screenshotFrame = c.frame;
            std::string error;
            auto service = RenderService::Create(options, error);
            ASSERT_TRUE(service) << error;
            RenderService& render = engine.AddService(std::move(service));
            ContentLoader(engine.GetScene(), kFixtures).LoadScene(kShapes);
            // Two frames, so a failed write on frame 0 has a later frame in which it could wrongly
            // be tried and reported again.
            for (int i = 0; i < 2; ++i) engine.RunFrame();
            EXPECT_FALSE(render.ScreenshotWritten());
        }
        const auto lines = log.Lines();
        // Asserted, since the next lines read lines[0].
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("screenshot " + c.path + " not written: "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
}

TEST_F(HeadlessRender, SceneWithoutCameraShowsBlackAndSaysSoOnce) {
    // Installed before the service starts, so that messages from its creation would be counted
    // too.
    LogCapture log;
    RenderService& render = Start(64, 36);
    GameObject* thing = engine.GetScene().CreateObject("Thing");
    thing->AddComponent<SpriteRenderer>();  // no sprite: nothing to draw, and no crash over it
    // Three frames against one expected log line: the warning must not come back while the camera
    // is still missing.
    for (int i = 0; i < 3; ++i) engine.RunFrame();
    EXPECT_EQ(render.FramesPresented(), 3);
    EXPECT_TRUE(PixelNear(Screenshot(), 32, 18, kBlack));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("no live camera"), std::string::npos);
}

TEST_F(HeadlessRender, OffscreenSizeOutOfRangeIsRefused) {
    // One case below the range, one negative and one above it, with the fault once in the height
    // and twice in the width; the other side is valid, so the refusal is due to the bad one.
    for (auto [w, h] : {std::pair{0, 720}, std::pair{1280, -1}, std::pair{20000, 10}}) {
        RenderService::Options options;
        options.headless = true;
        options.width = w;
        options.height = h;
        std::string error;
        EXPECT_EQ(RenderService::Create(options, error), nullptr);
        EXPECT_NE(error.find("1 to 16384 pixels"), std::string::npos) << error;
    }
}

TEST(RenderLetterbox, LargestRectangleOfTheAspectCentred) {
    struct Case {
        int outerW, outerH, aspectW, aspectH;
        PixelRect want;
    };
    // Some of the numbers: 1000 wide at 16:9 is 562.5 high, rounded to 563, and (1000 - 563) / 2
    // gives 218. For 3 wide, 1.69 rounds to 2. An odd spare pixel goes to the right or the bottom,
    // since halving rounds down: (1281 - 1280) / 2 = 0. In the last case 65536 * 65536 is 2^32,
    // too large for a 32-bit int. An outer size of zero or less gives an empty rectangle.
    const Case cases[] = {
        {1280, 720, 1280, 720, {0, 0, 1280, 720}},     // exact fit
        {2560, 1440, 1280, 720, {0, 0, 2560, 1440}},   // a high-density screen: same shape, more pixels
        {1920, 720, 1280, 720, {320, 0, 1280, 720}},   // wider: bars left and right
        {1280, 1024, 1280, 720, {0, 152, 1280, 720}},  // taller: bars above and below
        {1281, 720, 1280, 720, {0, 0, 1280, 720}},     // one spare column stays at the right
        {1000, 1000, 16, 9, {0, 218, 1000, 563}},      // rounded to the nearest pixel
        {3, 1000, 16, 9, {0, 499, 3, 2}},
        {1, 1, 16, 9, {0, 0, 1, 1}},           // never narrower than a pixel
        {800, 600, 0, 720, {0, 0, 800, 600}},  // no shape given: all of it
        {0, 600, 16, 9, {}},                   // a minimised window
        {800, -5, 16, 9, {}},
        {65536, 65536, 65536, 1, {0, 32767, 65536, 1}},  // no overflow in the products
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.outerW << "x" << c.outerH << " for " << c.aspectW << ":" << c.aspectH);
        const PixelRect got = Letterbox(c.outerW, c.outerH, c.aspectW, c.aspectH);
        EXPECT_EQ(got, c.want) << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
}
TEST(RenderLetterbox, ADisplayWithARangeOfShapesFillsWindowsInsideIt) {
    // The reference resolution keeps its default; with a range given, it must not decide the
    // shape.
    DisplaySettings phone;
    phone.minAspect = 4.0f / 3.0f;
    phone.maxAspect = 21.0f / 9.0f;
    struct Case {
        int outerW, outerH;
        PixelRect want;
    };
    // Inside the range the window is filled: 2340 / 1080 is about 2.17, between 1.33 and 2.33.
    // Outside it the nearest end counts: 2560 / 1080 is about 2.37, so the width becomes 1080 * 21
    // / 9 = 2520 with 20 pixels at each side. The 1024 x 768 window is exactly 4:3, and rounding
    // in the float aspect must not cost it a row or a column.
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},
        {2340, 1080, {0, 0, 2340, 1080}},  // a phone held sideways: all of it, no bars
        {1024, 768, {0, 0, 1024, 768}},    // the narrowest end of the range
        {2560, 1080, {20, 0, 2520, 1080}},  // wider than the range: bars at the sides
        {1000, 1000, {0, 125, 1000, 750}},  // taller: bars above and below, at 4:3
        {0, 720, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.outerW << "x" << c.outerH);
        const PixelRect got = phone.DrawingArea(c.outerW, c.outerH);
        EXPECT_EQ(got, c.want) << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
    // Without a range the reference resolution's shape holds, as before.
    EXPECT_EQ(DisplaySettings{}.DrawingArea(2340, 1080), (PixelRect{210, 0, 1920, 1080}));
}

using test::ScopedEnv;

TEST(RenderDisplay, AvailableOnlyWithSomewhereToShow) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* driver;
        bool available;
        const char* why;
    };
    // A null pointer leaves the variable unset, and an empty DISPLAY counts as unset too. The
    // driver has the last word: "dummy" rules out a display that is there, "kmsdrm" needs none,
    // and in a list such as "dummy,x11" one driver that can show something is enough.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false, "DISPLAY is not set"},
        {"", "", nullptr, false, "DISPLAY is not set"},
        {":0", nullptr, nullptr, true, ""},
        {nullptr, "wayland-0", nullptr, true, ""},
        {nullptr, nullptr, "kmsdrm", true, ""},  // a console with no desktop still has a screen
        {":0", nullptr, "offscreen", false, "SDL_VIDEODRIVER is offscreen"},
        {":0", nullptr, "dummy", false, "SDL_VIDEODRIVER is dummy"},
        {nullptr, nullptr, "dummy,x11", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "DISPLAY=" << (c.display ? c.display : "(unset)")
                                          << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "(unset)")
                                          << " SDL_VIDEODRIVER=" << (c.driver ? c.driver : "(unset)"));
        // All three variables are set or cleared in each case, so the desktop the tests run on
        // cannot change the answer, and the old values return at the end of each pass.
        ScopedEnv display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland),
            driver("SDL_VIDEODRIVER", c.driver);
        std::string why;
        EXPECT_EQ(RenderService::DisplayAvailable(why), c.available);
        if (!c.available) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

TEST(RenderDisplay, WindowedCreationWithoutDisplayFailsWithOneLine) {
    ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
        driver("SDL_VIDEODRIVER", nullptr);
    // `headless` is left at its default, which asks for a window; the missing display must be
    // reported through `error` and not by an exception.
    RenderService::Options options;
    std::string error;
    EXPECT_EQ(RenderService::Create(options, error), nullptr);
    EXPECT_EQ(error, "no display found (DISPLAY is not set)");
}

TEST(RenderSections, BadDataIsRefusedWithItsPath) {
    struct Case {
        const char* section;
        const char* json;
        const char* subpath;
        const char* message;
    };
    // The paths are relative to the section, so an empty one means the section's own value is of
    // the wrong kind. List entries count from 0: in ["Back", "Front", "Back"] it is the repeat,
    // /2, that is blamed and not the first use.
    const Case cases[] = {
        {"display", R"([1280, 720])", "", "expected {"},
        {"display", R"({"referenceResolution": [1280]})", "/referenceResolution", "[width, height]"},
        {"display", R"({"referenceResolution": [1280, 0]})", "/referenceResolution", "from 1 to 16384"},
        {"display", R"({"referenceResolution": [1280.5, 720]})", "/referenceResolution", "whole pixels"},
        {"display", R"({"title": 7})", "/title", "title"},
        {"display", R"({"referenceResolutoin": [1, 1]})", "/referenceResolutoin", "unknown key"},
        {"display", R"({"aspectRange": [1.3]})", "/aspectRange", "[min, max]"},
        {"display", R"({"aspectRange": [2.0, 1.5]})", "/aspectRange/1", ""},
        {"sortingLayers", R"("Default")", "", "list of sorting layer names"},
        {"sortingLayers", R"(["Back", 3])", "/1", "expected a sorting layer name"},
        {"sortingLayers", R"(["Back", ""])", "/1", "expected a sorting layer name"},
        {"sortingLayers", R"(["Back", "Front", "Back"])", "/2", "named twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + ": " + c.json);
        // Parsed outside the try block: the texts are valid JSON, and a slip in one of them must
        // not pass for a refusal.
        const Json json = Json::parse(c.json);
        try {
            if (std::string(c.section) == "display")
                DisplaySettings::FromJson(json);
            else
                SortingLayersFromJson(json);
            // Records the failure and goes on, so one accepted case does not hide the rest. An
            // exception other than FieldError is not caught and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const FieldError& e) {
            EXPECT_EQ(e.subpath.to_string(), c.subpath);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(RenderSections, SceneFileSetsThemAndNamesTheFileOnError) {
    RegisterRenderTypes();
    DefaultSectionsAfter reset;
    const auto root =
        std::filesystem::temp_directory_path() / ("ardo-render-sections-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "scenes");
    // Returns the full path, which is what the loader is given and what the error must begin with.
    // The stream is a temporary, so the file is complete before it is loaded.
    const auto write = [&root](const std::string& name, const std::string& text) {
        std::ofstream(root / "scenes" / name) << text;
        return (root / "scenes" / name).string();
    };
    const std::string good =
        write("good.scene.json", R"({"display": {"referenceResolution": [800, 600], "title": "T"},
        "sortingLayers": ["Back", "Front"], "objects": []})");
    // The height is a string, so the display section is refused although its width is fine.
    const std::string bad =
        write("bad.scene.json", R"({"display": {"referenceResolution": [800, "600"]}, "objects": []})");

    Engine engine(Clock::Fixed(1.0 / 60));
    ContentLoader(engine.GetScene(), root.string()).LoadScene(good);
    EXPECT_EQ(DisplaySettings::Current().referenceWidth, 800);
    EXPECT_EQ(DisplaySettings::Current().referenceHeight, 600);
    EXPECT_EQ(DisplaySettings::Current().title, "T");
    // The order of the list is the drawing order: a name listed earlier gets the lower index.
    EXPECT_LT(SortingLayers::IndexOf("Back"), SortingLayers::IndexOf("Front"));
    try {
        ContentLoader(engine.GetScene(), root.string()).LoadScene(bad);
        ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        // The section's parser knows just /referenceResolution; the file's path and /display are
        // put in front of it on the way through the loader.
        EXPECT_NE(what.find(bad + ": /display/referenceResolution: "), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos);
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace platform
