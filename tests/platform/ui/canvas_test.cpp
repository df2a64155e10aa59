// The canvas through the engine: a headless drawing service and the input service, with platform
// events made up and handed to the event pump.
#include "platform/ui/canvas.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/platform_types.hpp"
#include "platform/input/input_service.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/render/png.hpp"
#include "platform/render/render_service.hpp"
#include "platform/render/sprite.hpp"
#include "platform/ui/text_cache.hpp"
#include "platform/ui/ui_button.hpp"
#include "platform/ui/ui_group.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/input/input_test_support.hpp"
#include "support/temp_dir.hpp"

namespace platform {
namespace {

using input_test::KeyEvent;
using input_test::MouseButtonEvent;
using input_test::MouseMotionEvent;
using input_test::PadButtonEvent;
using input_test::Send;

const std::string kSprites = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures/sprites";

// The engine is built with the fixture, but services and canvas come from `Start`, which each test
// calls itself. This lets a test choose the output size, the screenshot or the font paths first.
// `render` and `canvas` are null until then.
class CanvasTest : public ::testing::Test {
protected:
    // Display settings and the log sink are set through static or free functions, so they outlive
    // a single test. They are put in a known state here, and the sink that was in place is kept
    // for `TearDown` to give back.
    void SetUp() override {
        RegisterPlatformTypes();
        DisplaySettings::Set({});
        previousSink = SetLogSink(log);
    }
    // The engine is shut down first, while the memory sink still takes its log lines and `redBox`,
    // which buttons may point to, still exists. The font paths and display settings are then reset
    // so that one test's choices do not reach the next.
    void TearDown() override {
        engine.Shutdown();
        SetLogSink(previousSink);
        UiFonts::SetSearchPaths({});
        DisplaySettings::Set({});
    }

    /// Input and a headless drawing service of `width` x `height`, then a canvas on a fresh object.
    void Start(int width = 1280, int height = 720, std::string screenshot = "", long long frame = 0) {
        // Controllers are left unopened because the pad buttons in these tests come from made-up
        // events. The engine owns the service; the reference is kept for the listener set below.
        auto& input = engine.AddService(std::make_unique<InputService>(InputService::Settings{.openControllers = false}));
        RenderService::Options options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.screenshotPath = std::move(screenshot);
        options.screenshotFrame = frame;
        std::string error;
        auto service = RenderService::Create(options, error);
        ASSERT_TRUE(service) << error;
        render = &engine.AddService(std::move(service));
        // Input is told the size of the drawing area, not of the whole output, so pointer
        // positions can be matched to the canvas when the two differ, as with a square reference
        // on a wide output.
        render->SetDrawingAreaListener([&input](const PixelRect& area) { input.SetScreenSize(area.w, area.h); });
        canvas = engine.GetScene().CreateObject("Canvas")->AddComponent<Canvas>();
    }

    template <class T>
    T* Add(const std::string& name, UiAnchoring anchoring, Transform* parent = nullptr) {
        // Without a parent the widget goes straight under the canvas. Later children lie above
        // earlier ones, so the order of the `Add` calls decides which widget gets a press where
        // they overlap.
        GameObject* object = engine.GetScene().CreateObject(name, parent ? parent : &canvas->transform());
        T* widget = object->AddComponent<T>();
        widget->SetAnchoring(anchoring);
        return widget;
    }
    /// A button of 200 x 100 canvas units centred at (x, y) from the bottom-left corner.
    UiButton* Button(const std::string& name, float x, float y, Transform* parent = nullptr) {
        // The fields are the lower and upper anchor, the pivot, the size and the offset. With both
        // anchors at the parent's bottom-left corner and the pivot in the middle, (200, 360) gives
        // x 100..300 and y 310..410.
        return Add<UiButton>(name, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 100}, {x, y}}, parent);
    }

