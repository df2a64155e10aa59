/*
 * Sets up a windowless game for tests of advertising: an engine with input, drawing and a local ad
 * service, and the ads scene loaded from the fixtures. Tests then drive it by frames, keys and
 * clicks, and read the outcome from probes in the scene. Setting up can stop halfway; it then
 * reports a test failure and leaves m_ready unset.
 */
#include "support/ad_scene.hpp"

#include <gtest/gtest.h>

#include "ads/read_text.hpp"
#include "game/game_types.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_test_support.hpp"
#include "platform/reflect/loader.hpp"
#include "support/game_engine.hpp"
#include "support/probe.hpp"

namespace test {

AdScene::AdScene(const Options& options) {
    Tolvane::RegisterGameTypes();
    RegisterTestTypes();
    // A static shared by the whole test process, so it is cleared here and again in the
    // destructor, lest one test's value reach the next.
    ReadText::ShowAdsTest = false;
    auto& input = engine.AddService(
        std::make_unique<platform::InputService>(platform::InputService::Settings{.openControllers = false}));
    platform::RenderService::Options renderOptions;
    renderOptions.headless = true;
    renderOptions.width = options.width;
    renderOptions.height = options.height;
    renderOptions.screenshotPath = options.screenshotPath;
    renderOptions.screenshotFrame = options.screenshotFrame;
    renderOptions.drawEveryFrame = false;
    std::string error;
    auto renderer = platform::RenderService::Create(renderOptions, error);
    if (!renderer) {
        ADD_FAILURE() << "no headless drawing: " << error;
        return;
    }
    render = &engine.AddService(std::move(renderer));
    // Input is added first because this listener holds a reference to it. Passing on the area's
    // size keeps input and drawing in the same pixels.
    render->SetDrawingAreaListener([&input](const platform::PixelRect& area) { input.SetScreenSize(area.w, area.h); });
    service = &engine.AddService(std::make_unique<platform::LocalAdvertisingService>(
        platform::LocalAdvertisingService::Settings{.outcome = options.outcome,
                                                    .interstitialLength = options.interstitialLength,
                                                    .rewardedLength = options.rewardedLength}));
    try {
        platform::ContentLoader loader(engine.GetScene(), FixturesDir());
        loader.LoadScene(FixturesDir() + "/scenes/ads.scene.json");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return;
    }
    // Reached only when the renderer exists and the scene has loaded; both early returns skip it.
    m_ready = true;
}

AdScene::~AdScene() {
    engine.Shutdown();
    ReadText::ShowAdsTest = false;
}

void AdScene::Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame();
}

// Press and release each get a frame of their own, so the game sees the key down before it goes
// up. One call therefore advances the game by two frames, as Click does.
void AdScene::Key(const std::string& name) {
    platform::input_test::Send(platform::input_test::KeyEvent(name, true));
    engine.RunFrame();
    platform::input_test::Send(platform::input_test::KeyEvent(name, false));
    engine.RunFrame();
}

void AdScene::Click(int x, int y) {
    platform::input_test::Send(platform::input_test::MouseButtonEvent(true, x, y));
    engine.RunFrame();
    platform::input_test::Send(platform::input_test::MouseButtonEvent(false, x, y));
    engine.RunFrame();
}

// Returns -1 when no probe is found, which keeps a missing object apart from one with 0 hits.
int AdScene::Hits(const std::string& object) {
    const Probe* probe = Find<Probe>(object);
    return probe ? probe->hits : -1;
}

}  // namespace test
