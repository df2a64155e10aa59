// The whole game's headless frame in the main scene during a run, set against a bare Box2D world of
// the same bodies stepped with the same control in the same run; the heap allocations of a steady
// frame of the main scene; and drawing one frame of the main scene at 1280 x 720.
#include <benchmark/benchmark.h>

#include "bench/main_scene.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "allocation_counter.hpp"
#include "bare_world.hpp"

#include "characters/runner_character.hpp"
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

using bench::kAssets;

/// The main scene, loaded headless, with the run started and the second character gone.
struct Game {
    explicit Game(bool draw) : engine(platform::Clock::Fixed(1.0 / 60)) {
        bench::AddHeadlessServices(engine);
        if (draw) drawing = &engine.AddService(bench::EveryFrameRenderer("game_bench"));
        game = bench::LoadMainScene(engine);
        bench::StartRun(engine, *game);
    }
    /// Keeps the run going: a death or the end of the authored ground starts a new run (true then).
    bool KeepRunning() {
        Tolvane::Characters::Character* runner = game->MainCharacter();
        if (!runner->IsDead() && runner->transform().Position().x <= 60) return false;
        game->Reset();
        game->setZibboIsMoving(false);
        game->StartGame();
        return true;
    }

    platform::Engine engine;
    Tolvane::GameManager* game = nullptr;
    platform::RenderService* drawing = nullptr;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_GameFrameAgainstBareWorldStep(benchmark::State& state) {
    Game g(false);
    const Tolvane::Characters::Character* runner = g.game->MainCharacter();
    std::vector<double> frames, steps, ratios, moves, box2d, gameBodies, bareBodies;
    bool timeBox2d = true;
    for (auto _ : state) {
        constexpr int kBatch = 100;
        // Every other batch times the library's own step; the frames are timed in the others.
        timeBox2d = !timeBox2d;
        // A restart moves the runner's body at the next step: the copy is made once it stands there.
        if (g.KeepRunning())
            for (int i = 0; i < 10; ++i) g.engine.RunFrame();
        const platform::Vector3 at = runner->transform().Position();
        // The copy is made again before every batch: the generator adds and removes pieces.
        const bench::Batch batch = bench::TimeBatch(*platform::Physics2DService::Current()->GetWorld(), {at.x, at.y}, timeBox2d,
                                                    [&] { for (int i = 0; i < kBatch; ++i) g.engine.RunFrame(); });
        if (!batch.runnerFound) return state.SkipWithError("the runner's body was not found in the game's world");
        // A batch with a death also steps the ragdoll, which the copy does not have: left out.
        if (runner->IsDead() || batch.steps == 0) continue;
        if (timeBox2d) {
            box2d.push_back(batch.gameBox2dSeconds / static_cast<double>(batch.steps));
            continue;
        }
        frames.push_back(batch.gameSeconds / kBatch);
        steps.push_back(batch.bareSeconds / static_cast<double>(batch.steps));
        ratios.push_back(frames.back() / steps.back());
        moves.push_back(static_cast<double>(batch.moves) / static_cast<double>(batch.steps));
        gameBodies.push_back(batch.game.bodies);
        bareBodies.push_back(batch.bare.bodies);
    }
    if (frames.empty()) {
        state.SkipWithError("the runner died in every batch");
        return;
    }
    state.counters["game_frame_us"] = Median(frames) * 1e6;
    state.counters["bare_step_us"] = Median(steps) * 1e6;
    // Each batch of frames is set against the bare steps right after it, so both see the same machine.
    state.counters["frame_over_step"] = Median(ratios);
    state.counters["batches_alive"] = static_cast<double>(frames.size());
    // The runner's velocity and the bodies the game moved, replayed on the copy before each step.
    state.counters["moves_per_step"] = Median(moves);
    // The game's own b2World::Step, set against the copy's: what our layer adds inside the library's step.
    state.counters["game_box2d_step_us"] = Median(box2d) * 1e6;
    // Box2D's list of bodies as each batch ends: the game's holds the pieces placed during the batch,
    // which the copy has not (switched-off bodies, the ragdoll's, are in neither).
    state.counters["game_bodies"] = Median(gameBodies);
    state.counters["bare_bodies"] = Median(bareBodies);
}
BENCHMARK(BM_GameFrameAgainstBareWorldStep)->Iterations(100)->Unit(benchmark::kMillisecond);

/// A steady frame is one of running: the frames of a death (its routines, the ragdoll), of a restart and
/// those that place or remove a piece (copies are made and destroyed then) are events, not the steady
/// state, and are left out of the count.
void BM_MainSceneSteadyFrameAllocations(benchmark::State& state) {
    Game g(false);
    const bench::PieceChanges pieces;
    const Tolvane::Characters::Character* runner = g.game->MainCharacter();
    long long allocations = 0, frames = 0, placing = 0;
    for (auto _ : state) {
        constexpr int kBatch = 200;
        g.KeepRunning();
        // A restart finishes a tenth of a second later (the runner's second reset): 10 frames settle it.
        for (int i = 0; i < 10; ++i) g.engine.RunFrame();
        for (int i = 0; i < kBatch && !runner->IsDead(); ++i) {
            const long long changes = pieces.Count();
            const long long before = g_allocations.load();
            g.engine.RunFrame();
            if (runner->IsDead()) break;
            if (pieces.Count() != changes) {
                ++placing;
                continue;
            }
            allocations += g_allocations.load() - before;
            ++frames;
        }
    }
    state.counters["steady_frames"] = static_cast<double>(frames);
    state.counters["placing_frames"] = static_cast<double>(placing);
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_MainSceneSteadyFrameAllocations)->Iterations(20)->Unit(benchmark::kMillisecond);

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