    /// The red box sprite on `buttons`, stretched to their rectangles, so their looks can be read.
    void Paint(std::initializer_list<UiButton*> buttons) {
        std::string error;
        // Loaded at the first call and then reused. The buttons get a bare pointer, so the fixture
        // has to hold the sprite for as long as frames are drawn.
        if (!redBox) redBox = LoadSpriteFile(kSprites + "/box.json", error);
        ASSERT_TRUE(redBox) << error;
        for (UiButton* b : buttons) b->SetSprite(redBox.get()), b->SetKeepAspect(false);
    }
    /// The red channel of the screenshot at `path`, by pixel; none when it was not written.
    std::function<int(int, int)> ScreenshotRed(const std::string& path) {
        // EXPECT is used because gtest's ASSERT macros need a function that returns void. A failed
        // read gives an empty function instead, which callers must test before calling it.
        EXPECT_TRUE(render->ScreenshotWritten()) << render->ScreenshotError();
        std::string error;
        // Shared, so that copies of the returned function read the same pixels and keep them alive
        // after this method has returned.
        auto image = std::make_shared<std::optional<Image>>(ReadPng(path, error));
        EXPECT_TRUE(*image) << error;
        if (!*image) return {};
        return [image](int x, int y) {
            const Image& i = **image;
            // Four bytes a pixel with red first, rows from the top: in a 1280-wide image, pixel
            // (500, 360) starts at (360 * 1280 + 500) * 4 = 1845200. The row is widened before
            // multiplying, so the offset is not computed in `int`.
            return static_cast<int>(i.rgba[(static_cast<std::size_t>(y) * i.width + x) * 4]);
        };
    }

    void Frame() { engine.RunFrame(); }
    /// One platform event, then a frame to see it.
    void Step(const SDL_Event& event) {
        Send(event);
        Frame();
    }
    /// A mouse press at `from`, moved through `path`, released at the last point (or at `from`).
    void Drag(Vector2 from, std::initializer_list<Vector2> path = {}) {
        // Points are in pixels with y down, unlike the canvas units given to `Button`. The events
        // take whole numbers, so fractions are cut off.
        const auto at = [](Vector2 p, auto make) { return make(static_cast<int>(p.x), static_cast<int>(p.y)); };
        Step(at(from, [](int x, int y) { return MouseButtonEvent(true, x, y); }));
        Vector2 last = from;
        // Each point gets a frame of its own, so the canvas sees the pointer at each stop and not
        // just at the end. With an empty path `last` stays at `from`, which makes the drag a plain
        // tap.
        for (const Vector2 p : path) Step(at(last = p, [](int x, int y) { return MouseMotionEvent(x, y); }));
        Step(at(last, [](int x, int y) { return MouseButtonEvent(false, x, y); }));
    }
    // Press and release are in separate frames, so the button is seen held for one frame. `Key`
    // does the same for the keyboard.
    void Pad(const std::string& button) {
        Step(PadButtonEvent(0, button, true));
        Step(PadButtonEvent(0, button, false));
    }
    void Key(const std::string& name) {
        Step(KeyEvent(name, true));
        Step(KeyEvent(name, false));
    }
    int LogCount(const std::string& text) const {
        int n = 0;
        // Counts lines, not occurrences: a line that holds the text twice adds one.
        for (const std::string& line : log->Lines()) n += line.find(text) != std::string::npos;
        return n;
    }

    std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
    std::shared_ptr<LogSink> previousSink;
    // A fixed step of a sixtieth of a second keeps frames the same however fast the test machine
    // runs.
    Engine engine{Clock::Fixed(1.0 / 60)};
    RenderService* render = nullptr;
    Canvas* canvas = nullptr;
    std::unique_ptr<Sprite> redBox;
};

/// Counts a button's clicks.
struct ClickCounter {
    explicit ClickCounter(UiButton& button) {
        // The handler holds its own share of the count, not a pointer to this struct. The counters
        // are locals of a test and are gone before `TearDown` shuts the engine down, while the
        // button may still hold the handler.
        button.OnClicked += [count = count] { ++*count; };
    }
    int Count() const { return *count; }
    std::shared_ptr<int> count = std::make_shared<int>(0);
};

