// What the in-game page costs: the main scene's own page (the distance, the coin count and picture,
// the pause and jump buttons) drawn over a main-scene frame (software renderer, off-screen 1280 x 720, one core), set against
// the very same frame without the page, in the same run and interleaved frame by frame so that the
// two share the machine's state. And what unchanged texts cost: the glyphs rendered in frames whose
// texts do not change (they must stay 0), beside those of frames in which the distance moves, and
// the heap allocations of the frames in which nothing changes (they must stay 0 too).
#include <benchmark/benchmark.h>

#include "bench/main_scene.hpp"
#include "allocation_counter.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "characters/character.hpp"
#include "game/game_manager.hpp"
#include "game/game_types.hpp"
#include "platform/app/platform_types.hpp"
#include "platform/anim/animation_service.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/input/input_service.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/core/engine.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/render/render_service.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/text_cache.hpp"
#include "ui/ui_manager.hpp"

namespace {

using namespace platform;

using bench::kAssets;

/// The main scene, headless at 1280 x 720 and drawing every frame, a run under way with the authored
/// in-game page up (distance, coins, the pause and jump buttons), as the Play button leaves it.
struct InGameScene {
    InGameScene() : engine(Clock::Fixed(1.0 / 60)) {
        RegisterPlatformTypes();
        Tolvane::RegisterGameTypes();
        // The standard services of a headless run, in their order, but drawing every frame.
        auto& input = engine.AddService(std::make_unique<InputService>(InputService::Settings{.openControllers = false}));
        Physics2D::ResetSettings();
        engine.AddService(std::make_unique<Physics2DService>());
        engine.AddService(std::make_unique<AnimationService>());
        auto service = bench::EveryFrameRenderer("ui_bench");
        service->SetDrawingAreaListener([&input](const PixelRect& area) { input.SetScreenSize(area.w, area.h); });
        render = &engine.AddService(std::move(service));
        engine.AddService(std::make_unique<AudioService>(AudioService::Mode::Silent));
        game = bench::LoadMainScene(engine);
        Tolvane::GameManager::OnGameEnd += [flag = ended](int) { *flag = true; };
        pages = Tolvane::UI::UIManager::Singleton();
        page = engine.GetScene().Find("UI");
        canvas = page ? page->GetComponent<Canvas>() : nullptr;
        if (!game || !pages || !canvas) {
            std::fprintf(stderr, "ui_bench: the main scene has no game controller, page manager or canvas\n");
            std::exit(1);
        }
        // What the start page's Play button does, once the loading cover and the start page have run.
        for (int i = 0; i < 240; ++i) engine.RunFrame();
        Play();
        while (game->isZibboIsMoving() && engine.GetClock().frameCount < 3000) engine.RunFrame();
        for (int i = 0; i < 60; ++i) engine.RunFrame();  // the page in, the runner on its way, the texts set
        if (!canvas->Texts() || !canvas->Texts()->HasFont()) {
            std::fprintf(stderr, "ui_bench: no font, so no text to measure\n");
            std::exit(1);
        }
    }

    /// A run under way with the in-game page up, as the Play button (and "Run again") leave it.
    void Play() {
        game->StartGame();
        pages->OpenScreen(kInGamePage);
    }

    /// Nobody steers the runner, so it soon dies and the end page replaces the in-game page: start over
    /// as "Run again" does, once the end page is up (it comes a moment after the death, and would
    /// otherwise close the page of the new run).
    void KeepRunning() {
        const Tolvane::Characters::Character* runner = game->MainCharacter();
        if (!runner || !runner->IsDead()) return;
        game->ResumeGame();
        for (int i = 0; i < 600 && !*ended; ++i) engine.RunFrame();
        *ended = false;
        game->Reset();
        Play();
        for (int i = 0; i < 60; ++i) engine.RunFrame();
    }

