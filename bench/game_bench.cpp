// The whole game's headless frame in the main scene during a run, set against the bare physics step
// of the same world in the same run; and drawing one frame of the main scene at 1280 x 720.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <vector>

#include "characters/character.hpp"
#include "game/game_manager.hpp"
#include "game/game_types.hpp"
#include "platform/app/platform_types.hpp"
#include "platform/app/services.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/physics/detail/world.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_service.hpp"

namespace {

const std::string kAssets = std::string(ARDO_SOURCE_DIR) + "/assets";

/// The main scene, loaded headless, with the run started and the second character gone.
struct Game {
    explicit Game(bool draw) : engine(platform::Clock::Fixed(1.0 / 60)) {
        platform::RegisterPlatformTypes();
        Tolvane::RegisterGameTypes();
        platform::RunOptions options;
        options.headless = true;
        std::ostringstream err;
        platform::AddStandardServices(engine, options, err);
        if (draw) {
            // A headless run draws only frames it captures: this one draws them all.
            platform::RenderService::Options every;
            every.headless = true;
            every.drawEveryFrame = true;
            std::string error;
            drawing = &engine.AddService(platform::RenderService::Create(every, error));
        }
        platform::ContentLoader loader(engine.GetScene(), kAssets);
        loader.LoadScene(kAssets + "/scenes/main.scene.json");
        game = Tolvane::GameManager::Singleton();
        game->StartGame();
        while (game->isZibboIsMoving() && engine.GetClock().frameCount < 3000) engine.RunFrame();
        for (int i = 0; i < 30; ++i) engine.RunFrame();
    }
    /// Keeps the run going: a death or the end of the authored ground starts a new run.
    void KeepRunning() {
        Tolvane::Characters::Character* runner = game->MainCharacter();
        if (runner->IsDead() || runner->transform().Position().x > 60) {
            game->Reset();
            game->setZibboIsMoving(false);
            game->StartGame();
        }
    }

    platform::Engine engine;
    Tolvane::GameManager* game = nullptr;
    platform::RenderService* drawing = nullptr;
};

void BM_GameFrameAgainstBarePhysicsStep(benchmark::State& state) {
    Game g(false);
    b2World& bare = platform::Physics2DService::Current()->GetWorld()->Box2DWorld();
    using Clock = std::chrono::steady_clock;
    std::vector<double> frames, steps;
    for (auto _ : state) {
        constexpr int kBatch = 200;
        g.KeepRunning();
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) g.engine.RunFrame();
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) bare.Step(1.0f / 60, 8, 3);
        auto t2 = Clock::now();
        frames.push_back(std::chrono::duration<double>(t1 - t0).count() / kBatch);
        steps.push_back(std::chrono::duration<double>(t2 - t1).count() / kBatch);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double frame = median(frames), step = median(steps);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < frames.size(); ++i) ratios.push_back(frames[i] / steps[i]);
    state.counters["game_frames_per_s"] = 1.0 / frame;
    state.counters["bare_steps_per_s"] = 1.0 / step;
    // Each batch of frames is set against the bare steps of the same world right after it.
    state.counters["frame_over_step"] = median(ratios);
}
BENCHMARK(BM_GameFrameAgainstBarePhysicsStep)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_DrawMainSceneFrame(benchmark::State& state) {
    Game g(true);
    platform::RenderService* render = g.drawing;
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        render->Render();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1000;
}
BENCHMARK(BM_DrawMainSceneFrame)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