TEST_F(CanvasTest, APressReleasedOverTheButtonClicksAndOneThatLeavesDoesNot) {
    Start();
    // Canvas (y up) (640, 360) is pixel (640, 360); the button spans pixels x 540..740, y 310..410.
    UiButton* button = Button("Play", 640, 360);
    ClickCounter clicks(*button);
    Frame();

    Step(MouseButtonEvent(true, 640, 360));
    EXPECT_EQ(clicks.Count(), 0) << "a press alone does not click";
    Step(MouseButtonEvent(false, 650, 370));
    EXPECT_EQ(clicks.Count(), 1);

    // Pixel x 900 lies beyond the button's right edge at 740. The second drag is the mirror case,
    // starting on empty canvas. A click needs both ends on the same button.
    Drag({640, 360}, {{900, 360}});
    EXPECT_EQ(clicks.Count(), 1) << "released off the button";
    Drag({100, 100}, {{640, 360}});
    EXPECT_EQ(clicks.Count(), 1) << "pressed elsewhere, released over it";
}

TEST_F(CanvasTest, APressComesBackOverTheButtonAndAFingerTapClicks) {
    Start();
    UiButton* button = Button("Play", 640, 360);
    ClickCounter clicks(*button);
    Frame();
    Drag({640, 360}, {{900, 360}, {645, 365}});
    EXPECT_EQ(clicks.Count(), 1) << "left and came back before the release";

    // SDL gives finger positions as fractions of the window, so (0.5, 0.5) is pixel (640, 360) at
    // 1280 x 720, the button's centre. Both events carry finger id 3, which ties the release to
    // the press.
    Step(input_test::FingerEvent(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    Step(input_test::FingerEvent(SDL_FINGERUP, 3, 0.5f, 0.5f));
    EXPECT_EQ(clicks.Count(), 2) << "a finger's tap";
}

TEST_F(CanvasTest, TheTopmostWidgetTakesThePressAndGroupsDecideWhoMayBeUsed) {
    Start();
    UiButton* under = Button("Under", 640, 360);
    ClickCounter underClicks(*under);
    // A page on top: its panel covers the button.
    GameObject* page = engine.GetScene().CreateObject("Page", &canvas->transform());
    UiGroup* group = page->AddComponent<UiGroup>();
    // Anchors at opposite corners with no size of its own stretch the panel over the whole page.
    // It is added before `Over`, so it covers `Under` but not the page's own button.
    Add<UiImage>("Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &page->transform())
        ->SetColor({0, 0, 0, 0.5f});
    UiButton* over = Button("Over", 640, 360, &page->transform());
    ClickCounter overClicks(*over);
    Frame();

    const auto tap = [&](float x, float y) { Drag({x, y}); };
    tap(640, 360);
    EXPECT_EQ(overClicks.Count(), 1);
    EXPECT_EQ(underClicks.Count(), 0);
    EXPECT_EQ(canvas->WidgetAt({640, 360}), over);
    EXPECT_EQ(canvas->WidgetAt({20, 20})->gameObject().Name(), "Panel");

    // The two group switches are tested apart. Not interactable stops the page's buttons from
    // clicking but still keeps the press from what lies below; only with `SetBlocksInput(false)`
    // does the press fall through to `Under`.
    group->SetInteractable(false);
    tap(640, 360);
    EXPECT_EQ(overClicks.Count() + underClicks.Count(), 1) << "the page's panel still catches the press";

    group->SetBlocksInput(false);
    tap(640, 360);
    EXPECT_EQ(underClicks.Count(), 1) << "a page that lets pointers through";
    EXPECT_EQ(overClicks.Count(), 1);

    // The group is put back to normal and only the button is disabled, so the unchanged counts
    // come from the button's own switch. `Under` staying at 1 shows that the press did not pass
    // through.
    over->SetInteractable(false);
    group->SetBlocksInput(true);
    group->SetInteractable(true);
    tap(640, 360);
    EXPECT_EQ(overClicks.Count(), 1) << "a disabled button takes the press and does nothing";
    EXPECT_EQ(underClicks.Count(), 1);
}

TEST_F(CanvasTest, ArrowsAndTheDPadMoveFocusEnterPressesEscapeGoesBack) {
    Start();
    GameObject* page = engine.GetScene().CreateObject("Page", &canvas->transform());
    UiGroup* group = page->AddComponent<UiGroup>();
    int backs = 0;
    group->OnBack += [&backs] { ++backs; };
    // Canvas y points up, so `Resume` at 480 is above `Restart` at 360, and `Sound` is level with
    // `Restart` to its right. The key presses below walk this layout.
    UiButton* resume = Button("Resume", 640, 480, &page->transform());
    UiButton* restart = Button("Restart", 640, 360, &page->transform());
    UiButton* sound = Button("Sound", 900, 360, &page->transform());
    ClickCounter restartClicks(*restart);
    ClickCounter soundClicks(*sound);
    Frame();
    EXPECT_EQ(canvas->Focused(), nullptr) << "no focus until a key asks for it";

    Key("Down");
    EXPECT_EQ(canvas->Focused(), resume) << "the first key focuses the page's first button";
    Key("Down");
    EXPECT_EQ(canvas->Focused(), restart);
    Key("Down");
    EXPECT_EQ(canvas->Focused(), restart) << "nothing below: focus stays";
    Pad("dpright");
    EXPECT_EQ(canvas->Focused(), sound);
    Key("Return");
    EXPECT_EQ(soundClicks.Count(), 1);
    Key("Left");
    Pad("a");
    EXPECT_EQ(restartClicks.Count(), 1);
    // A button moved by its pose alone is found where it is now.
    sound->transform().SetLocalPosition({-260, -200, 0});
    // The pose is an offset from the anchored place: (900 - 260, 360 - 200) puts `Sound` at (640,
    // 160), straight below `Restart`, where Down found nothing before. The frame lets the canvas
    // take in the move before the key comes.
    Frame();
    Key("Down");
    EXPECT_EQ(canvas->Focused(), sound);

    Key("Escape");
    EXPECT_EQ(backs, 1);
    Pad("b");
    EXPECT_EQ(backs, 2);

    // A page closing takes its focus with it.
    page->SetActive(false);
    Frame();
    EXPECT_EQ(canvas->Focused(), nullptr);
}

TEST_F(CanvasTest, AnUnchangedTextIsRenderedOnceAcrossFrames) {
    Start();
    UiText* text = Add<UiText>("Distance", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {400, 60}, {0, -20}});
    text->SetText("123 m");
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_NE(canvas->Texts(), nullptr);
    ASSERT_TRUE(canvas->Texts()->HasFont()) << "fonts-dejavu-core is a dependency";
    EXPECT_EQ(canvas->Texts()->Renders(), 1u);
    // Five code points, counting the space. A space is counted like a letter here.
    EXPECT_EQ(canvas->Texts()->GlyphRenders(), 5u);

    text->SetColor({1, 0, 0, 0.5f});
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(canvas->Texts()->Renders(), 1u) << "a colour or a fade renders nothing again";

    text->SetText("124 m");
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(canvas->Texts()->Renders(), 2u);
    text->SetText("123 m");
    Frame();
    // Going back to the first text uses the kept rendering, so both counters stand still: two
    // renders, and five glyphs for each of the two texts.
    EXPECT_EQ(canvas->Texts()->Renders(), 2u) << "a text seen lately is still kept";
    EXPECT_EQ(canvas->Texts()->GlyphRenders(), 10u);
    // Eight code points, three of them spaces, take the count from 10 to 18. In UTF-8 the text is
    // eleven bytes, so counting bytes would give 21.
    text->SetText("x 12 \u00b7 \u20ac");
    Frame();
    EXPECT_EQ(canvas->Texts()->GlyphRenders(), 18u) << "glyphs are code points, not bytes";
}

TEST_F(CanvasTest, AMissingFontIsOneLineAndNoTextWithoutACrash) {
    // Set before `Start`, so the canvas never sees the usual paths. `TearDown` restores the
    // default.
    UiFonts::SetSearchPaths({"/nonexistent/Rounded.ttf", "/nonexistent/Fallback.ttf"});
    Start();
    Add<UiText>("Title", {})->SetText("Ardo Run");
    Add<UiText>("Other", {})->SetText("Tap to run");
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(canvas->Texts()->HasFont());
    EXPECT_EQ(canvas->Texts()->Renders(), 0u);
    EXPECT_EQ(LogCount("no font could be opened (tried /nonexistent/Rounded.ttf, /nonexistent/Fallback.ttf)"), 1);
    // A wider match than the one above, to catch a second complaint in other words. Two texts over
    // five frames must still leave a single such line.
    EXPECT_EQ(LogCount("UI:"), 1);
}

TEST_F(CanvasTest, TextsAreRenderedAtTheScreensPixelSize) {
    // Twice the reference: a 36-unit text is rendered at 72 pixels, not scaled up from 36.
    Start(2560, 1440);
    Add<UiText>("Big", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 100}, {0, 0}})->SetText("Hi");
    Frame();
    EXPECT_FLOAT_EQ(canvas->Scale(), 2);
    ASSERT_TRUE(canvas->Texts()->HasFont());
    // A rendering is looked up by its text and its size in pixels: the default 36 units times a
    // scale of 2. One kept entry means no 36-pixel version was made as well.
    EXPECT_TRUE(canvas->Texts()->Has("Hi", 72));
    EXPECT_EQ(canvas->Texts()->Kept(), 1u);
}