    static constexpr int kInGamePage = 2;  // in the UI manager's list of pages
    Tolvane::UI::UIManager* pages = nullptr;
    Engine engine;
    RenderService* render = nullptr;
    Tolvane::GameManager* game = nullptr;
    GameObject* page = nullptr;  // the interface: the canvas and every page under it
    Canvas* canvas = nullptr;
    std::shared_ptr<bool> ended = std::make_shared<bool>(false);  // the end page has been asked for
};

InGameScene& Scene() {
    static InGameScene scene;
    return scene;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// One iteration: the frame drawn without the interface, then with it. The world stands still between
// drawings, so each pair draws the same frame and the texts never change.
void BM_InGamePageOverFrame(benchmark::State& state) {
    InGameScene& s = Scene();
    s.render->Render();
    std::vector<double> without, with;
    without.reserve(1 << 15);
    with.reserve(1 << 15);
    const std::size_t glyphsBefore = s.canvas->Texts()->GlyphRenders();
    for (auto _ : state) {
        s.page->SetActive(false);
        const auto a = std::chrono::steady_clock::now();
        s.render->Render();
        const auto b = std::chrono::steady_clock::now();
        s.page->SetActive(true);
        const auto c = std::chrono::steady_clock::now();
        s.render->Render();
        const auto d = std::chrono::steady_clock::now();
        if (without.size() < without.capacity()) {
            without.push_back(Seconds(a, b));
            with.push_back(Seconds(c, d));
        }
    }
    const double bare = Median(without), page = Median(with);
    state.counters["frame_ms"] = bare * 1000;
    state.counters["frame_with_page_ms"] = page * 1000;
    state.counters["page_adds_percent"] = bare > 0 ? (page / bare - 1) * 100 : 0;
    state.counters["glyphs_rendered"] = static_cast<double>(s.canvas->Texts()->GlyphRenders() - glyphsBefore);
}
BENCHMARK(BM_InGamePageOverFrame)->Unit(benchmark::kMillisecond);

// Whole frames of the game with the page: paused (no text changes), running (the distance moves when
// the runner passes a metre), and with a new distance every frame (each frame renders that text).
void BM_GlyphsPerFrame(benchmark::State& state) {
    InGameScene& s = Scene();
    const TextCache& texts = *s.canvas->Texts();
    constexpr int kFrames = 30;
    std::size_t paused = 0, pausedTexts = 0, running = 0, changing = 0;
    long long pausedAllocations = 0, pausedStill = 0;
    const bench::PieceChanges pieces;
    long long iterations = 0;
    float distance = 0;  // in metres on the page, so every step is a new text
    for (auto _ : state) {
        s.KeepRunning();
        s.game->StopGame();
        std::size_t glyphs = texts.GlyphRenders();
        const std::size_t rendered = texts.Renders();
        for (int i = 0; i < kFrames; ++i) {
            // The terrain goes on rebuilding after a restart while paused: frames that place or remove
            // a piece make copies, and are not the still frames counted here.
            const long long changes = pieces.Count(), allocations = g_allocations.load();
            s.engine.RunFrame();
            if (pieces.Count() != changes) continue;
            pausedAllocations += g_allocations.load() - allocations;
            ++pausedStill;
        }
        paused += texts.GlyphRenders() - glyphs;
        pausedTexts += texts.Renders() - rendered;
        s.game->ResumeGame();
        glyphs = texts.GlyphRenders();
        for (int i = 0; i < kFrames; ++i) s.engine.RunFrame();
        running += texts.GlyphRenders() - glyphs;
        // Stopped, so that the controller's own distance (which changes with the runner) never
        // overwrites the one raised here before the frame draws it.
        s.game->StopGame();
        glyphs = texts.GlyphRenders();
        for (int i = 0; i < kFrames; ++i) {
            distance += 10;  // one metre
            Tolvane::GameManager::OnScoreChanged.Raise(distance, 0, 0);
            s.engine.RunFrame();
        }
        changing += texts.GlyphRenders() - glyphs;
        s.game->ResumeGame();
        ++iterations;
    }
    const double frames = static_cast<double>(std::max(iterations, 1LL) * kFrames);
    state.counters["paused_glyphs_per_frame"] = static_cast<double>(paused) / frames;
    state.counters["paused_texts_rendered"] = static_cast<double>(pausedTexts);
    // The whole frame's, the page and its drawing among them, in paused frames that place no piece: 0 is
    // what a steady frame must make.
    state.counters["paused_allocations_per_frame"] =
        static_cast<double>(pausedAllocations) / static_cast<double>(std::max(pausedStill, 1LL));
    state.counters["paused_frames_placing_nothing"] = static_cast<double>(pausedStill);
    state.counters["running_glyphs_per_frame"] = static_cast<double>(running) / frames;
    state.counters["changing_glyphs_per_frame"] = static_cast<double>(changing) / frames;
}
BENCHMARK(BM_GlyphsPerFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
