// The real window path: this test binary runs itself again under a virtual X server, where the child
// opens a window, draws the demo scene, goes full screen, reads a frame back and quits on the close button.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/core/application.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/event_pump.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/png.hpp"
#include "platform/render/render_service.hpp"

namespace platform {
namespace {

const std::string kFixtures = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures";
// Set, to the path of the frame to write, only in the child run.
constexpr const char* kChildFlag = "ARDO_RENDER_WINDOW_CHILD";

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

TEST(RenderWindow, PresentsFramesInARealWindowUnderXvfb) {
    if (std::getenv(kChildFlag)) GTEST_SKIP() << "this is the child run";
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string shot = (std::filesystem::temp_directory_path() /
                              ("ardo-render-window-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    // The child must find the X server, not a driver or compositor left in this environment; GL drivers
    // keep memory to the end on purpose, which the leak checker of sanitised builds would count.
    const std::string command = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY " + std::string(kChildFlag) +
                                "='" + shot +
                                "' ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
                                exe + "' --gtest_filter='RenderWindowChild.*' 2>&1";
    std::string output;
    FILE* child = ::popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, child)) output.append(buffer, n);
    const int status = ::pclose(child);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;

    std::string error;
    const std::optional<Image> image = ReadPng(shot, error);
    ASSERT_TRUE(image) << error << "\n" << output;
    std::filesystem::remove(shot);
    // The window opens at the reference resolution shrunk to fit the 1280 x 720 screen.
    ASSERT_GT(image->width, 0);
    ASSERT_EQ(image->width * 9, image->height * 16);
    const uint8_t* centre =
        &image->rgba[(static_cast<std::size_t>(image->height / 2) * image->width + image->width / 2) * 4];
    EXPECT_EQ((RGBA8{centre[0], centre[1], centre[2], centre[3]}), (RGBA8{0, 0, 255, 255}))
        << "the blue disc";
}

TEST(RenderWindowChild, DrawsIntoTheWindow) {
    const char* shot = std::getenv(kChildFlag);
    if (!shot) GTEST_SKIP() << "runs only inside RenderWindow.PresentsFramesInARealWindowUnderXvfb";
    RegisterRenderTypes();
    Application::ResetQuit();
    Engine engine(Clock::Fixed(1.0 / 60));
    RenderService::Options options;
    options.screenshotPath = shot;
    options.screenshotFrame = 1;
    options.pollEvents = true;  // no input service here to read the event queue
    std::string error;
    auto service = RenderService::Create(options, error);
    ASSERT_TRUE(service) << error;
    RenderService& render = engine.AddService(std::move(service));
    ContentLoader(engine.GetScene(), kFixtures).LoadScene(kFixtures + "/scenes/shapes.scene.json");

    for (int i = 0; i < 3; ++i) engine.RunFrame();
    EXPECT_EQ(render.FramesPresented(), 3);
    EXPECT_TRUE(render.ScreenshotWritten()) << render.ScreenshotError();
    EXPECT_FALSE(render.RendererName().empty());
    const PixelRect windowed = render.DrawingArea();
    EXPECT_FALSE(windowed.Empty());
    EXPECT_LE(windowed.w, 1280);

    // As a key binding would: the ScreenControls operation, called by name.
    auto* controls = engine.GetScene().CreateObject("Controls")->AddComponent<ScreenControls>();
    ASSERT_TRUE(TypeRegistry::Global().Invoke(*controls, "ToggleFullScreen", {}, error)) << error;
    for (int i = 0; i < 30 && render.DrawingArea() == windowed; ++i) {
        engine.RunFrame();
        SDL_Delay(10);  // the X server answers in its own time
    }
    EXPECT_TRUE(render.IsFullScreen());
    EXPECT_EQ(render.DrawingArea(), (PixelRect{0, 0, 1280, 720}))
        << "full screen is the whole 1280 x 720 screen";
    EXPECT_TRUE(render.ToggleFullScreen());
    EXPECT_FALSE(render.IsFullScreen());

    // The close button, as the window system reports it.
    Uint32 id = 0;
    for (Uint32 candidate = 1; candidate < 64 && !id; ++candidate)
        if (SDL_GetWindowFromID(candidate)) id = candidate;
    ASSERT_NE(id, 0u);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = id;
    ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();
    engine.RunFrame();
    EXPECT_TRUE(Application::QuitRequested());
    Application::ResetQuit();
    DisplaySettings::Set({});
    SortingLayers::Define({"Default"});
}

}  // namespace
}  // namespace platform