TEST_F(CanvasTest, ASceneWiresTheClickAndTheBack) {
    Start();
    // The page under test comes from the scene file, so the canvas made by `Start` is removed
    // first. The `canvas` pointer must not be used after this.
    engine.GetScene().Destroy(&canvas->gameObject());
    ContentLoader loader(engine.GetScene(), std::string(ARDO_SOURCE_DIR) + "/tests/fixtures");
    loader.LoadScene(std::string(ARDO_SOURCE_DIR) + "/tests/fixtures/scenes/ui_page.scene.json");
    GameObject* cover = engine.GetScene().Find("Cover");
    GameObject* page = engine.GetScene().Find("Page");
    ASSERT_TRUE(cover && page);
    Frame();
    // The button sits at the bottom centre: canvas (640, 180) is pixel (640, 540).
    Drag({640, 540});
    EXPECT_FALSE(cover->ActiveSelf()) << "the click's wiring ran";
    Key("Escape");
    EXPECT_FALSE(page->ActiveSelf()) << "the page's back ran";
}

TEST_F(CanvasTest, AnimatorsMoveScaleAndFadeWidgetsThroughTheirTransformAndColour) {
    Start();
    GameObject* page = engine.GetScene().CreateObject("Page", &canvas->transform());
    UiGroup* group = page->AddComponent<UiGroup>();
    UiButton* button = Button("Play", 640, 360, &page->transform());
    ClickCounter clicks(*button);
    button->transform().SetLocalPosition({0, -200, 0});  // a page sliding in from below
    button->transform().SetLocalScale({2, 2, 1});
    Frame();
    UiBox box;
    // The offset moves the centre from (640, 360) to (640, 160), and the scale doubles 200 x 100
    // to 400 x 200. The box therefore starts at x 640 - 200 = 440 and y 160 - 100 = 60, and its
    // centre is at pixel y 720 - 160 = 560.
    ASSERT_TRUE(canvas->BoxOf(*button, box));
    EXPECT_EQ(box, (UiBox{440, 60, 400, 200})) << "twice the size about its centre, 200 units lower";
    Drag({640, 560});
    EXPECT_EQ(clicks.Count(), 1) << "pressed where it is drawn";

    // The colour is set through the `Tintable` base, and its alpha becomes the group's. The tap
    // after it lands where the last one clicked, so only the fade can have stopped it.
    static_cast<Tintable*>(group)->SetColor({0.2f, 0.3f, 0.4f, 0});
    EXPECT_EQ(group->Alpha(), 0);
    Drag({640, 560});
    EXPECT_EQ(clicks.Count(), 1) << "a page faded out catches nothing";
}

