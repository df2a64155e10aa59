// The autoplay bot's own share of a frame on generated terrain: its Update, taken out of the scene's
// update order and timed alone each frame, set against the floor of what it must at least do, one bare
// Box2D query of the camera's view in the same frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <box2d/box2d.h>

#include "bench/main_scene.hpp"
#include "characters/character.hpp"
#include "game/auto_player.hpp"
#include "game/game_manager.hpp"
#include "platform/physics/detail/world.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/render/camera.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Counts what the broad phase holds in the box, the plainest look there is.
struct BareLook final : b2QueryCallback {
    bool ReportFixture(b2Fixture*) override {
        ++found;
        return true;
    }
    int found = 0;
};

void BM_AutoPlayerUpdate(benchmark::State& state) {
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    bench::AddHeadlessServices(engine);
    Tolvane::GameManager* game = bench::LoadMainScene(engine);
    auto* bot = engine.GetScene().CreateObject("AutoPlayer")->AddComponent<Tolvane::AutoPlayer>();
    bench::StartRun(engine, *game);
    // The scene leaves it out; each frame calls it here, where it sees what it would see in the frame.
    bot->SetEnabled(false);
    b2World& world = platform::Physics2DService::Current()->GetWorld()->Box2DWorld();
    std::vector<double> updates, looks;
    int seen = 0;
    for (auto _ : state) {
        constexpr int kBatch = 100;
        // The bot itself presses on through the pages between runs; those frames are not counted.
        const bool dead = game->MainCharacter()->IsDead() || !game->gameRunning();
        double update = 0, look = 0;
        for (int i = 0; i < kBatch; ++i) {
            const auto t0 = Clock::now();
            bot->Update();
            const auto t1 = Clock::now();
            const platform::Camera* camera = platform::Camera::Main();
            const platform::Vector3 eye = camera->transform().Position();
            const float h = camera->OrthographicSize(), w = h * camera->Aspect();
            BareLook bare;
            b2AABB view;
            view.lowerBound.Set(eye.x - w, eye.y - h);
            view.upperBound.Set(eye.x + w, eye.y + h);
            const auto t2 = Clock::now();
            world.QueryAABB(&bare, view);
            const auto t3 = Clock::now();
            seen += bare.found;
            update += std::chrono::duration<double>(t1 - t0).count();
            look += std::chrono::duration<double>(t3 - t2).count();
            engine.RunFrame();
        }
        if (dead || game->MainCharacter()->IsDead()) continue;
        updates.push_back(update / kBatch);
        looks.push_back(look / kBatch);
    }
    benchmark::DoNotOptimize(seen);
    state.counters["update_us"] = Median(updates) * 1e6;
    state.counters["bare_view_query_us"] = Median(looks) * 1e6;
    state.counters["update_over_query"] = Median(looks) > 0 ? Median(updates) / Median(looks) : 0;
    state.counters["batches_alive"] = static_cast<double>(updates.size());
    state.counters["runs"] = bot->Runs();
}
BENCHMARK(BM_AutoPlayerUpdate)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