TEST_F(CanvasTest, PressedDisabledAndFocusedButtonsLookTheirPart) {
    const test::TempDir dir("ui_looks");
    Start(1280, 720, dir / "looks.png", 3);
    UiButton* buttons[] = {Button("Normal", 200, 360), Button("Pressed", 500, 360), Button("Disabled", 800, 360),
                           Button("Focused", 1100, 360)};
    Paint({buttons[0], buttons[1], buttons[2], buttons[3]});
    buttons[2]->SetInteractable(false);
    canvas->SetFocus(buttons[3]);
    Frame();
    // Sent without a release, so the button is still held when the screenshot is taken. The loop
    // runs the frames, hence `Send` and not `Step`.
    Send(MouseButtonEvent(true, 500, 360));
    for (int i = 0; i < 3; ++i) Frame();
    const auto red = ScreenshotRed(dir / "looks.png");
    ASSERT_TRUE(red);
    EXPECT_EQ(red(200, 360), 255) << "normal";
    EXPECT_NEAR(red(500, 360), 199, 2) << "pressed: darker";
    EXPECT_NEAR(red(800, 360), 84, 3) << "disabled: dim and faded";
    EXPECT_EQ(red(1100, 360), 255) << "focused keeps its colour's red";
    // An unfocused button here would begin at x 1000, so red at 996 shows that it has grown. The
    // same spot beside the pressed button, 396 against an edge at 400, has to stay background.
    EXPECT_EQ(red(1100 - 104, 360), 255) << "focused: drawn larger than its 200 units";
    EXPECT_EQ(red(500 - 104, 360), 0) << "the others keep their size";
}

TEST_F(CanvasTest, AnOpaqueImageDrawsAsItsFullyBlendedSelfDoes) {
    // At full alpha an image's opaque middle is copied and only its rim blended; one a hair short of
    // full alpha is blended whole. Side by side on the same pixel grid the two must match.
    const test::TempDir dir("ui_core");
    Start(1280, 720, dir / "core.png", 2);
    std::string error;
    std::unique_ptr<Sprite> disc = LoadSpriteFile(kSprites + "/disc.json", error);
    ASSERT_TRUE(disc) << error;
    Add<UiImage>("Backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})->SetColor({0.9f, 0.5f, 0.1f, 1});
    // The two centres are exactly 640 pixels apart, so the odd width of 301 puts both left edges
    // on the same half pixel, 169.5 and 809.5. Otherwise the rims would differ through placement
    // alone.
    UiImage* copied = Add<UiImage>("Copied", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {301, 301}, {320, 360}});
    UiImage* blended = Add<UiImage>("Blended", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {301, 301}, {960, 360}});
    copied->SetSprite(disc.get());
    blended->SetSprite(disc.get());
    copied->SetColor({1, 0.8f, 1, 1});
    blended->SetColor({1, 0.8f, 1, 254.0f / 255});
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_TRUE(render->ScreenshotWritten()) << render->ScreenshotError();
    const std::optional<Image> image = ReadPng(dir / "core.png", error);
    ASSERT_TRUE(image) << error;
    const auto at = [&](int x, int y, int c) {
        return static_cast<int>(image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4 + c]);
    };
    int worst = 0, differing = 0;
    // The window reaches about 20 pixels past the image on each side, so the rim and some backdrop
    // are compared too. Every pixel is held against the one 640 to its right.
    for (int y = 190; y < 530; ++y)
        for (int x = 150; x < 490; ++x)
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(at(x, y, c) - at(x + 640, y, c));
                worst = std::max(worst, d);
                differing += d > 2;
            }
    EXPECT_LE(worst, 3) << differing << " channel values differ by more than 2";
    EXPECT_NEAR(at(320, 360, 2), 255, 1) << "the middle is the disc's blue";
    EXPECT_NEAR(at(320, 360, 1), 0, 1) << "tinted";
    // Pixel (155, 195) is outside the image, which begins at x 169.5. The backdrop's red of 0.9
    // gives 0.9 * 255 = 229.5, about 230.
    EXPECT_NEAR(at(155, 195, 0), 230, 1) << "the corner shows the backdrop";
}

TEST_F(CanvasTest, APressAndAFocusShowOnlyWhileTheyLast) {
    // The layout is kept from frame to frame; how a button is being used is each drawing's own.
    const test::TempDir dir("ui_looks_end");
    Start(1280, 720, dir / "after.png", 5);
    UiButton* pressed = Button("Pressed", 500, 360);
    UiButton* focused = Button("Focused", 1100, 360);
    Paint({pressed, focused});
    ClickCounter clicks(*pressed);
    canvas->SetFocus(focused);
    Frame();
    // Unlike the test of the looks, press and release are both over before the screenshot frame,
    // and the focus is dropped as well. A look carried over in the kept layout would show up in
    // the picture.
    Step(MouseButtonEvent(true, 500, 360));
    Step(MouseButtonEvent(false, 500, 360));
    ASSERT_EQ(clicks.Count(), 1);
    canvas->SetFocus(nullptr);
    for (int i = 0; i < 3; ++i) Frame();
    const auto red = ScreenshotRed(dir / "after.png");
    ASSERT_TRUE(red);
    EXPECT_EQ(red(500, 360), 255) << "released: no longer drawn pressed";
    EXPECT_EQ(red(1100 - 104, 360), 0) << "focus gone: back to its own size";
}

TEST_F(CanvasTest, ANewDrawingAreaPlacesTheWidgetsAgain) {
    Start();
    // Right-aligned: at 1280 x 720 it spans canvas x 1080..1280.
    UiButton* button = Add<UiButton>("Edge", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {200, 100}, {0, 0}});
    Frame();
    EXPECT_EQ(canvas->WidgetAt({1200, 360}), button);

    // A square reference: the drawing area becomes 720 x 720 in the middle of the output, the canvas
    // 1000 x 1000 units at 0.72 pixels each.
    DisplaySettings square;
    square.referenceWidth = square.referenceHeight = 1000;
    DisplaySettings::Set(square);
    Frame();
    Frame();
    ASSERT_EQ(canvas->DrawnPixels(), (Vector2{720, 720}));
    UiBox box;
    ASSERT_TRUE(canvas->BoxOf(*button, box));
    // On a canvas 1000 units wide the right-aligned button starts at 1000 - 200 = 800, and it is
    // centred at half height: 500 - 50 = 450.
    EXPECT_NEAR(box.x, 800, 0.01f);
    EXPECT_NEAR(box.y, 450, 0.01f);
    // Pixels count from the drawing area's left edge, not the output's. At 0.72 pixels a unit, 650
    // is about unit 903, inside 800..1000, while 560 is about 778, just left of the button.
    EXPECT_EQ(canvas->WidgetAt({650, 360}), button) << "pixels of the drawing area";
    EXPECT_EQ(canvas->WidgetAt({560, 360}), nullptr);
}

/// A start page's look: a title, a red button with a label, on the world's background colour.
void BuildPage(Canvas& canvas, Scene& scene, Sprite& box) {
    const auto add = [&](const std::string& name, Transform* parent) {
        return scene.CreateObject(name, parent ? parent : &canvas.transform());
    };
    auto* title = add("Title", nullptr)->AddComponent<UiText>();
    // Anchored and pivoted at the top centre, 60 units down, so the title fills the band from h -
    // 180 to h - 60 on a canvas h units high. The screenshot test looks for light pixels in that
    // band.
    title->SetAnchoring({{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {900, 120}, {0, -60}});
    title->SetText("Ardo Run");
    title->SetFontSize(96);
    auto* button = add("Play", nullptr)->AddComponent<UiButton>();
    // Bottom centre: 160 units to each side of the middle, y from 120 to 240. The label is
    // stretched over the same rectangle as its child. The screenshot test's sample points depend
    // on these numbers.
    button->SetAnchoring({{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {320, 120}, {0, 120}});
    button->SetSprite(&box);
    button->SetKeepAspect(false);
    auto* label = add("Label", &button->transform())->AddComponent<UiText>();
    label->SetAnchoring({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    label->SetText("Play");
    label->SetFontSize(56);
}

TEST_F(CanvasTest, AScreenshotShowsTheTextAndTheButtonWhereTheyWereLaidOut) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1280, 720}, Case{1024, 768}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const test::TempDir dir("ui_screenshot_" + std::to_string(c.width));
        const std::string path = dir / "page.png";
        std::string error;
        std::unique_ptr<Sprite> box = LoadSpriteFile(kSprites + "/box.json", error);
        ASSERT_TRUE(box) << error;
        {
            Engine local{Clock::Fixed(1.0 / 60)};
            // Each size runs in an engine of its own, so the fixture's is shut down first.
            // `TearDown` shuts it down again, so `Shutdown` has to bear repeated calls.
            engine.Shutdown();
            auto& input = local.AddService(std::make_unique<InputService>(InputService::Settings{.openControllers = false}));
            RenderService::Options options;
            options.headless = true;
            options.width = c.width;
            options.height = c.height;
            options.screenshotPath = path;
            options.screenshotFrame = 2;
            auto service = RenderService::Create(options, error);
            ASSERT_TRUE(service) << error;
            RenderService& drawing = local.AddService(std::move(service));
            drawing.SetDrawingAreaListener([&input](const PixelRect& area) { input.SetScreenSize(area.w, area.h); });
            Canvas* page = local.GetScene().CreateObject("Canvas")->AddComponent<Canvas>();
            BuildPage(*page, local.GetScene(), *box);
            for (int i = 0; i < 3; ++i) local.RunFrame();
            ASSERT_TRUE(drawing.ScreenshotWritten()) << drawing.ScreenshotError();
            // Area and scale are copied out now because the service and the canvas belong to
            // `local`, which is shut down before the picture is examined.
            const PixelRect area = drawing.DrawingArea();
            const float scale = page->Scale();
            local.Shutdown();
            // With `ARDO_UI_SHOTS` set to a directory, the pictures are copied there under a name
            // with their width, replacing older ones. Unset or empty, nothing is copied.
            if (const char* keep = std::getenv("ARDO_UI_SHOTS"); keep && *keep)
                std::filesystem::copy_file(path, std::string(keep) + "/page_" + std::to_string(c.width) + ".png",
                                           std::filesystem::copy_options::overwrite_existing);

            const std::optional<Image> image = ReadPng(path, error);
            ASSERT_TRUE(image) << error;
            const auto pixel = [&](float canvasX, float canvasY) {
                const int x = area.x + static_cast<int>(canvasX * scale);
                // Canvas y counts up and image rows count down, so the row is taken from the
                // area's last one: with a 720-high area at the top and a scale of 1, y 130 is row
                // 719 - 130 = 589.
                const int y = area.y + area.h - 1 - static_cast<int>(canvasY * scale);
                const std::size_t at = (static_cast<std::size_t>(y) * image->width + x) * 4;
                return RGBA8{image->rgba[at], image->rgba[at + 1], image->rgba[at + 2], image->rgba[at + 3]};
            };
            const float w = static_cast<float>(area.w) / scale, h = static_cast<float>(area.h) / scale;
            // The button: red near its corner (its label is in the middle), nothing red outside it.
            EXPECT_EQ(pixel(w / 2 - 150, 130), (RGBA8{255, 0, 0, 255}));
            // The button ends 160 units left of the middle, so 150 is inside it and 200 is outside
            // at the same height.
            EXPECT_NE(pixel(w / 2 - 200, 130), (RGBA8{255, 0, 0, 255}));
            // Light text pixels in the label and in the title's band, none in an empty band between.
            const auto lightIn = [&](float x0, float x1, float y0, float y1) {
                int n = 0;
                // A step of 1 / scale units is one pixel, so the counts are in pixels and the
                // bounds in canvas units at both sizes.
                for (float y = y0; y < y1; y += 1 / scale)
                    for (float x = x0; x < x1; x += 1 / scale) {
                        const RGBA8 p = pixel(x, y);
                        n += p.r > 200 && p.g > 200 && p.b > 200;
                    }
                return n;
            };
            EXPECT_GT(lightIn(w / 2 - 100, w / 2 + 100, 140, 220), 100) << "the label";
            EXPECT_GT(lightIn(w / 2 - 400, w / 2 + 400, h - 180, h - 60), 500) << "the title";
            // Units 300 to 400 lie above the button's top at 240 and, on a canvas 720 units high,
            // below the title's lower edge at 540. Light pixels here would mean that text was
            // drawn out of place.
            EXPECT_EQ(lightIn(0, w, 300, 400), 0) << "between them";
        }
    }
}

}  // namespace
}  // namespace platform
